#include "engine/input/scenario_player.h"

#include "engine/core/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace bb {
namespace {

constexpr float kFrame = 0.02f;

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "bonebox-input-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string write(const std::string& name, const std::string& text) const {
    auto p = path_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

 private:
  std::filesystem::path path_;
};

struct Frame {
  int count;
  TouchPhase phase;
  glm::vec2 pos;
};

struct ScenarioFixture : ::testing::Test {
  Engine engine;
  Input& input = engine.system<Input>();
  ScenarioPlayer& player = engine.system<ScenarioPlayer>();
  TempDir dir;
  ScenarioFixture() { input.setScreenSize(1000, 500); }
  // Runs n frames and records the first touch of each.
  std::vector<Frame> run(int n) {
    std::vector<Frame> out;
    for (int i = 0; i < n; ++i) {
      engine.runFrame(kFrame);
      Frame f{input.touchCount(), TouchPhase::Stationary, {-1, -1}};
      if (f.count > 0) {
        f.phase = input.touch(0).phase;
        f.pos = input.touch(0).position;
      }
      out.push_back(f);
    }
    return out;
  }
};

using ScenarioPlayback = ScenarioFixture;

TEST_F(ScenarioPlayback, DrivesTouchesFrameByFrameWithAnInterpolatedDrag) {
  player.load(dir.write("drag.json", R"({
    // press, drag right over 4 frames, release
    "events": [
      {"frame": 1, "finger": 0, "phase": "down", "pos": [100, 50]},
      {"t": 0.04, "phase": "move", "pos": [100, 50], "to": [500, 250], "frames": 4},
      {"frame": 7, "phase": "up", "pos": [500, 250], "comment": "let go"}
    ]})"));
  auto frames = run(9);
  ASSERT_EQ(frames[0].count, 0);
  EXPECT_EQ(frames[1].phase, TouchPhase::Began);
  EXPECT_EQ(frames[1].pos, glm::vec2(100, 50));
  EXPECT_EQ(frames[2].phase, TouchPhase::Moved);  // t = 0.04 is frame 2: moves to the start
  EXPECT_EQ(frames[2].pos, glm::vec2(100, 50));
  const glm::vec2 steps[] = {{200, 100}, {300, 150}, {400, 200}, {500, 250}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(frames[3 + i].phase, TouchPhase::Moved) << "frame " << 3 + i;
    EXPECT_EQ(frames[3 + i].pos, steps[i]) << "frame " << 3 + i;
  }
  EXPECT_EQ(frames[7].phase, TouchPhase::Ended);
  EXPECT_EQ(frames[8].count, 0);
  EXPECT_TRUE(player.finished());
}

TEST_F(ScenarioPlayback, TapKeysTextAndWheelArriveInTheirFrames) {
  player.play(ScenarioPlayer::parse(R"([
    {"frame": 0, "phase": "tap", "pos": [0.5, 0.25], "space": "normalized"},
    {"frame": 0, "key": "F11"},
    {"frame": 1, "key": "a", "down": true},
    {"frame": 1, "text": "42"},
    {"frame": 2, "scroll": [0, -2]},
    {"frame": 3, "key": "a", "down": false}
  ])", "inline"));
  engine.runFrame(kFrame);
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input.touch(0).position, glm::vec2(500, 125));
  EXPECT_TRUE(input.keyDown(SDLK_F11));
  engine.runFrame(kFrame);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(input.keyUp(SDLK_F11));
  EXPECT_TRUE(input.keyDown(SDLK_a));
  EXPECT_EQ(input.textInput(), "42");
  engine.runFrame(kFrame);
  EXPECT_EQ(input.mouseScrollDelta(), glm::vec2(0, -2));
  EXPECT_TRUE(input.keyHeld(SDLK_a));
  EXPECT_FALSE(player.finished());
  engine.runFrame(kFrame);
  EXPECT_TRUE(input.keyUp(SDLK_a));
  EXPECT_TRUE(player.finished());
}

TEST_F(ScenarioPlayback, WorldPositionsGoThroughTheCameraConversionOrAreSkippedWithAnError) {
  player.play(ScenarioPlayer::parse(R"([{"frame": 0, "phase": "down", "pos": [1, 2], "space": "world"}])", "w.json"), "w.json");
  {
    log::Capture logged;
    engine.runFrame(kFrame);
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_TRUE(logged.contains("w.json: events[0]: a world position needs a camera"));
  }
  player.setWorldToScreen([](glm::vec2 w) { return std::optional<glm::vec2>(w * 100.0f + glm::vec2(500, 250)); });
  player.play(ScenarioPlayer::parse(R"([{"frame": 0, "phase": "down", "pos": [1, 2], "space": "world"}])", "w.json"), "w.json");
  engine.runFrame(kFrame);
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).position, glm::vec2(600, 450));
}

