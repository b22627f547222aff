// Bonebox: the command line, then the game in a window or headless.
#include "engine/assets/template_library.h"
#include "engine/audio/audio_system.h"
#include "engine/core/app_names.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/host/host.h"
#include "engine/platform/host/showcase.h"
#include "engine/ui/ui_system.h"
#include "game/app/game_report.h"
#include "game/app/sandbox_scene.h"
#include "game/app/scenario_actions.h"
#include "game/app/scene_controller.h"
#include "game/body/bleeding_setting.h"
#include "game/body/player_prefs.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace {

// CLI11 reads "-1" or "1e29" into an unsigned 64-bit number as 2^64-1 without a word; a seed is
// checked as written, so a typo is refused like any other bad value instead of seeding something else.
const CLI::Validator kWholeUnsigned64(
    [](std::string& text) -> std::string {
      std::uint64_t value = 0;
      const char* end = text.data() + text.size();
      auto [stop, error] = std::from_chars(text.data(), end, value);
      // All three tests are needed. "1e3" parses as 1 but stops before the end, "-1" fails because
      // from_chars takes no sign for an unsigned type, and 18446744073709551616 is reported as out
      // of range.
      if (text.empty() || error != std::errc() || stop != end)
        return "must be a whole number from 0 to 18446744073709551615, found '" + text + "'";
      return {};
    },
    "UINT64");

}  // namespace

// Each refusal of an option or of the data folder returns 2 before the engine is built, so a
// mistyped command does not start a run.
int main(int argc, char** argv) {
  CLI::App app{"Bonebox: a side-view 2D physics sandbox"};
  bb::HostOptions host;
  host.names = {.title = "Bonebox", .name = "bonebox", .envPrefix = "BONEBOX", .uiWindowId = "##bonebox_ui"};
  bb::setAppNames(host.names);
  // -1 means that no map was asked for. The range check refuses it from the command line, so the
  // two cannot be confused.
  int map = -1;
  uint64_t seed = 1;
  std::string dataDir;
  bool showcase = false;
  std::string bleeding;
  app.add_flag("--headless", host.headless, "Run without a window or sound, at a fixed 60 frames a second");
  app.add_option("--frames", host.frames, "Stop after this many frames")->check(CLI::Range(1, 100000000));
  app.add_option("--screenshot", host.screenshotPath, "Write the last frame to this PNG file");
  app.add_option("--scenario", host.scenarioPath,
                 "Play scripted touches, keys, spawns and button presses from this JSON file; the run ends with it")
      ->check(CLI::ExistingFile);
  app.add_option("--report", host.reportPath, "When the run ends, write its end state to this JSON file");
  app.add_option("--map", map, "Start on this map (0 room, 1 field, 2 moon)")->check(CLI::Range(0, 2));
  app.add_option("--seed", seed, "Seed of the random source")->check(kWholeUnsigned64);
  app.add_option("--bleeding", bleeding,
                 "How long wounds bleed: until (the segment is destroyed), hurt (stops once it is hurt) or off; "
                 "remembered");
  app.add_option("--data-dir", dataDir, "Folder for settings and logs");
  app.add_option("--width", host.width, "Window or frame width in pixels")->check(CLI::Range(320, 7680));
  app.add_option("--height", host.height, "Window or frame height in pixels")->check(CLI::Range(240, 4320));
  app.add_flag("--showcase", showcase, "The engine showcase scene instead of the game");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // CallForHelp is itself a ParseError, so it must be caught first; otherwise --help would be
    // printed as an error and return 2. Here exit prints the help text and gives 0.
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "bonebox: %s (see --help)\n", e.what());
    return 2;
  }
  // The comparison is case-sensitive: "shot.png" passes and "shot.PNG" is refused.
  if (!host.screenshotPath.empty() && std::filesystem::path(host.screenshotPath).extension() != ".png") {
    std::fprintf(stderr, "bonebox: --screenshot needs a .png file name\n");
    return 2;
  }

  // Parsed here so that a bad value stops the program early, but applied only further down,
  // because setting the mode needs the engine. Left empty, it keeps the current setting.
  std::optional<bb::game::BleedingMode> bleedingMode;
  if (app.count("--bleeding") > 0) {
    bleedingMode = bb::game::BleedingSetting::parse(bleeding);
    if (!bleedingMode) {
      std::fprintf(stderr, "bonebox: --bleeding takes until, hurt or off, not \"%s\"\n", bleeding.c_str());
      return 2;
    }
  }

  // The count tells an option given with an empty value from one not given at all. The first is
  // refused instead of falling back to the default folder.
  if (app.count("--data-dir") && dataDir.empty()) {
    std::fprintf(stderr, "bonebox: --data-dir needs a folder name\n");
    return 2;
  }
  // The override has to be in place before dataDir() works out the folder.
  if (!dataDir.empty()) bb::setDataDirOverride(dataDir);
  bb::DataDirResult dir = bb::dataDir();
  if (!dir.ok()) {
    std::fprintf(stderr, "bonebox: %s\n", dir.error.c_str());
    return 2;
  }
  bb::log::setFile((dir.path / "bonebox.log").string());

  // The seed is 1 unless --seed is given, so plain runs all start the random source alike.
  bb::Engine engine(seed);
  // First, so that the report's log counts cover the whole run.
  if (!host.reportPath.empty()) bb::game::addGameReportSections(engine, seed);
  engine.system<bb::TemplateLibrary>();
  bb::game::registerGameClasses();
  bb::game::PlayerPrefs& prefs = bb::game::PlayerPrefs::of(engine);
  // The settings file is opened before the map and bleeding mode from the command line are
  // applied; in the other order, stored values could replace them.
  prefs.open(dir.path / "settings.json");
  if (map >= 0) bb::game::SceneController::setCurrentMap(engine, map);
  if (bleedingMode) bb::game::BleedingSetting::of(engine).setMode(*bleedingMode);
  engine.system<bb::Input>();
  engine.system<bb::UiSystem>();
  bb::AudioSystem& audio = engine.system<bb::AudioSystem>();
  audio.openDevice(host.headless);
  try {
    audio.loadClips();
  } catch (const std::exception& e) {
    bb::log::error("{}", e.what());  // the game plays on without the sounds that failed
  }

  // The showcase gets neither the game's scenes nor its scenario actions, so a scenario that
  // spawns things by name needs the normal game. Class registration and settings have been set up
  // in both cases.
  if (showcase) {
    bb::buildShowcase(engine);
  } else {
    bb::game::registerScenes(engine);
    engine.loadScene(bb::game::kSandboxScene);
    engine.system<bb::game::GameScenarioActions>();  // spawns and presses by name
  }
  // The host's result becomes the exit code. The engine is a local of main, so it lives through
  // the whole run and is destroyed after this call returns.
  return bb::runHost(engine, host);
}
