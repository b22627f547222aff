/*
 * Plays scripted input through ScenarioPlayer and checks what Input then reports in each frame.
 * Parsing turns JSON into events or throws a ScenarioError naming the file and entry; play then
 * checks item and button names with the game's ScenarioActions, and each engine frame carries out
 * the events that have fallen due. The actions must therefore be set before a scenario that uses
 * names is played, and the world-to-screen conversion before a world position falls due. Events
 * are placed by frame number or by seconds.
 */
#include "engine/input/scenario_player.h"

#include "engine/core/log.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace bb {
namespace {

// At 0.02 s a frame, and counting frames from 0, a time of 0.04 is frame 2 and 0.1 is frame 5.
constexpr float kFrame = 0.02f;

// What one frame showed: the number of touches, and the phase and position of the first of them.
struct Frame {
  int count;
  TouchPhase phase;
  glm::vec2 pos;
};

// The engine comes first because input and player refer to systems inside it. The 1000 x 500
// screen keeps the arithmetic easy and has unequal sides, so mixing up x and y would show.
struct ScenarioFixture : ::testing::Test {
  Engine engine;
  Input& input = engine.system<Input>();
  ScenarioPlayer& player = engine.system<ScenarioPlayer>();
  test::TempDir dir;
  ScenarioFixture() { input.setScreenSize(1000, 500); }
  // Runs n frames and records the first touch of each.
  std::vector<Frame> run(int n) {
    std::vector<Frame> out;
    for (int i = 0; i < n; ++i) {
      engine.runFrame(kFrame);
      // A frame without touches keeps these placeholder values, so check count before trusting
      // phase or pos.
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

// Covers the object form with an "events" list, comments inside the JSON, and both clocks in one
// file. The move and the up name no finger and still act on finger 0, which is the default.
TEST_F(ScenarioPlayback, DrivesTouchesFrameByFrameWithAnInterpolatedDrag) {
  player.load(dir.write("drag.json", R"({
    // press, drag right over 4 frames, release
    "events": [
      {"frame": 1, "finger": 0, "phase": "down", "pos": [100, 50]},
      {"t": 0.04, "phase": "move", "pos": [100, 50], "to": [500, 250], "frames": 4},
      {"frame": 7, "phase": "up", "pos": [500, 250], "comment": "let go"}
    ]})"));
  // The index into frames is the scenario's frame number, since playing starts at frame 0. The
  // ninth frame shows that the finger is gone after its release in frame 7.
  auto frames = run(9);
  ASSERT_EQ(frames[0].count, 0);
  EXPECT_EQ(frames[1].phase, TouchPhase::Began);
  EXPECT_EQ(frames[1].pos, glm::vec2(100, 50));
  EXPECT_EQ(frames[2].phase, TouchPhase::Moved);  // t = 0.04 is frame 2: moves to the start
  EXPECT_EQ(frames[2].pos, glm::vec2(100, 50));
  // The drag covers (400, 200) in 4 frames, so each adds (100, 50). Its steps begin the frame
  // after the move itself, in frames 3 to 6, which leaves frame 7 free for the release.
  const glm::vec2 steps[] = {{200, 100}, {300, 150}, {400, 200}, {500, 250}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(frames[3 + i].phase, TouchPhase::Moved) << "frame " << 3 + i;
    EXPECT_EQ(frames[3 + i].pos, steps[i]) << "frame " << 3 + i;
  }
  EXPECT_EQ(frames[7].phase, TouchPhase::Ended);
  EXPECT_EQ(frames[8].count, 0);
  EXPECT_TRUE(player.finished());
}

// A bare list works as well as an object. A tap, or a key without "down", is pressed in its own
// frame and released in the next, while "down" splits a key into separate press and release
// events.
TEST_F(ScenarioPlayback, TapKeysTextAndWheelArriveInTheirFrames) {
  player.play(ScenarioPlayer::parse(R"([
    {"frame": 0, "phase": "tap", "pos": [0.5, 0.25], "space": "normalized"},
    {"frame": 0, "key": "F11"},
    {"frame": 1, "key": "a", "down": true},
    {"frame": 1, "text": "42"},
    {"frame": 2, "scroll": [0, -2]},
    {"frame": 3, "key": "a", "down": false}
  ])",
                                    "inline"));
  engine.runFrame(kFrame);
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Began);
  // A normalized position is a fraction of the screen with no flip: (0.5 * 1000, 0.25 * 500) is
  // (500, 125).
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
  // The release of "a" in frame 3 is still to come.
  EXPECT_FALSE(player.finished());
  engine.runFrame(kFrame);
  EXPECT_TRUE(input.keyUp(SDLK_a));
  EXPECT_TRUE(player.finished());
}

// A missing conversion is found only when the event falls due, so it is logged and the event
// skipped; parse and play do not throw for it.
TEST_F(ScenarioPlayback, WorldPositionsGoThroughTheCameraConversionOrAreSkippedWithAnError) {
  player.play(ScenarioPlayer::parse(R"([{"frame": 0, "phase": "down", "pos": [1, 2], "space": "world"}])", "w.json"),
              "w.json");
  {
    // Kept in its own block so that it covers only the frame expected to log the error.
    log::Capture logged;
    engine.runFrame(kFrame);
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_TRUE(logged.contains("w.json: events[0]: a world position needs a camera"));
  }
  // World (1, 2) becomes (100 + 500, 200 + 250) = (600, 450). The same scenario is then played
  // again from its frame 0.
  player.setWorldToScreen([](glm::vec2 w) { return std::optional<glm::vec2>(w * 100.0f + glm::vec2(500, 250)); });
  player.play(ScenarioPlayer::parse(R"([{"frame": 0, "phase": "down", "pos": [1, 2], "space": "world"}])", "w.json"),
              "w.json");
  engine.runFrame(kFrame);
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).position, glm::vec2(600, 450));
}

