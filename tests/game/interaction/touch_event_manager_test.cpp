#include "game/interaction/touch_event_manager.h"

#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_system.h"
#include "game/interaction/camera_drag.h"

#include <gtest/gtest.h>

namespace bb::game {
namespace {

struct TouchTest : ::testing::Test {
  Engine engine;
  TouchEventManager* tm = nullptr;
  std::vector<std::string> seen;
  float dt = 1.0f / 60.0f;

  TouchTest() {
    engine.system<Input>();
    SceneObject& cam = engine.createObject("Camera");
    cam.addComponent<Camera>().orthographicSize = 5;
    tm = &engine.createObject("Touch").addComponent<TouchEventManager>();
    tm->firstPointDown.add([this](glm::vec2) { seen.push_back("down"); });
    tm->firstPointUp.add([this](glm::vec2) { seen.push_back("up"); });
    tm->secondPointDown.add([this](glm::vec2) { seen.push_back("down2"); });
    tm->secondPointUp.add([this](glm::vec2) { seen.push_back("up2"); });
    tm->firstPointSingleClick.add([this](glm::vec2 p) { seen.push_back("click@" + std::to_string(int(p.x))); });
    tm->singleCancel.add([this] { seen.push_back("cancel"); });
    tm->firstPointCancel.add([this](glm::vec2) { seen.push_back("lost"); });
  }
  void frame() { engine.runFrame(dt); }
  void inject(int finger, TouchPhase ph, glm::vec2 p) {
    engine.system<Input>().injectTouch(finger, ph, p);
    frame();
  }
  // Presses, holds for `held` frames after the press frame, releases in the last of them.
  void press(int held, glm::vec2 from = {100, 100}, glm::vec2 to = {100, 100}) {
    inject(0, TouchPhase::Began, from);
    for (int i = 1; i < held; ++i) frame();
    inject(0, TouchPhase::Ended, to);
  }
};

TEST_F(TouchTest, TheManagersOwnHandlersComeFirstAndAClickRunsBeforeOtherUpHandlers) {
  press(6);  // 0.1 s
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "click@100", "up"}));
}

TEST_F(TouchTest, ClickWindowByAccumulatedFrameTime) {
  // Exact binary fractions so the boundary case really is equal.
  dt = 0.03125f;
  tm->singleClickThreshold = 0.125f;
  struct Case {
    int held;
    std::vector<std::string> expected;
  } cases[] = {
      {3, {"down", "click@100", "up"}},  // 0.09375 held
      {4, {"down", "up"}},               // exactly the threshold: neither click nor cancel
      {5, {"down", "cancel", "up"}},     // cancelled in the first frame past it, then only up
      {12, {"down", "cancel", "up"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.held);
    seen.clear();
    press(c.held);
    EXPECT_EQ(seen, c.expected);
  }
}

TEST_F(TouchTest, ASwipeReleasedInTimeIsAClickAtTheReleasePosition) {
  inject(0, TouchPhase::Began, {10, 100});
  inject(0, TouchPhase::Moved, {400, 100});
  inject(0, TouchPhase::Ended, {640, 100});
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "click@640", "up"}));
}

TEST_F(TouchTest, ACancelledTouchIsNeitherALiftNorAClick) {
  inject(0, TouchPhase::Began, {100, 100});
  inject(0, TouchPhase::Canceled, {120, 100});  // inside the click window
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "lost"}));
  EXPECT_FALSE(tm->firstPointIsTouchDown);
  for (int i = 0; i < 12; ++i) frame();
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "lost"}));  // no late cancel of the click either
  seen.clear();
  press(3);
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "click@100", "up"}));
}

TEST_F(TouchTest, TwoFingerRules) {
  inject(0, TouchPhase::Began, {100, 100});
  inject(1, TouchPhase::Began, {300, 100});
  EXPECT_TRUE(tm->secondPointIsTouchDown);
  EXPECT_TRUE(tm->secondHolding);
  for (int i = 0; i < 12; ++i) frame();  // past the click window
  // First finger lifts first: only firstPointUp (two touches still present).
  inject(0, TouchPhase::Ended, {100, 100});
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "down2", "cancel", "up"}));
  seen.clear();
  // The remaining finger becomes touch 0 without a new down; when it lifts: up2 then up.
  frame();
  EXPECT_TRUE(seen.empty());
  EXPECT_FLOAT_EQ(tm->firstPointPosition.x, 300);
  inject(1, TouchPhase::Ended, {310, 100});
  EXPECT_EQ(seen, (std::vector<std::string>{"up2", "up"}));
  // From now on every lone tap raises up2 just before up.
  seen.clear();
  press(30);
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "cancel", "up2", "up"}));
  frame();
  EXPECT_FALSE(tm->firstPointIsTouchDown);
  EXPECT_FALSE(tm->secondPointIsTouchDown);
  EXPECT_EQ(tm->firstPointPosition, glm::vec2(0, 0));
  EXPECT_EQ(tm->secondPointPosition, glm::vec2(0, 0));
}

