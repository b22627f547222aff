/*
 * Checks the helpers that go with grabbing on a bare Engine, calling beginGrab and endGrab
 * directly instead of sending touches. Each test builds its objects by hand, adds the helper last
 * and runs a frame before it looks at collision pairs or body constraints. The pin test also ties
 * a second object to the pin and checks that the two go together.
 */
#include "game/interaction/grab_components.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"

#include <gtest/gtest.h>

namespace bb::game {
namespace {

TEST(GrabComponentsTest, IgnoringChildCollisionCoversEveryPairOnce) {
  Engine engine;
  SceneObject& root = engine.createObject("root");
  root.addComponent<Rigidbody2D>();
  auto& a = root.addComponent<BoxCollider2D>();
  SceneObject& c1 = engine.createObject("c1", &root);
  c1.addComponent<Rigidbody2D>();
  auto& b = c1.addComponent<CircleCollider2D>();
  SceneObject& c2 = engine.createObject("c2", &c1);
  c2.addComponent<Rigidbody2D>();
  auto& c = c2.addComponent<BoxCollider2D>();
  SceneObject& other = engine.createObject("other");
  auto& d = other.addComponent<BoxCollider2D>();
  root.addComponent<IgnoreChildCollision>();
  engine.runFrame(0.02f);
  PhysicsWorld& w = engine.system<PhysicsWorld>();
  EXPECT_TRUE(w.isCollisionIgnored(a, b));
  EXPECT_TRUE(w.isCollisionIgnored(a, c));
  // Neither b nor c sits on the root, so this pair shows that descendants also ignore one another,
  // not just the root.
  EXPECT_TRUE(w.isCollisionIgnored(b, c));
  EXPECT_FALSE(w.isCollisionIgnored(a, d));
}

TEST(GrabComponentsTest, AFixedBodyTurnsOnlyWhileHeldAndAPinStaysWhereDropped) {
  Engine engine;
  SceneObject& o = engine.createObject("o");
  auto& rb = o.addComponent<Rigidbody2D>();
  o.addComponent<BoxCollider2D>();
  auto& fix = o.addComponent<GrabbableFixPhysics>();
  engine.runFrame(0.02f);
  fix.beginGrab({0, 0});
  EXPECT_EQ(rb.constraints, RigidbodyConstraints::None);
  fix.endGrab({0, 0});
  EXPECT_TRUE(rb.isFrozen(RigidbodyConstraints::FreezeRotation));

  SceneObject& pinObj = engine.createObject("pin");
  auto& pinBody = pinObj.addComponent<Rigidbody2D>();
  pinObj.addComponent<CircleCollider2D>();
  SceneObject& rope = engine.createObject("rope");
  Ref<SceneObject> ropeRef(&rope);
  auto& pin = pinObj.addComponent<DraggablePin>();
  pin.rope = &rope;
  engine.runFrame(0.02f);
  // No beginGrab comes first: the drop alone has to fix the pin in place, through 30 frames of
  // 0.02 s, or 0.6 s.
  pin.endGrab({0, 0});
  glm::vec2 at = pinBody.position();
  for (int i = 0; i < 30; ++i) engine.runFrame(0.02f);
  EXPECT_NEAR(pinBody.position().y, at.y, 1e-4);  // gravity does not move it
  engine.destroy(pinObj);
  engine.runFrame(0.02f);
  EXPECT_FALSE(ropeRef);  // its rope goes with it
}

}  // namespace
}  // namespace bb::game