// Each text breaks a single rule, and the message has to lead the writer of a scenario to the
// exact entry and field.
TEST(ScenarioErrors, ABadFileIsOneErrorNamingTheFileAndTheEntry) {
  struct Case {
    // A std::string rather than a plain pointer, because the last case holds a zero byte that
    // would otherwise cut it short.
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
      {R"([{"t": 0, "spawn": "Sword"}])", "s.json: events[0]: a spawn needs \"pos\""},
      {R"([{"t": 0, "spawn": "", "pos": [0, 0]}])", "s.json: events[0].spawn: needs the name of a catalogue item"},
      {R"([{"t": 0, "spawn": 3, "pos": [0, 0]}])", "s.json: events[0].spawn: expected a text"},
      {R"([{"t": 0, "spawn": "Sword", "pos": [0, 0], "finger": 1}])", "s.json: events[0].finger: unknown key"},
      {R"([{"t": 0, "button": "Eraser", "pos": [0, 0]}])", "s.json: events[0].pos: unknown key"},
      {R"([{"t": 0, "button": "Eraser", "key": "a"}])", "s.json: events[0]: needs exactly one of"},
      {R"([{"t": 9, "end": false}])", "s.json: events[0].end: expected true"},
      {R"([{"t": 9, "end": true}, {"frame": 3, "end": true}])",
       "s.json: events[1]: a second end (the first is events[0])"},
      {R"([{"t": 2, "end": true}, {"t": 2.5, "key": "a"}])",
       "s.json: events[1]: comes after the end (events[0] at t 2) and would never play"},
      {R"([{"frame": 5, "key": "a"}, {"frame": 4, "end": true}])", "s.json: events[0]: comes after the end"},
      // Whole numbers are checked as written, not after narrowing (4294967296 would become 0).
      {R"([{"t": 0, "phase": "down", "pos": [0, 0], "finger": 4294967296}])",
       "s.json: events[0].finger: must be at most 1000"},
      {R"([{"t": 0, "phase": "down", "pos": [0, 0], "finger": 1001}])",
       "s.json: events[0].finger: must be at most 1000"},
      {R"([{"t": 0, "phase": "move", "pos": [0, 0], "to": [1, 1], "frames": 4294967296}])",
       "s.json: events[0].frames: must be at most 2147483647"},
      {R"([{"frame": 18446744073709551615, "key": "a"}])", "s.json: events[0].frame: must be at most"},
      {R"([{"t": 1e400, "key": "a"}])", "s.json: not valid JSON: number overflow parsing '1e400'"},
      {R"([{"t": 0, "phase": "down", "pos": [0, 0], "finger": -4294967296}])",
       "s.json: events[0].finger: must be at least 0"},
      {std::string("[{\"t\": 0, \"key\": \"a\"}]\0[{\"t\": 0, \"key\": \"Hyper\"}]", 49),
       "s.json: byte 23: not valid JSON"},
  };
  for (const Case& c : cases) {
    try {
      ScenarioPlayer::parse(c.text, "s.json");
      // Reached only when parse did not throw, which is itself a failure.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ScenarioError& e) {
      // Looks for the message anywhere in the error, so a case may give only its opening part.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what() << "\n  for " << c.text;
      EXPECT_EQ(e.file, "s.json");
    }
  }
}