TEST_F(TouchTest, SecondFingerLiftedFirst) {
  inject(0, TouchPhase::Began, {100, 100});
  inject(1, TouchPhase::Began, {300, 120});
  inject(1, TouchPhase::Ended, {305, 120});
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "down2", "up2"}));
  EXPECT_TRUE(tm->firstPointIsTouchDown);
}

TEST_F(TouchTest, PressOnAButtonMarksLastClickOnUiUntilTheNextPress) {
  UiSystem& ui = engine.system<UiSystem>();
  (void)ui;
  SceneObject& canvas = engine.createObject("Canvas");
  canvas.setLayer(5);
  canvas.addComponent<UiCanvas>();
  SceneObject& b = engine.createObject("Button", &canvas);
  b.setLayer(5);
  b.addComponent<RectTransform>().setPoint({0, 0}, {150, 150}, {300, 300});
  b.addComponent<UiButton>();
  frame();  // lay the UI out once
  glm::vec2 onButton = glm::vec2(100, 100);
  inject(0, TouchPhase::Began, onButton);
  EXPECT_TRUE(tm->lastClickOnUi);
  inject(0, TouchPhase::Moved, {900, 500});  // slides off: stays true
  EXPECT_TRUE(tm->lastClickOnUi);
  inject(0, TouchPhase::Ended, {900, 500});
  inject(0, TouchPhase::Began, {900, 500});
  EXPECT_FALSE(tm->lastClickOnUi);
}

TEST_F(TouchTest, ThePickRadiusGrowsAsTheCameraZoomsOut) {
  auto box = [&](glm::vec2 at, const char* name) -> Rigidbody2D& {
    SceneObject& o = engine.createObject(name);
    o.transform().setPosition(at);
    auto& rb = o.addComponent<Rigidbody2D>();
    rb.gravityScale = 0;
    o.addComponent<BoxCollider2D>().size = {1, 1};
    return rb;
  };
  // Edges: a from -0.5 to 0.5, b from 1.7 to 2.7.
  Rigidbody2D& a = box({0, 0}, "a");
  Rigidbody2D& b = box({2.2f, 0}, "b");
  Camera* cam = Camera::main(engine);
  auto& drag = cam->object().addComponent<CameraDrag>();  // zoom 0 at size 1, 1 at size 5
  tm->cameraController = &drag;
  tm->minSelectRadius = 0.25f;
  tm->maxSelectRadius = 1.0f;
  frame();
  struct Case {
    const char* name;
    float size;  // the camera's orthographic size
    float x;     // the point, on y = 0
    Rigidbody2D* want;
    float outX;
  } cases[] = {
      {"inside a: the point itself", 1, 0.1f, &a, 0.1f},
      {"0.2 from a, zoomed in", 1, 0.7f, &a, 0.5f},
      {"0.6 from a, zoomed in", 1, -1.1f, nullptr, 0},
      {"0.6 from a, zoomed out", 5, -1.1f, &a, -0.5f},
      {"0.6 from a, half way (radius 0.625)", 3, -1.1f, &a, -0.5f},
      {"0.65 from a, half way", 3, -1.15f, nullptr, 0},
      {"between, nearer a, zoomed out", 5, 1.0f, &a, 0.5f},
      {"between, nearer b, zoomed out", 5, 1.3f, &b, 1.7f},
      {"between, zoomed in", 1, 1.1f, nullptr, 0},
      {"far from both, zoomed out", 5, -4, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cam->orthographicSize = c.size;
    Rigidbody2D* rig = nullptr;
    glm::vec2 out{9, 9};
    // The screen point is taken at the zoom under test: the same world point each time.
    tm->getColliderOnPoint(cam->worldToScreenPoint({c.x, 0}), rig, out, 0xFFFFFFFF);
    EXPECT_EQ(rig, c.want);
    EXPECT_NEAR(out.x, c.outX, 1e-3);
    if (!c.want) {
      EXPECT_EQ(out, glm::vec2(0, 0));
    }
  }
}

}  // namespace
}  // namespace bb::game
