/*
 * Runs arbitrary bytes through the content and settings loaders. Most targets hand the bytes over
 * as text, while the catalogue and the settings store read them from a file in a scratch folder.
 * The content targets catch only their loader's own error type, so any other exception escapes to
 * the caller. The settings target catches nothing and also checks that a saved value survives
 * reopening the file. The table at the end pairs each target with its name.
 */
#include "tests/fuzz/fuzz_targets.h"

#include "engine/assets/asset_error.h"
#include "engine/assets/pixel_art.h"
#include "engine/assets/template_library.h"
#include "engine/audio/synth.h"
#include "engine/core/log.h"
#include "engine/input/scenario_player.h"
#include "engine/platform/settings_store.h"
#include "engine/render/sprite.h"
#include "game/app/sandbox_scene.h"
#include "game/interaction/catalogue.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>

namespace bb::fuzz {
namespace {

namespace fs = std::filesystem;

// Only a view of the caller's buffer, with no terminating zero; a loader that wants a std::string
// gets a copy made from it.
std::string_view textOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Classes register once per process; the console stays quiet so that thousands of refused
// inputs a second do not drown the fuzzer's own output.
void setUpOnce() {
  // A static local runs its initialiser on the first call only, so later inputs pay nothing for
  // this.
  static const bool done = [] {
    log::setConsole(false);
    game::registerGameClasses();
    return true;
  }();
  (void)done;
}

// One folder per process for the loaders that read files; in memory where there is such a folder,
// since the settings store syncs every save to disk.
const fs::path& scratch() {
  // mkdtemp overwrites the X's in place, which is why the template is a writable string and not a
  // literal.
  static const fs::path dir = [] {
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string tmpl = (base / "bonebox-fuzz-XXXXXX").string();
    return fs::path(::mkdtemp(tmpl.data()));
  }();
  return dir;
}

// The name may include a subfolder, but that must exist already, as the stream does not create it.
// Truncating stops a short input from keeping the tail of a longer one, and the temporary stream
// closes at the end of its statement, so the file is complete on return.
fs::path writeScratch(const std::string& name, std::string_view text) {
  fs::path p = scratch() / name;
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
  return p;
}

// A new engine for each input keeps templates loaded by one from reaching the next. The template
// and map targets differ only in the name they pass.
void loadTemplate(const std::uint8_t* data, std::size_t size, const char* name) {
  setUpOnce();
  Engine engine;
  TemplateLibrary& lib = engine.system<TemplateLibrary>();
  try {
    const SceneObject& proto = lib.loadFromText(std::string(textOf(data, size)), name);
    (void)proto;
  } catch (const AssetError&) {
  }
}

}  // namespace

void templates(const std::uint8_t* data, std::size_t size) { loadTemplate(data, size, "templates/fuzz.json"); }

void maps(const std::uint8_t* data, std::size_t size) { loadTemplate(data, size, "maps/fuzz.json"); }

void catalogue(const std::uint8_t* data, std::size_t size) {
  setUpOnce();
  Engine engine;
  engine.system<TemplateLibrary>();
  engine.system<Sprites>();
  try {
    game::loadCatalogue(engine, writeScratch("catalogue.json", textOf(data, size)).string());
  } catch (const AssetError&) {
  }
}

void pixelArt(const std::uint8_t* data, std::size_t size) {
  try {
    PixelArtSheet sheet = parsePixelArt(textOf(data, size), "art/fuzz.json");
    for (const auto& [name, image] : sheet.sprites) (void)image;
  } catch (const AssetError&) {
  }
}

void soundRecipes(const std::uint8_t* data, std::size_t size) {
  try {
    // Synthesis sits inside the try as well, so an AssetError raised while rendering also counts
    // as a refusal.
    SoundRecipes recipes = parseSoundRecipes(textOf(data, size), "sounds/fuzz.json");
    // Rendered at a low rate: the recipes' checks must hold whatever the rate.
    for (const auto& [name, recipe] : recipes) (void)synthesize(recipe, 1, 8000);
  } catch (const AssetError&) {
  }
}

void scenarios(const std::uint8_t* data, std::size_t size) {
  try {
    (void)ScenarioPlayer::parse(std::string(textOf(data, size)), "scenario.json");
  } catch (const ScenarioError&) {
  }
}

void settingsStore(const std::uint8_t* data, std::size_t size) {
  setUpOnce();
  const fs::path dir = scratch() / "settings";
  std::error_code ec;
  // Files left by the previous input must go, or the result would depend on the order of inputs.
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  const fs::path file = dir / "settings.json";
  writeScratch("settings/settings.json", textOf(data, size));
  {
    // The block ends this store's life before the same file is opened again below.
    SettingsStore store(file);
    (void)store.getInt("level");
    (void)store.getFloat("volume");
    (void)store.getString("name");
    store.setInt("level", 2);
  }
  // Whatever the store wrote back must load cleanly.
  SettingsStore again(file);
  // Holds for refused input too: after "{" the first store may report a recovery, but the second
  // must not, and must read back 2. The trap ends the process, which a fuzzer records as a crash.
  if (again.recoveredFromCorruption() || again.getInt("level") != 2) __builtin_trap();
}

// Built on first use, so callers need not care about the order in which files initialise their
// statics. The replay test uses the names as test names, so they keep to letters, digits and
// underscores.
const std::vector<NamedTarget>& targets() {
  static const std::vector<NamedTarget> list = {
      {"templates", templates},          {"catalogue", catalogue},        {"maps", maps},
      {"pixel_art", pixelArt},           {"sound_recipes", soundRecipes}, {"scenarios", scenarios},
      {"settings_store", settingsStore},
  };
  return list;
}

}  // namespace bb::fuzz