// Stands in for the game: knows two items and two buttons, and records what it was asked.
struct FakeActions : ScenarioActions {
  // Items in the order they were chosen, so a test can tell that a spawn asked once and for the
  // right one.
  std::vector<std::string> selected;
  std::vector<std::string> visible{"Eraser"};  // shown now (the rest exist but are hidden)
  // Returns the reason for refusing a name; the player puts the file and entry in front of it, as
  // in "s.json: events[0].spawn: no item ...".
  std::string checkItem(const std::string& item) override {
    return item == "Sword" || item == "Man" ? "" : "no item \"" + item + "\" in the catalogue";
  }
  // Knows "Leave" although it is not in visible, so that name passes the check on loading and
  // fails only when it is pressed.
  std::string checkButton(const std::string& button) override {
    return button == "Eraser" || button == "Leave" ? "" : "no button \"" + button + "\"";
  }
  std::string selectItem(const std::string& item) override {
    selected.push_back(item);
    return "";
  }
  // Gives the point to tap, or no point and the reason. Every shown button has the same point,
  // which is enough to recognise its tap.
  Target buttonTarget(const std::string& button) override {
    if (std::find(visible.begin(), visible.end(), button) == visible.end()) return {std::nullopt, "it is not shown"};
    return {glm::vec2(900, 450), ""};
  }
};

// Both events become ordinary taps, so the game receives them as it would a real finger.
TEST_F(ScenarioPlayback, ASpawnChoosesTheItemThenTapsItsPointAndAPressTapsTheButton) {
  FakeActions game;
  // The player is given a pointer, so game has to outlive the frames that are run.
  player.setActions(&game);
  player.setWorldToScreen([](glm::vec2 w) { return std::optional<glm::vec2>(w * 100.0f + glm::vec2(500, 250)); });
  player.play(ScenarioPlayer::parse(R"([
    {"frame": 1, "spawn": "Sword", "pos": [1, 1], "space": "world"},
    {"frame": 3, "button": "Eraser"}
  ])",
                                    "s.json"),
              "s.json");
  // World (1, 1) becomes (600, 350). The spawn's tap takes frames 1 and 2 and the button's takes
  // frames 3 and 4, so neither runs into the other.
  auto frames = run(5);
  EXPECT_EQ(game.selected, std::vector<std::string>{"Sword"});
  EXPECT_EQ(frames[0].count, 0);
  EXPECT_EQ(frames[1].phase, TouchPhase::Began);  // the spawn's tap, as a finger makes it
  EXPECT_EQ(frames[1].pos, glm::vec2(600, 350));
  EXPECT_EQ(frames[2].phase, TouchPhase::Ended);
  EXPECT_EQ(frames[3].phase, TouchPhase::Began);  // the press: a tap on the button's centre
  EXPECT_EQ(frames[3].pos, glm::vec2(900, 450));
  EXPECT_EQ(frames[4].phase, TouchPhase::Ended);
  EXPECT_TRUE(player.failure().empty());
}

