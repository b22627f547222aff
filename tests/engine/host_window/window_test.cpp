// The host in a real window. These need a display: scripts/with-display gives them one (a
// virtual X server) when there is none, and they skip only where neither exists.
#include "engine/input/input.h"
#include "engine/platform/host/host.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include "tests/engine/host/host_test_support.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

namespace bb {
namespace {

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

}  // namespace
}  // namespace bb