TEST(ScenarioErrors, ABadFileIsOneErrorNamingTheFileAndTheEntry) {
  struct Case {
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {R"([{"t": 1, "phase": "dwn", "pos": [0, 0]}])",
       "s.json: events[0].phase: unknown phase \"dwn\" (expected down, move, up, cancel or tap)"},
      {R"([{"t": 1, "phase": "down", "pos": [0, 0]}, {"t": 2, "phase": "up"}])",
       "s.json: events[1]: a touch needs \"pos\": [x, y]"},
      {R"([{"t": 1, "frame": 3, "key": "a"}])", "s.json: events[0]: needs exactly one of \"t\""},
      {R"([{"key": "a"}])", "s.json: events[0]: needs exactly one of \"t\""},
      {R"([{"t": -1, "key": "a"}])", "s.json: events[0].t: must be a time of 0 seconds or more"},
      {R"([{"frame": 1.5, "key": "a"}])", "s.json: events[0].frame: expected a whole number"},
      {R"([{"t": 0, "key": "Hyper"}])", "s.json: events[0].key: unknown key \"Hyper\""},
      {R"([{"t": 0, "key": "a", "text": "b"}])", "s.json: events[0]: needs exactly one of \"phase\""},
      {R"([{"t": 0, "phase": "down", "pos": [0, 0], "fram": 2}])", "s.json: events[0].fram: unknown key \"fram\""},
      {R"([{"t": 0, "phase": "down", "pos": [0, "x"]}])", "s.json: events[0].pos: expected a list of 2 numbers"},
      {R"([{"t": 0, "phase": "down", "pos": [0, 0], "space": "galaxy"}])", "s.json: events[0].space: unknown space"},
      {R"([{"t": 0, "phase": "down", "pos": [0, 0], "to": [1, 1], "frames": 3}])",
       "s.json: events[0]: \"to\" and \"frames\" belong to a move"},
      {R"([{"t": 0, "phase": "move", "pos": [0, 0], "to": [1, 1]}])", "s.json: events[0]: a drag needs both"},
      {R"([{"t": 0, "phase": "move", "pos": [0, 0], "to": [1, 1], "frames": 0}])",
       "s.json: events[0].frames: must be at least 1"},
      {R"([3])", "s.json: events[0]: expected an object, found a whole number"},
      {R"({"event": []})", "s.json: event: unknown key"},
      {R"({"events": 5})", "s.json: events: expected a list of events"},
      {"[\n  {\"t\": 0,, }\n]", "s.json: line 2, column 11: not valid JSON"},
      // Whole numbers are checked as written, not after narrowing (4294967296 would become 0).
      {R"([{"t": 0, "phase": "down", "pos": [0, 0], "finger": 4294967296}])",
       "s.json: events[0].finger: must be at most 1000"},
      {R"([{"t": 0, "phase": "down", "pos": [0, 0], "finger": 1001}])", "s.json: events[0].finger: must be at most 1000"},
      {R"([{"t": 0, "phase": "move", "pos": [0, 0], "to": [1, 1], "frames": 4294967296}])",
       "s.json: events[0].frames: must be at most 2147483647"},
      {R"([{"frame": 18446744073709551615, "key": "a"}])", "s.json: events[0].frame: must be at most"},
      {R"([{"t": 1e400, "key": "a"}])", "s.json: not valid JSON: number overflow parsing '1e400'"},
      {R"([{"t": 0, "phase": "down", "pos": [0, 0], "finger": -4294967296}])",
       "s.json: events[0].finger: must be at least 0"},
      {std::string("[{\"t\": 0, \"key\": \"a\"}]\0[{\"t\": 0, \"key\": \"Hyper\"}]", 49), "s.json: byte 23: not valid JSON"},
  };
  for (const Case& c : cases) {
    try {
      ScenarioPlayer::parse(c.text, "s.json");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ScenarioError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what() << "\n  for " << c.text;
      EXPECT_EQ(e.file, "s.json");
    }
  }
}

TEST(ScenarioErrors, AMissingFileNamesTheFileAndAFailedLoadLeavesNothingPlaying) {
  Engine engine;
  ScenarioPlayer& player = engine.system<ScenarioPlayer>();
  EXPECT_THROW(
      {
        try {
          player.load("/nonexistent/scenario.json");
        } catch (const ScenarioError& e) {
          EXPECT_STREQ(e.what(), "/nonexistent/scenario.json: cannot open file");
          throw;
        }
      },
      ScenarioError);
  EXPECT_FALSE(player.playing());
}

}  // namespace
}  // namespace bb