// A wrong name is caught before anything plays; a button that exists but is hidden can only be
// judged at the moment of the press.
TEST_F(ScenarioPlayback, UnknownNamesAreRefusedWhenLoadedAndAHiddenButtonFailsTheRunWhenDue) {
  // The second entry is valid, so the refusal has to come from the misspelt item in the first.
  const std::string spawnAndPress = R"([{"t": 0, "spawn": "Swrod", "pos": [0, 0]}, {"t": 0, "button": "Eraser"}])";
  const std::string pressUnknown = R"([{"t": 0, "button": "Erase"}])";
  // Without the game, nothing can spawn or press by name.
  EXPECT_THROW(player.play(ScenarioPlayer::parse(pressUnknown, "s.json"), "s.json"), ScenarioError);
  // Created after the check above, which needs a player without any actions.
  FakeActions game;
  player.setActions(&game);
  struct Case {
    const std::string& text;
    const char* message;
  };
  // parse accepts both texts because it does not know the game's names; play is what refuses them.
  for (const Case& c : {Case{spawnAndPress, "s.json: events[0].spawn: no item \"Swrod\" in the catalogue"},
                        Case{pressUnknown, "s.json: events[0].button: no button \"Erase\""}}) {
    try {
      player.play(ScenarioPlayer::parse(c.text, "s.json"), "s.json");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ScenarioError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // A refused scenario must not be left half started.
    EXPECT_FALSE(player.playing());
  }

  // "Leave" is known but not shown when its press falls due: an error line naming the entry, and
  // the run ends there without playing what follows.
  player.play(ScenarioPlayer::parse(R"([{"frame": 0, "key": "a"}, {"frame": 1, "button": "Leave"},
                                        {"frame": 2, "phase": "down", "pos": [5, 5]}])",
                                    "s.json"),
              "s.json");
  log::Capture logged;
  // Runs past frame 2, where the touch would have come, to show that the failure in frame 1 really
  // stopped the run.
  auto frames = run(4);
  EXPECT_TRUE(player.ended());
  EXPECT_FALSE(player.playing());
  EXPECT_EQ(player.failure(), "s.json: events[1]: cannot press \"Leave\": it is not shown");
  EXPECT_TRUE(logged.contains(player.failure()));
  for (const Frame& f : frames) EXPECT_EQ(f.count, 0);  // neither the press nor the touch after it
}

TEST_F(ScenarioPlayback, ARunEndsAtItsEndEventOrASettleTimeAfterItsLastEvent) {
  // kFrame is 0.02 s: the last event is at frame 10 (0.2 s), so the run ends 2 s later, at 2.2 s.
  player.play(ScenarioPlayer::parse(R"([{"frame": 10, "key": "a"}, {"t": 0.1, "key": "b"}])", "s.json"));
  int frames = 0;
  // The limit of 1000 makes a run that never ends fail the count below instead of hanging the
  // test.
  while (!player.ended() && frames < 1000) {
    engine.runFrame(kFrame);
    ++frames;
  }
  EXPECT_EQ(frames, 111);  // frames 0..110: 110 frames of 0.02 s after frame 10 is 2.2 s
  EXPECT_FALSE(player.playing());

  // An end ends the run in the frame it falls due, after the events due in that frame before it,
  // even with events of the other clock still to come.
  player.play(ScenarioPlayer::parse(R"([{"t": 0.1, "key": "a"}, {"t": 0.1, "end": true}, {"frame": 50, "key": "b"}])",
                                    "s.json"));
  // play starts the scenario's clock again, so this count begins at 0 whatever the engine ran
  // before.
  frames = 0;
  while (!player.ended() && frames < 1000) {
    engine.runFrame(kFrame);
    ++frames;
  }
  EXPECT_EQ(frames, 6);  // t 0.1 is the sixth frame played (frame 5)
  // The key shares its time with the end but is listed before it, so it still plays.
  EXPECT_TRUE(input.keyDown(SDLK_a));
  EXPECT_FALSE(player.finished());  // frame 50 never came
  EXPECT_TRUE(player.failure().empty());
}

// Uses its own engine and plain TEST, since GoogleTest does not let one suite mix TEST with TEST_F
// and ScenarioErrors already uses TEST.
TEST(ScenarioErrors, AMissingFileNamesTheFileAndAFailedLoadLeavesNothingPlaying) {
  Engine engine;
  ScenarioPlayer& player = engine.system<ScenarioPlayer>();
  EXPECT_THROW(
      {
        try {
          player.load("/nonexistent/scenario.json");
        } catch (const ScenarioError& e) {
          EXPECT_STREQ(e.what(), "/nonexistent/scenario.json: cannot open file");
          // Thrown again so that EXPECT_THROW sees it; the inner catch is there only to check the
          // text.
          throw;
        }
      },
      ScenarioError);
  EXPECT_FALSE(player.playing());
}

}  // namespace
}  // namespace bb
