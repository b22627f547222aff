#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "game/interaction/camera_drag.h"
#include "game/interaction/interactor_controller.h"
#include "game/interaction/item_bar_controller.h"
#include "game/interaction/touch_event_manager.h"
#include "tests/game/sandbox_fixture.h"

#include <glm/geometric.hpp>

namespace bb::game {
namespace {

// A limb-like body that records what the hand tells it.
class Probe : public Component, public IGrabbableObject, public ISingleClickAction {
  BB_COMPONENT(Probe)
 public:
  std::vector<std::string> calls;
  void beginGrab(glm::vec2) override { calls.push_back("begin"); }
  void endGrab(glm::vec2) override { calls.push_back("end"); }
  void onClick(glm::vec2) override { calls.push_back("click"); }
};

struct HandTest : testing::SandboxFixture {
  Probe* probe = nullptr;
  Rigidbody2D* body = nullptr;
  void spawnBox(glm::vec2 at, float gravity = 1) {
    SceneObject& o = engine.createObject("Box");
    o.transform().setPosition(at);
    body = &o.addComponent<Rigidbody2D>();
    body->gravityScale = gravity;
    o.addComponent<BoxCollider2D>().size = {0.6f, 0.6f};
    probe = &o.addComponent<Probe>();
  }
  CameraDrag& cam() { return *engine.findObjectOfType<CameraDrag>(); }
};

TEST_F(HandTest, ATapGrabsAndReleasesWithoutMovingThenRunsTheTapAction) {
  loadSandbox(1);
  spawnBox({0, 3}, 0);
  frames(2);
  ItemBarController::instance(engine)->setCurrentSelectedItem(
      ItemBarController::instance(engine)->selectedItem);  // drop it
  ASSERT_TRUE(ItemBarController::instance(engine)->selectedItem.itemPrefab.empty());
  glm::vec2 before(body->object().transform().position());
  down(screenOf({0, 3}));
  frames(4);
  up(screenOf({0.2f, 3.1f}));  // a finger that slipped a little is still a tap
  frames(2);
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"begin", "end", "click"}));
  glm::vec2 after(body->object().transform().position());
  EXPECT_NEAR(glm::length(after - before), 0, 0.02);
  EXPECT_FALSE(InteractorController::instance(engine)->holding);
}

TEST_F(HandTest, AHeldDragMovesAfterAQuarterSecondAndAFastReleaseThrows) {
  loadSandbox(1);
  spawnBox({0, 3});
  frames(1);
  ItemBarController* bar = ItemBarController::instance(engine);
  ASSERT_FALSE(bar->selectedItem.itemPrefab.empty());
  down(screenOf({0, 3}));
  EXPECT_TRUE(bar->selectedItem.itemPrefab.empty());  // grabbing drops the selected item
  EXPECT_TRUE(InteractorController::instance(engine)->holding);
  frames(10);  // 0.18 s: the hand has not moved yet
  move(screenOf({1, 3}));
  frames(3);
  EXPECT_NEAR(body->object().transform().position().x, 0, 0.05);
  frames(10);  // past 0.25 s the hand follows the finger
  EXPECT_GT(body->object().transform().position().x, 0.6f);
  // Swing fast to the right and let go mid-swing.
  for (int i = 1; i <= 6; ++i) move(screenOf({1.0f + 0.5f * i, 3.5f}));
  up(screenOf({4.0f, 3.5f}));
  float vx = body->velocity().x;
  EXPECT_GT(vx, 5.0f);
  frames(20);
  EXPECT_GT(body->object().transform().position().x, 4.5f);  // it flew on by itself
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"begin", "end"}));
}

TEST_F(HandTest, ACancelledTouchLetsGoWhereTheObjectIsWithoutAThrow) {
  loadSandbox(1);
  spawnBox({0, 3}, 0);
  frames(1);
  down(screenOf({0, 3}));
  frames(16);  // past the quarter second: the hand follows the finger
  for (int i = 1; i <= 6; ++i) move(screenOf({0.5f * static_cast<float>(i), 3}));  // a fast drag
  ASSERT_GT(body->velocity().x, 2.0f);
  input().injectTouch(0, TouchPhase::Canceled, screenOf({3, 3}));
  frames(1);
  EXPECT_FALSE(InteractorController::instance(engine)->holding);
  EXPECT_FALSE(InteractorController::instance(engine)->holdingObject);
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"begin", "end"}));
  EXPECT_NEAR(glm::length(body->velocity()), 0, 0.05);
  glm::vec2 at(body->object().transform().position());
  frames(30);
  // Neither thrown on nor dragged towards the corner of the screen.
  EXPECT_NEAR(glm::length(glm::vec2(body->object().transform().position()) - at), 0, 0.05);
  // The next press grabs afresh.
  down(screenOf(at));
  EXPECT_TRUE(InteractorController::instance(engine)->holding);
  up(screenOf(at));
}

