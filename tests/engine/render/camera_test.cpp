/*
 * Checks the camera's conversions between screen pixels and world units, its view bounds, and
 * which camera counts as the main one. The conversions depend on the renderer's size, the camera's
 * pose and orthographicSize, which is half the view's height in world units. No output target is
 * needed: the tests just resize the renderer.
 */
#include "engine/render/camera.h"
#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bb {
namespace {

struct Case {
  const char* name;
  glm::vec2 cameraPos;
  float rotation;
  float size;
  int w, h;
  glm::vec2 screen;  // lower-left origin
  glm::vec2 world;
};

TEST(Camera, ScreenAndWorldPointsMatchTheViewInBothDirections) {
  // The moved camera shows 2 units over 100 pixels, 50 per unit. Screen (0, 100) is 100 pixels
  // left of centre and 50 above it, so 2 units left and 1 up: (8, 5).
  const Case cases[] = {
      {"centre is the camera", {3, -2}, 0, 5, 1280, 720, {640, 360}, {3, -2}},
      {"lower-left corner", {0, 0}, 0, 5, 1280, 720, {0, 0}, {-5 * 1280.0f / 720, -5}},
      {"upper-right corner", {0, 0}, 0, 5, 1280, 720, {1280, 720}, {5 * 1280.0f / 720, 5}},
      {"y grows upward", {0, 0}, 0, 2, 400, 400, {200, 300}, {0, 1}},
      {"moved camera, small size", {10, 4}, 0, 1, 200, 100, {0, 100}, {8, 5}},
      {"portrait screen", {0, 0}, 0, 4, 300, 600, {300, 0}, {2, -4}},
      {"rotated camera turns the screen's right into world up", {1, 1}, 90, 5, 100, 100, {100, 50}, {1, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    engine.system<Renderer>().resize(c.w, c.h);
    auto& o = engine.createObject("cam");
    o.transform().setPosition(c.cameraPos);
    o.transform().setRotation(c.rotation);
    auto& cam = o.addComponent<Camera>();
    cam.orthographicSize = c.size;
    glm::vec2 w = cam.screenToWorldPoint(c.screen);
    EXPECT_NEAR(w.x, c.world.x, 1e-4);
    EXPECT_NEAR(w.y, c.world.y, 1e-4);
    // The tolerance is looser here because the result is in pixels, and one unit spans many of
    // them.
    glm::vec2 s = cam.worldToScreenPoint(c.world);
    EXPECT_NEAR(s.x, c.screen.x, 1e-3);
    EXPECT_NEAR(s.y, c.screen.y, 1e-3);
  }
}

TEST(Camera, RoundTripAndScaleFollowTheScreenSize) {
  Engine engine;
  Renderer& r = engine.system<Renderer>();
  auto& o = engine.createObject("cam");
  auto& cam = o.addComponent<Camera>();
  cam.orthographicSize = 3;
  EXPECT_FLOAT_EQ(cam.pixelsPerUnit(), 720.0f / 6);  // the default size before a host attaches
  r.resize(800, 600);
  EXPECT_FLOAT_EQ(cam.pixelsPerUnit(), 100);
  o.transform().setPosition(glm::vec2(-7.5f, 2.25f));
  o.transform().setRotation(33);
  // The last point lies far outside the view; conversion must not clamp it.
  for (glm::vec2 p : {glm::vec2(0, 0), glm::vec2(12.5f, -3), glm::vec2(-100, 40)}) {
    glm::vec2 back = cam.screenToWorldPoint(cam.worldToScreenPoint(p));
    EXPECT_NEAR(back.x, p.x, 1e-3);
    EXPECT_NEAR(back.y, p.y, 1e-3);
  }
  // Upright again, so the bounds are the position plus or minus the half extents: 3 high and 3 *
  // 800 / 600 = 4 wide.
  o.transform().setRotation(0);
  EXPECT_NEAR(cam.viewMin().x, -7.5f - 4, 1e-4);
  EXPECT_NEAR(cam.viewMax().y, 2.25f + 3, 1e-4);
}

TEST(Camera, SitsAtMinusTenAndMainIsTheFirstActiveCamera) {
  Engine engine;
  EXPECT_EQ(Camera::main(engine), nullptr);
  auto& a = engine.createObject("a").addComponent<Camera>();
  auto& bObj = engine.createObject("b");
  // The depth must be set before the camera is added, as adding one moves an object left at depth
  // 0 to -10.
  bObj.transform().setLocalPosition(glm::vec3(1, 2, -3));
  auto& b = bObj.addComponent<Camera>();
  EXPECT_FLOAT_EQ(a.transform().position().z, -10);
  EXPECT_FLOAT_EQ(b.transform().position().z, -3);  // a chosen depth is kept
  EXPECT_EQ(Camera::main(engine), &a);
  a.object().setActive(false);
  EXPECT_EQ(Camera::main(engine), &b);
  a.object().setActive(true);  // back on: first by creation again
  EXPECT_EQ(Camera::main(engine), &a);
  engine.destroy(a.object());
  // After this frame the reference a is dead; only b may be used.
  engine.runFrame(0);
  EXPECT_EQ(Camera::main(engine), &b);
}

}  // namespace
}  // namespace bb
