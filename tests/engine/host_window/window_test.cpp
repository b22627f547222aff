// The host in a real window. These need a display: scripts/with-display gives them one (a
// virtual X server) when there is none, and they skip only where neither exists.
#include "engine/input/input.h"
#include "engine/platform/host/host.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/ui_system.h"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include "tests/engine/host/host_test_support.h"

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace bb {
namespace {

using test::EachFrame;
using test::Png;
using test::TempFolder;

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
      GTEST_SKIP() << "no display (scripts/with-display runs these under xvfb-run)";
    // The test environment picks SDL's dummy driver for everything else; these want the display.
    if (const char* d = std::getenv("SDL_VIDEODRIVER"); d && std::string(d) == "dummy") ::unsetenv("SDL_VIDEODRIVER");
  }
};

// The world, a red unit square on blue, with a camera showing two units above and below.
void buildScene(Engine& engine) {
  auto& cam = engine.createObject("cam").addComponent<Camera>();
  cam.orthographicSize = 2;
  cam.backgroundColor = Color::rgba8(0, 0, 255);
  engine.createObject("red").addComponent<SpriteRenderer>().sprite =
      Sprite::create(Texture::create(4, 4, {255, 0, 0, 255}), {0.5f, 0.5f}, 4);
}

SDL_Window* windowOf(Engine& engine) { return SDL_RenderGetWindow(engine.system<Renderer>().sdl()); }

// What a frame is laid out for, against what the window can show.
struct Sizes {
  glm::ivec2 drawable{0, 0}, viewport{0, 0}, renderer{0, 0}, input{0, 0}, ui{0, 0}, window{0, 0};
  bool fullscreen = false;
  static Sizes of(Engine& engine) {
    Sizes s;
    SDL_GetRendererOutputSize(engine.system<Renderer>().sdl(), &s.drawable.x, &s.drawable.y);
    SDL_Rect area{};
    SDL_RenderGetViewport(engine.system<Renderer>().sdl(), &area);
    s.viewport = {area.w, area.h};
    s.renderer = {engine.system<Renderer>().width(), engine.system<Renderer>().height()};
    s.input = engine.system<Input>().screenSize();
    s.ui = glm::ivec2(engine.system<UiSystem>().screenSize());
    SDL_GetWindowSize(windowOf(engine), &s.window.x, &s.window.y);
    s.fullscreen = (SDL_GetWindowFlags(windowOf(engine)) & SDL_WINDOW_FULLSCREEN) != 0;
    return s;
  }
  // The engine's layout and SDL's drawing area both cover what the window shows.
  bool laidOutForTheDrawable() const {
    return renderer == drawable && input == drawable && ui == drawable && viewport == drawable;
  }
};

void pushF11() {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = SDLK_F11;
  e.key.keysym.scancode = SDL_SCANCODE_F11;
  SDL_PushEvent(&e);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  SDL_PushEvent(&e);
}

TEST_F(WindowTest, AWindowDrawsTheSameFrameWhenThereIsADisplay) {
  TempFolder tmp;
  Engine engine;
  buildScene(engine);
  HostOptions o;
  o.width = 160;
  o.height = 100;
  o.frames = 3;
  o.screenshotPath = (tmp.path / "window.png").string();
  ASSERT_EQ(runHost(engine, o), 0);
  Png png(o.screenshotPath);
  ASSERT_GT(png.w, 0);
  // The window may be scaled for a high-DPI screen: sample by proportion.
  EXPECT_EQ(png.at(png.w / 2, png.h / 2), (Color32{255, 0, 0, 255}));
  EXPECT_EQ(png.at(png.w / 10, png.h / 10), (Color32{0, 0, 255, 255}));
}

// Window changes arrive a few frames later (the display server answers in its own time): each
// step is given up to kPatience frames to show.
constexpr int kPatience = 120;

TEST_F(WindowTest, AResizedWindowIsLaidOutAndDrawnForItsNewSize) {
  TempFolder tmp;
  Engine engine;
  engine.system<Input>();
  engine.system<UiSystem>();
  buildScene(engine);
  // Each size is asked for from inside a frame once the previous one is laid out: larger, then
  // smaller. That frame is still drawn (and kept for the screenshot) at the size it began with.
  const glm::ivec2 sizes[] = {{240, 150}, {200, 130}};
  std::vector<Sizes> seen;
  std::vector<int> reachedAt;
  auto& script = engine.createObject("script").addComponent<EachFrame>();
  script.f = [&](EachFrame& self) {
    const Sizes s = Sizes::of(engine);
    seen.push_back(s);
    const std::size_t next = reachedAt.size();
    if (self.frames == 2 || (next < 2 && !reachedAt.empty() && self.frames == reachedAt.back() + 1)) {
      SDL_SetWindowSize(windowOf(engine), sizes[next].x, sizes[next].y);
    }
    if (next < 2 && s.window == sizes[next] && s.laidOutForTheDrawable()) reachedAt.push_back(self.frames);
    if (reachedAt.size() == 2 && self.frames >= reachedAt.back() + 2) engine.requestQuit();
  };
  HostOptions o;
  o.width = 160;
  o.height = 100;
  o.frames = 2 * kPatience;
  o.screenshotPath = (tmp.path / "resized.png").string();
  ASSERT_EQ(runHost(engine, o), 0);
  ASSERT_EQ(reachedAt.size(), 2u) << "not laid out for size " << reachedAt.size() << "; last: window "
                                  << seen.back().window.x << " x " << seen.back().window.y << ", laid out "
                                  << seen.back().renderer.x << " x " << seen.back().renderer.y;
  // Every frame was laid out for what the window showed at the time.
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    EXPECT_TRUE(seen[i].laidOutForTheDrawable());
  }
  // The whole new area is drawn: the square in the middle, the background in the corners.
  Png png(o.screenshotPath);
  ASSERT_EQ(png.w, seen.back().drawable.x);
  ASSERT_EQ(png.h, seen.back().drawable.y);
  EXPECT_EQ(png.at(png.w / 2, png.h / 2), (Color32{255, 0, 0, 255}));
  EXPECT_EQ(png.at(png.w - 2, png.h - 2), (Color32{0, 0, 255, 255}));
}