TEST_F(HandTest, APressOnEmptySpacePansAndStopsAtTheMapBounds) {
  loadSandbox(1);
  CameraDrag& drag = cam();
  ASSERT_TRUE(drag.controllerAvailable);
  glm::vec3 start = drag.transform().position();
  glm::vec2 p = screenOf({0, 5});
  down(p);
  for (int i = 0; i < 60; ++i) move(p + glm::vec2(-8.0f * static_cast<float>(i), 0));  // drag left: view goes right
  glm::vec3 mid = drag.transform().position();
  EXPECT_GT(mid.x, start.x + 1);
  for (int i = 0; i < 400; ++i) move(p + glm::vec2(-4000, 0));
  EXPECT_FLOAT_EQ(drag.transform().position().x, drag.maxX);
  EXPECT_FLOAT_EQ(drag.transform().position().z, -10);
  up(p);
}

TEST_F(HandTest, ThePressThatGrabsABodyDoesNotPanAndMapZeroDoesNotPanAtAll) {
  loadSandbox(1);
  spawnBox({0, 3}, 0);
  frames(1);
  glm::vec3 start = cam().transform().position();
  down(screenOf({0, 3}));
  for (int i = 0; i < 30; ++i) move(screenOf({0, 3}) + glm::vec2(-10.0f * static_cast<float>(i), 0));
  EXPECT_FLOAT_EQ(cam().transform().position().x, start.x);
  up(screenOf({0, 3}));
}

TEST_F(HandTest, MapZeroForbidsOneFingerPanning) {
  loadSandbox(0);
  EXPECT_FALSE(cam().controllerAvailable);
  glm::vec3 start = cam().transform().position();
  glm::vec2 p = screenOf({0, 5});
  down(p);
  for (int i = 0; i < 30; ++i) move(p + glm::vec2(-10.0f * static_cast<float>(i), 0));
  EXPECT_FLOAT_EQ(cam().transform().position().x, start.x);
  up(p);
}

TEST_F(HandTest, APinchZoomsOnceTheGapHasChangedByMoreThanTwentyPixels) {
  loadSandbox(1);
  Camera* camera = Camera::main(engine);
  float size0 = camera->orthographicSize;
  glm::vec2 a = screenOf({-1, 5}), b = screenOf({1, 5});
  down(a, 0);
  down(b, 1);
  // A trembling finger, never more than 15 pixels from where it went down, leaves the zoom alone.
  for (int i = 1; i <= 10; ++i) move(b + glm::vec2(i % 2 ? 15.0f : -15.0f, 0), 1);
  EXPECT_FLOAT_EQ(camera->orthographicSize, size0);
  // A slow spread, 4 pixels a frame as a mouse moves, adds up and zooms in.
  for (int i = 1; i <= 30; ++i) move(b + glm::vec2(4.0f * static_cast<float>(i), 0), 1);
  EXPECT_LT(camera->orthographicSize, size0);
  size0 = camera->orthographicSize;
  glm::vec2 spread = b + glm::vec2(150, 0);
  for (int i = 1; i <= 10; ++i) move(spread + glm::vec2(40.0f * static_cast<float>(i), 0), 1);
  EXPECT_LT(camera->orthographicSize, size0);  // spreading zooms in
  for (int i = 0; i < 200; ++i) move(spread + glm::vec2(40.0f * static_cast<float>(i % 2 ? 1 : -1) * 20, 0), 1);
  EXPECT_GE(camera->orthographicSize, cam().minZoom);
  EXPECT_LE(camera->orthographicSize, cam().maxZoom);
  up(spread, 1);
  up(a, 0);
}

TEST_F(HandTest, CurrentZoomIsTheSizeBetweenTheLimits) {
  loadSandbox(1);
  Camera* camera = Camera::main(engine);
  // The default limits (the map's own widest zoom replaces maxZoom each frame).
  cam().minZoom = 1;
  cam().maxZoom = 5;
  struct Case {
    float size, zoom;
  } cases[] = {{1, 0}, {3, 0.5f}, {5, 1}, {0.5f, 0}, {9, 1}};
  for (auto c : cases) {
    camera->orthographicSize = c.size;
    EXPECT_FLOAT_EQ(cam().currentZoom(), c.zoom) << c.size;
  }
  cam().maxZoom = cam().minZoom;
  EXPECT_FLOAT_EQ(cam().currentZoom(), 0);
}

TEST_F(HandTest, EachMapSetsItsGravity) {
  struct Case {
    int map;
    float g;
  } cases[] = {{0, -9.81f}, {1, -9.81f}, {2, -6.867f}};
  for (auto c : cases) {
    loadSandbox(c.map);
    EXPECT_FLOAT_EQ(engine.system<PhysicsWorld>().gravity().y, c.g) << c.map;
  }
}

}  // namespace
}  // namespace bb::game
