/*
 * Runs whole host sessions without a window and checks what they leave behind: exit code,
 * screenshot, report, error output and the number of frames run. The tests fill in host options,
 * pass them with an engine to runHost, and count frames with a component whose callback can also
 * act in a chosen frame. Scenario files and output paths lie in temporary folders made for each
 * test. The last test renders the showcase scene and judges its picture by counting pixels.
 */
#include "engine/platform/host/host.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/scenario_player.h"
#include "engine/platform/host/showcase.h"
#include "engine/platform/run_report.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include "tests/engine/host/host_test_support.h"

#include <fstream>
#include <functional>
#include <string>

namespace bb {
namespace {

using test::EachFrame;
using test::Png;
using test::TempFolder;
namespace fs = std::filesystem;

// The host names no program of its own: the tests run under theirs.
struct TestHostOptions : HostOptions {
  // The name matters to the tests of bad options, which expect each error line to start with
  // "hosttest: ".
  TestHostOptions() { names = {.title = "Host test", .name = "hosttest", .uiWindowId = "##hosttest_ui"}; }
};

TEST(Host, HeadlessScreenshotIsTheLastFrameDrawnOffScreen) {
  test::TempDir tmp;
  Engine engine;
  auto& cam = engine.createObject("cam").addComponent<Camera>();
  // Half the view's height is 2 units, so 4 units fill the 100 pixel rows, which gives 25 pixels
  // per unit.
  cam.orthographicSize = 2;
  cam.backgroundColor = Color::rgba8(0, 0, 255);
  auto& sprite = engine.createObject("red").addComponent<SpriteRenderer>();
  sprite.sprite = Sprite::create(Texture::create(4, 4, {255, 0, 0, 255}), {0.5f, 0.5f}, 4);  // 1 x 1 unit
  auto& counter = engine.createObject("counter").addComponent<EachFrame>();
  counter.f = [&](EachFrame& self) {
    if (self.frames == 12) sprite.object().transform().setPosition(glm::vec2(1, 0));  // the last frame's pose
  };

  TestHostOptions o;
  o.headless = true;
  o.width = 160;
  o.height = 100;
  o.frames = 12;
  o.frameTime = 0.05f;
  o.screenshotPath = (tmp.path() / "shot.png").string();
  ASSERT_EQ(runHost(engine, o), 0);
  EXPECT_EQ(counter.frames, 12);
  // Time advances by the given frame time and not by the clock: 12 frames of 0.05 s make 0.6 s
  // however fast they run.
  EXPECT_NEAR(engine.time().unscaledTime, 12 * 0.05, 1e-6);
  EXPECT_EQ(engine.system<Renderer>().sdl(), nullptr);  // detached: the off-screen target is gone

  Png png(o.screenshotPath);
  // These are ASSERTs because the pixel positions below only mean something in a picture of this
  // size.
  ASSERT_EQ(png.w, 160);
  ASSERT_EQ(png.h, 100);
  // 25 pixels per unit; the sprite sits one unit right of the centre: x 92..117, y 37..62.
  EXPECT_EQ(png.at(105, 50), (Color32{255, 0, 0, 255}));
  // The middle of the screen is where the sprite stood until the last frame, so blue here shows
  // that no earlier frame was saved.
  EXPECT_EQ(png.at(80, 50), (Color32{0, 0, 255, 255}));
  EXPECT_EQ(png.at(2, 2), (Color32{0, 0, 255, 255}));
}

TEST(Host, QuitRequestsAndFrameLimitsEndTheLoop) {
  Engine engine;
  auto& counter = engine.createObject("counter").addComponent<EachFrame>();
  counter.f = [](EachFrame& self) {
    if (self.frames == 5) self.engine().requestQuit();
  };
  TestHostOptions o;
  o.headless = true;
  o.width = 32;
  o.height = 32;
  // The limit lies far beyond the quit request in frame 5, so the count tells which of the two
  // ended the run. A requested quit still returns 0.
  o.frames = 1000;
  EXPECT_EQ(runHost(engine, o), 0);
  EXPECT_EQ(counter.frames, 5);
}

TEST(Host, AScenarioEndsTheRunAndTheReportIsWrittenWhenItEnds) {
  TempFolder tmp;
  std::ofstream(tmp.path / "end.json") << R"([{"frame": 2, "key": "a"}, {"frame": 9, "end": true}])";
  Engine engine;
  engine.system<Input>();
  auto& counter = engine.createObject("counter").addComponent<EachFrame>();
  counter.f = [](EachFrame& self) {
    if (self.frames == 3) log::warn("a warning for the report");
  };
  // The section is a callback holding counter by reference, so the component must still exist when
  // the report is built.
  engine.system<RunReport>().addSection("mine", [&counter] { return RunReport::Json{{"frames", counter.frames}}; });
  // No frame limit is set here, which leaves the scenario's end event to stop the run.
  HostOptions o;
  o.headless = true;
  o.width = 32;
  o.height = 32;
  o.scenarioPath = (tmp.path / "end.json").string();
  o.reportPath = (tmp.path / "report.json").string();
  ASSERT_EQ(runHost(engine, o), 0);
  EXPECT_EQ(counter.frames, 10);  // frames 0..9: the end is due in the tenth

  std::ifstream in(o.reportPath);
  const auto report = nlohmann::json::parse(in);
  EXPECT_EQ(report["frames"]["count"], 10);
  // Measured times differ from run to run, so only their order and a maximum above zero can be
  // checked.
  EXPECT_GE(report["frames"]["maxMs"].get<double>(), report["frames"]["medianMs"].get<double>());
  EXPECT_GE(report["frames"]["medianMs"].get<double>(), report["frames"]["minMs"].get<double>());
  EXPECT_GT(report["frames"]["maxMs"].get<double>(), 0);
  EXPECT_EQ(report["log"]["warnings"], 1);
  EXPECT_EQ(report["mine"]["frames"], 10);  // read when the run ended
  // No file with .tmp in its name may remain beside the finished report.
  for (const auto& entry : fs::directory_iterator(tmp.path))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();

  // A frame limit still caps a scenario run.
  Engine capped;
  capped.system<Input>();
  auto& capCounter = capped.createObject("counter").addComponent<EachFrame>();
  // The options still name the same scenario, whose end is due in the tenth frame, so stopping
  // after 4 is the limit's doing. The second report replaces the first at the same path, and its
  // count drops from 10 to 4.
  o.frames = 4;
  ASSERT_EQ(runHost(capped, o), 0);
  EXPECT_EQ(capCounter.frames, 4);
  std::ifstream again(o.reportPath);
  EXPECT_EQ(nlohmann::json::parse(again)["frames"]["count"], 4);
}

// A game whose only button is never shown.
struct NoButtonShown : ScenarioActions {
  // The empty strings from these checks raise no objection, so the scenario is accepted and the
  // run starts. The failure comes only when the press is due and buttonTarget returns no target,
  // just a reason, which ends up in the logged error.
  std::string checkItem(const std::string&) override { return ""; }
  std::string checkButton(const std::string&) override { return ""; }
  std::string selectItem(const std::string&) override { return ""; }
  Target buttonTarget(const std::string&) override { return {std::nullopt, "it is not shown"}; }
};

TEST(Host, APressThatCannotBeMadeEndsTheRunWithAnErrorCodeAndStillWritesTheReport) {
  TempFolder tmp;
  // The key event at frame 50 is far beyond the failing press, so a count of 4 shows that the run
  // did not carry on with the rest of the scenario.
  std::ofstream(tmp.path / "press.json") << R"([{"frame": 3, "button": "Leave"}, {"frame": 50, "key": "a"}])";
  Engine engine;
  engine.system<Input>();
  NoButtonShown game;
  engine.system<ScenarioPlayer>().setActions(&game);
  auto& counter = engine.createObject("counter").addComponent<EachFrame>();
  HostOptions o;
  o.headless = true;
  o.width = 32;
  o.height = 32;
  o.scenarioPath = (tmp.path / "press.json").string();
  o.reportPath = (tmp.path / "report.json").string();
  log::Capture logged;
  EXPECT_EQ(runHost(engine, o), kHostErrorExit);
  EXPECT_EQ(counter.frames, 4);  // frames 0..3: the run ends where the press failed
  EXPECT_TRUE(logged.contains("press.json: events[0]: cannot press \"Leave\": it is not shown"));
  std::ifstream in(o.reportPath);
  EXPECT_EQ(nlohmann::json::parse(in)["log"]["errors"], 1);
}

TEST(Host, AReportThatCannotBeWrittenAtTheEndIsOneLineAndAnErrorCode) {
  TempFolder tmp;
  // The folder has to exist at the start, because a report path in a missing folder is refused
  // before the first frame. Here the failure must come at the end, when the report is written.
  fs::create_directories(tmp.path / "gone");
  Engine engine;
  auto& counter = engine.createObject("counter").addComponent<EachFrame>();
  // This runs in both frames; the second remove_all finds nothing and does no harm.
  counter.f = [&](EachFrame&) { fs::remove_all(tmp.path / "gone"); };  // taken away during the run
  HostOptions o;
  o.headless = true;
  o.width = 32;
  o.height = 32;
  o.frames = 2;
  o.reportPath = (tmp.path / "gone" / "report.json").string();
  ::testing::internal::CaptureStderr();
  const int rc = runHost(engine, o);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(rc, 0);
  EXPECT_NE(err.find("cannot write " + o.reportPath), std::string::npos) << err;
  // One newline means one line: the failure is reported once, with nothing else on the error
  // stream.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST(Host, BadOptionsAndFilesGiveOneLineAndAnErrorCode) {
  test::TempDir tmp;
  // The text is well-formed JSON, so it is the unknown phase "jump" that must be refused, not the
  // syntax.
  std::ofstream(tmp.path() / "bad.json") << "{ \"events\": [ { \"t\": 0, \"phase\": \"jump\", \"pos\": [0, 0] } ] }";
  struct Case {
    const char* name;
    // Spoils otherwise valid options; expect is a piece of text that the resulting error line has
    // to contain.
    std::function<void(HostOptions&)> set;
    std::string expect;
  };
  // The order matters at one point: the check of unnamed options below runs with the first case
  // only. A frame count of -1 means no limit and is refused because a headless run without a
  // scenario would then have no end, while -4 is refused as a value.
  const Case cases[] = {
      {"screenshot folder missing",
       [&](HostOptions& o) { o.screenshotPath = (tmp.path() / "no/such/dir/x.png").string(); }, "does not exist"},
      {"screenshot is a folder", [&](HostOptions& o) { o.screenshotPath = tmp.path().string(); }, "is a folder"},
      {"screenshot of no frame",
       [&](HostOptions& o) {
         // With no frame drawn there is no last frame to save, so the two options contradict each
         // other.
         o.frames = 0;
         o.screenshotPath = (tmp.path() / "x.png").string();
       },
       "--frames 0"},
      {"negative frames", [](HostOptions& o) { o.frames = -4; }, "--frames"},
      {"size out of range", [](HostOptions& o) { o.width = 0; }, "screen size"},
      {"zero frame time", [](HostOptions& o) { o.frameTime = 0; }, "frame time"},
      {"scenario missing", [&](HostOptions& o) { o.scenarioPath = (tmp.path() / "missing.json").string(); },
       "missing.json"},
      {"scenario broken", [&](HostOptions& o) { o.scenarioPath = (tmp.path() / "bad.json").string(); }, "bad.json"},
      {"headless without an end", [](HostOptions& o) { o.frames = -1; }, "needs --frames N or a --scenario"},
      {"report folder missing", [&](HostOptions& o) { o.reportPath = (tmp.path() / "no/such/dir/r.json").string(); },
       "does not exist"},
      {"report is a folder", [&](HostOptions& o) { o.reportPath = tmp.path().string(); }, "is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    auto& counter = engine.createObject("counter").addComponent<EachFrame>();
    TestHostOptions o;
    o.headless = true;
    o.width = 32;
    o.height = 32;
    o.frames = 3;
    // Applied last, on top of settings that would run three frames, so a refusal comes from what
    // the case changed.
    c.set(o);
    ::testing::internal::CaptureStderr();
    const int rc = runHost(engine, o);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(rc, 0);
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // test of the line's prefix.
    EXPECT_EQ(err.rfind("hosttest: ", 0), 0u) << "the line is the program's own: " << err;
    if (&c == &cases[0]) {  // options without names keep the names the program set before
      HostOptions unnamed;
      // A width of 0 makes this run fail as well, since only a failure prints a line whose prefix
      // can be read.
      unnamed.width = 0;
      ::testing::internal::CaptureStderr();
      EXPECT_NE(runHost(engine, unnamed), 0);
      const std::string again = ::testing::internal::GetCapturedStderr();
      EXPECT_EQ(again.rfind("hosttest: ", 0), 0u) << again;
    }
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(counter.frames, 0);  // refused before any frame
  }
}

TEST(Host, ScenarioTouchesArriveThroughTheCameraInScreenPixels) {
  test::TempDir tmp;
  const fs::path scenario = tmp.path() / "touch.json";
  std::ofstream(scenario) << R"([ {"frame": 1, "finger": 0, "phase": "down", "pos": [1, 0.5], "space": "world"},
                                  {"frame": 3, "finger": 0, "phase": "up", "pos": [1, 0.5], "space": "world"} ])";
  Engine engine;
  engine.system<Input>();
  auto& camObj = engine.createObject("cam");
  camObj.transform().setPosition(glm::vec2(1, 0));
  // The view is 2 units high over 100 rows, or 50 pixels per unit. The touch at world (1, 0.5) is
  // level with the camera's x, so it lands in column 100, and 0.5 units up adds 25 to the middle
  // row 50, giving 75 with y counted upwards.
  camObj.addComponent<Camera>().orthographicSize = 1;
  std::vector<glm::vec2> seen;
  auto& counter = engine.createObject("counter").addComponent<EachFrame>();
  counter.f = [&](EachFrame& self) {
    const Input& in = *self.engine().findSystem<Input>();
    // Only the first frame of a touch has the phase Began, so a finger held from frame 1 to frame
    // 3 is recorded once.
    if (in.touchCount() > 0 && in.touch(0).phase == TouchPhase::Began) seen.push_back(in.touch(0).position);
  };
  TestHostOptions o;
  o.headless = true;
  o.width = 200;
  o.height = 100;
  o.frames = 6;
  o.scenarioPath = scenario.string();
  ASSERT_EQ(runHost(engine, o), 0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NEAR(seen[0].x, 100, 0.5f);  // the camera's centre column...
  EXPECT_NEAR(seen[0].y, 75, 0.5f);   // ...a quarter of the height above the middle
  EXPECT_EQ(engine.findSystem<Input>()->screenSize(), glm::ivec2(200, 100));
}

TEST(Host, ShowcaseScreenshotShowsTheSceneSharplyWithItsPanelAndSparks) {
  test::TempDir tmp;
  Engine engine(3);
  buildShowcase(engine);
  TestHostOptions o;
  o.headless = true;
  o.width = 640;
  o.height = 360;
  o.frames = 20;
  o.screenshotPath = (tmp.path() / "showcase.png").string();
  ASSERT_EQ(runHost(engine, o), 0);
  Png png(o.screenshotPath);
  ASSERT_EQ(png.w, 640);
  // The panel (top-left) is drawn over the world, in the UI's panel colour, not the sky.
  int panelish = 0, distinct = 0;
  std::vector<uint32_t> colours;
  for (int y = 0; y < png.h; ++y)
    for (int x = 0; x < png.w; ++x) {
      Color32 c = png.at(x, y);
      const uint32_t key = (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
      // The search is linear for each of the 230400 pixels, so the list stops growing at 4096
      // colours; the check below needs only more than 60.
      if (std::find(colours.begin(), colours.end(), key) == colours.end() && colours.size() < 4096)
        colours.push_back(key);
      // Counts dark pixels in the 150 x 300 block at the top left. The check below asks for more
      // than 15000 of its 45000, which leaves room for text and for rows the panel does not reach.
      if (x < 150 && y < 300 && c.b < 120 && c.r < 120) ++panelish;
    }
  distinct = static_cast<int>(colours.size());
  EXPECT_GT(panelish, 150 * 100);  // a dark panel, not sky
  EXPECT_GT(distinct, 60);         // art, text and particles, not a blank frame
  // Sparks: warm bright pixels above the ground near the emitter.
  int warm = 0;
  for (int y = 100; y < 300; ++y)
    for (int x = 250; x < 450; ++x) {
      Color32 c = png.at(x, y);
      // Strong red with little blue marks a spark. Sparks are small and scattered, so more than 10
      // such pixels in the 200 x 200 block are enough.
      if (c.r > 200 && c.g > 90 && c.b < 110) ++warm;
    }
  EXPECT_GT(warm, 10);
  // Sharp: the dirt strip along the bottom (static, unrotated, magnified a little) shows only the
  // colours its art has. Filtering would blend neighbours into colours the art never had.
  SpritePtr dirt = engine.system<Sprites>().load("art/basics.json#ground_dirt");
  // Takes the colours of the whole texture the sprite lies on. They are compared for exact
  // equality, so even a slightly blended pixel counts as foreign.
  std::vector<Color32> palette;
  for (Color32 c : dirt->texture->pixels())
    if (std::find(palette.begin(), palette.end(), c) == palette.end()) palette.push_back(c);
  int foreign = 0;
  // The block starts to the right of the columns searched for the panel and must show nothing but
  // dirt, since a single foreign pixel fails the test. A change to the showcase that puts
  // something over this strip would break it too.
  for (int y = 340; y < 356; ++y)
    for (int x = 250; x < 640; ++x)
      if (std::find(palette.begin(), palette.end(), png.at(x, y)) == palette.end()) ++foreign;
  EXPECT_EQ(foreign, 0);
}

}  // namespace
}  // namespace bb
