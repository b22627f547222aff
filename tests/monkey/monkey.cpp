// bonebox_monkey: random play over every map, to shake out crashes, sanitizer reports and physics
// blow-ups that no scripted test thought of. Each session is a fresh game on one map fed a random
// script (taps, drags, flings, two-finger pinches, wheel turns, taps on the item bar and the HUD
// buttons, Escape and F11) through the real headless host. After each session it checks that no
// body has a non-finite position or velocity, that the object count stayed within what the
// catalogue's templates can account for, and that nothing was logged as an error.
//
//   bonebox_monkey [--frames N] [--seed S] [--session-frames N]
//
// The seed is printed first; the same seed plays the same script. Exit 0 when every check holds.
// Built under the address and undefined-behaviour sanitizers (scripts/monkey), a sanitizer report
// ends the process with a non-zero exit as well.
#include "engine/assets/template_library.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/scenario_player.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/host/host.h"
#include "engine/ui/ui_system.h"
#include "game/app/sandbox_scene.h"
#include "game/app/scene_controller.h"
#include "game/body/player_prefs.h"

#include <CLI/CLI.hpp>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bb::ScenarioEvent;

constexpr int kMaps = 3;

// Builds one session's script: a stream of gestures, each starting where the last one ended.
class ScriptWriter {
 public:
  ScriptWriter(std::mt19937_64& rng, int frames) : rng_(rng), frames_(frames) {}

  std::vector<ScenarioEvent> write() {
    int64_t frame = 2;  // the scene builds its HUD in the first frames
    while (frame < frames_) frame = gesture(frame) + pick(1, 12);
    return std::move(events_);
  }
  int taps() const { return taps_; }

 private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  float unit() { return std::uniform_real_distribution<float>(0, 1)(rng_); }

  // Normalised screen positions, weighted towards where the controls are: the item bar and its
  // tabs along the bottom, the HUD buttons along the top, the world in between.
  glm::vec2 where() {
    float r = unit();
    if (r < 0.3f) return {unit(), unit() * 0.2f};
    if (r < 0.45f) return {unit(), 0.85f + unit() * 0.15f};
    return {unit(), unit()};
  }

  void touch(int64_t frame, int finger, ScenarioEvent::Action action, glm::vec2 pos) {
    ScenarioEvent e;
    e.kind = ScenarioEvent::Kind::Touch;
    e.frame = frame;
    e.finger = finger;
    e.action = action;
    e.pos = pos;
    e.space = ScenarioEvent::Space::Normalized;
    e.index = events_.size();
    events_.push_back(e);
  }
  void drag(int64_t frame, int finger, glm::vec2 from, glm::vec2 to, int steps) {
    touch(frame, finger, ScenarioEvent::Action::Move, from);
    events_.back().to = to;
    events_.back().frames = steps;
  }
  void key(int64_t frame, SDL_Keycode k) {
    ScenarioEvent e;
    e.kind = ScenarioEvent::Kind::Key;
    e.frame = frame;
    e.key = k;
    e.index = events_.size();
    events_.push_back(e);
  }

  // Adds one gesture starting at `frame`; returns the frame it ends in.
  int64_t gesture(int64_t frame) {
    const int kind = pick(0, 99);
    if (kind < 40) {  // a tap: an item, a tab, a button, or a spawn in the world
      ++taps_;
      touch(frame, 0, ScenarioEvent::Action::Tap, where());
      return frame + 1;
    }
    if (kind < 65 || kind < 75) {  // a drag (grab and move), or a fling (short and fast)
      const bool fling = kind >= 65;
      const glm::vec2 a = where(), b = where();
      const int steps = fling ? pick(1, 4) : pick(5, 60);
      touch(frame, 0, ScenarioEvent::Action::Down, a);
      drag(frame + 1, 0, a, b, steps);
      touch(frame + 2 + steps, 0, pick(0, 9) == 0 ? ScenarioEvent::Action::Cancel : ScenarioEvent::Action::Up, b);
      return frame + 2 + steps;
    }
    if (kind < 83) {  // a two-finger pinch: both down, apart or together, both up
      const glm::vec2 c{0.2f + unit() * 0.6f, 0.3f + unit() * 0.5f};
      const float from = 0.02f + unit() * 0.2f, to = 0.02f + unit() * 0.2f;
      const int steps = pick(3, 30);
      touch(frame, 0, ScenarioEvent::Action::Down, c - glm::vec2(from, 0));
      touch(frame, 1, ScenarioEvent::Action::Down, c + glm::vec2(from, 0));
      drag(frame + 1, 0, c - glm::vec2(from, 0), c - glm::vec2(to, 0), steps);
      drag(frame + 1, 1, c + glm::vec2(from, 0), c + glm::vec2(to, 0), steps);
      touch(frame + 2 + steps, 0, ScenarioEvent::Action::Up, c - glm::vec2(to, 0));
      touch(frame + 2 + steps, 1, ScenarioEvent::Action::Up, c + glm::vec2(to, 0));
      return frame + 2 + steps;
    }
    if (kind < 95) {  // wheel turns
      ScenarioEvent e;
      e.kind = ScenarioEvent::Kind::Scroll;
      e.frame = frame;
      e.scroll = {0, static_cast<float>(pick(-3, 3))};
      e.index = events_.size();
      events_.push_back(e);
      return frame;
    }
    // Escape (a dialog, or the end of the session) and F11, rarely.
    key(frame, kind < 97 ? SDLK_ESCAPE : SDLK_F11);
    return frame;
  }

  std::mt19937_64& rng_;
  int frames_;
  int taps_ = 0;
  std::vector<ScenarioEvent> events_;
};