// Drops the window's events, as a filtered or overflowing queue may.
int dropWindowEvents(void*, SDL_Event* e) { return e->type == SDL_WINDOWEVENT ? 0 : 1; }

TEST_F(WindowTest, AFrameIsReadBackSafelyWhenTheWindowShrankUnannounced) {
  // The renderer never hears of the change, so its drawing area stays larger than the window:
  // reading the frame back must stay inside what the window holds.
  TempFolder tmp;
  Engine engine;
  engine.system<Input>();
  buildScene(engine);
  Sizes after;
  auto& script = engine.createObject("script").addComponent<EachFrame>();
  script.f = [&](EachFrame& self) {
    if (self.frames == 2) {
      SDL_SetEventFilter(dropWindowEvents, nullptr);
      SDL_SetWindowSize(windowOf(engine), 120, 80);
    }
    if (self.frames == 6) after = Sizes::of(engine);
  };
  HostOptions o;
  o.width = 240;
  o.height = 150;
  o.frames = 6;
  o.screenshotPath = (tmp.path / "shrunk.png").string();
  const int rc = runHost(engine, o);
  SDL_SetEventFilter(nullptr, nullptr);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(after.window, glm::ivec2(120, 80));
  EXPECT_TRUE(after.laidOutForTheDrawable());
  Png png(o.screenshotPath);
  EXPECT_EQ(png.w, after.drawable.x);
  EXPECT_EQ(png.h, after.drawable.y);
}

TEST_F(WindowTest, F11TogglesFullScreenAndBackWithTheLayoutFollowingTheDrawable) {
  Engine engine;
  engine.system<Input>();
  engine.system<UiSystem>();
  buildScene(engine);
  // Steps: 0 windowed at start, 1 full screen after the first F11, 2 windowed after the second.
  int step = 0;
  std::vector<Sizes> reached;
  Sizes last;
  glm::ivec2 desktop{0, 0};
  // The last finished frame really covers the screen: the square in the middle of it, the
  // background in its corners (a window that only claims the screen's size shows neither).
  auto drawnWhole = [&] {
    const PixelImage img = engine.system<Renderer>().readPixels();
    if (img.width != desktop.x || img.height != desktop.y) return false;
    const Color32 blue{0, 0, 255, 255}, red{255, 0, 0, 255};
    return img.at(img.width / 2, img.height / 2) == red && img.at(2, 2) == blue &&
           img.at(img.width - 3, img.height - 3) == blue && img.at(2, img.height - 3) == blue;
  };
  auto& script = engine.createObject("script").addComponent<EachFrame>();
  script.f = [&](EachFrame&) {
    const Sizes s = last = Sizes::of(engine);
    bool there = false;
    if (step == 0) there = !s.fullscreen && s.laidOutForTheDrawable();
    if (step == 1) there = s.fullscreen && s.window == desktop && s.laidOutForTheDrawable() && drawnWhole();
    if (step == 2) there = !s.fullscreen && s.window == glm::ivec2(160, 100) && s.laidOutForTheDrawable();
    if (!there) return;
    reached.push_back(s);
    if (step == 0) {
      SDL_DisplayMode mode{};
      SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(windowOf(engine)), &mode);
      desktop = {mode.w, mode.h};
    }
    if (++step == 3) {
      engine.requestQuit();
      return;
    }
    pushF11();
  };
  TempFolder tmp;
  HostOptions o;
  o.width = 160;
  o.height = 100;
  o.frames = 3 * kPatience;
  o.screenshotPath = (tmp.path / "toggled.png").string();  // keeps each finished frame to read
  ASSERT_EQ(runHost(engine, o), 0);
  ASSERT_EQ(step, 3) << "stuck at step " << step << " (0 windowed, 1 full screen, 2 windowed again): window "
                     << last.window.x << " x " << last.window.y << (last.fullscreen ? " full screen" : " windowed")
                     << ", drawable " << last.drawable.x << " x " << last.drawable.y << ", laid out " << last.renderer.x
                     << " x " << last.renderer.y << ", desktop " << desktop.x << " x " << desktop.y;
}

}  // namespace
}  // namespace bb