// The most objects one catalogue item can bring into the world: its template's tree. Read from the
// catalogue file itself, so the monkey does not depend on how the game holds it.
std::size_t largestCatalogueItem(bb::Engine& engine) {
  std::size_t most = 1;
  auto& lib = engine.system<bb::TemplateLibrary>();
  const std::string file = lib.root() + "/catalogue.json";
  const bb::json cat = bb::parseAssetJson(bb::readAssetText(file), file);
  std::function<std::size_t(const bb::SceneObject&)> count = [&](const bb::SceneObject& o) {
    std::size_t n = 1;
    for (bb::Transform* t : o.transform().children()) n += count(t->object());
    return n;
  };
  for (const auto& c : cat.at("categories"))
    for (const auto& item : c.at("items"))
      most = std::max(most, count(lib.load(item.at("template").get<std::string>())));
  return most;
}

struct Session {
  int map;
  int frames;
  uint64_t seed;
  fs::path screenshot;  // the last frame, when set
};

// Plays one session; returns the problems found (empty when all is well).
std::vector<std::string> play(const Session& s, const fs::path& dataDir) {
  std::vector<std::string> problems;
  bb::log::Capture log;
  {
    bb::Engine engine(s.seed);
    engine.system<bb::TemplateLibrary>();
    bb::game::PlayerPrefs::of(engine).open(dataDir / "settings.json");
    bb::game::SceneController::setCurrentMap(engine, s.map);
    engine.system<bb::Input>();
    engine.system<bb::UiSystem>();
    bb::AudioSystem& audio = engine.system<bb::AudioSystem>();
    audio.openDevice(true);
    try {
      audio.loadClips();
    } catch (const std::exception& e) {
      problems.push_back(std::string("sounds: ") + e.what());
    }
    bb::game::registerScenes(engine);
    engine.loadScene(bb::game::kSandboxScene);

    std::mt19937_64 rng(s.seed);
    ScriptWriter writer(rng, s.frames);
    engine.system<bb::ScenarioPlayer>().play(writer.write(), "monkey");

    bb::HostOptions host;
    host.headless = true;
    host.frames = s.frames;
    host.width = 960;
    host.height = 540;
    host.screenshotPath = s.screenshot.string();
    const std::size_t perItem = largestCatalogueItem(engine);
    if (int rc = bb::runHost(engine, host); rc != 0) problems.push_back("the host ended with " + std::to_string(rc));

    for (bb::Rigidbody2D* rb : engine.findObjectsOfType<bb::Rigidbody2D>()) {
      const glm::vec3 p = rb->transform().position();
      const glm::vec2 v = rb->velocity();
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(v.x) || !std::isfinite(v.y))
        problems.push_back("body '" + rb->object().name() + "' has a non-finite position or velocity");
    }
    // Every object in the world comes from the scene or from a spawned item; each tap spawns at
    // most one item, which may leave pieces, shells and effects behind (four times its tree).
    const std::size_t cap = 2000 + static_cast<std::size_t>(writer.taps()) * perItem * 4;
    std::printf("bonebox_monkey: map %d: %lld frames played, %d taps, %zu objects, %zu bodies\n", s.map,
                static_cast<long long>(engine.system<bb::ScenarioPlayer>().framesPlayed()), writer.taps(),
                engine.objectCount(), engine.findObjectsOfType<bb::Rigidbody2D>().size());

    if (engine.objectCount() > cap)
      problems.push_back("object count " + std::to_string(engine.objectCount()) + " is above the cap of " +
                         std::to_string(cap));
  }
  for (const auto& line : log.lines())
    if (line.level == bb::log::Level::Error) problems.push_back("logged error: " + line.text);
  return problems;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"bonebox_monkey: random play over every map under the sanitizers"};
  long frames = 3000;
  int sessionFrames = 600;
  uint64_t seed = std::random_device{}();
  app.add_option("--frames", frames, "Frames to play in all, spread over the maps")->check(CLI::Range(1L, 100000000L));
  app.add_option("--seed", seed, "Seed of the random script (printed when not given)");
  app.add_option("--session-frames", sessionFrames, "Frames of one session on one map")->check(CLI::Range(10, 1000000));
  std::string shots;
  app.add_option("--screenshots", shots, "Folder for the last frame of each session")->check(CLI::ExistingDirectory);
  CLI11_PARSE(app, argc, argv);

  std::printf("bonebox_monkey: seed %llu, %ld frames\n", static_cast<unsigned long long>(seed), frames);
  std::fflush(stdout);
  std::string tmpl = (fs::temp_directory_path() / "bonebox-monkey-XXXXXX").string();
  const fs::path dataDir = ::mkdtemp(tmpl.data());
  bb::setDataDirOverride(dataDir);
  bb::log::setConsole(false);
  bb::log::setFile((dataDir / "bonebox.log").string());
  bb::game::registerGameClasses();

  std::mt19937_64 seeds(seed);
  int failures = 0, sessions = 0;
  for (long done = 0; done < frames; ++sessions) {
    Session s{sessions % kMaps, static_cast<int>(std::min<long>(sessionFrames, frames - done)), seeds(), {}};
    if (!shots.empty()) s.screenshot = fs::path(shots) / ("monkey-" + std::to_string(sessions) + ".png");
    done += s.frames;
    for (const auto& p : play(s, dataDir)) {
      ++failures;
      std::fprintf(stderr, "bonebox_monkey: map %d, session seed %llu: %s\n", s.map,
                   static_cast<unsigned long long>(s.seed), p.c_str());
    }
  }
  std::printf("bonebox_monkey: %d sessions, %s\n", sessions, failures ? "FAILED" : "all checks held");
  std::error_code ec;
  if (!failures) fs::remove_all(dataDir, ec);
  return failures ? 1 : 0;
}
