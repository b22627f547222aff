/*
 * Checks which colliders meet and which a query finds, then the settings and stepping of the world
 * itself. Layers and ignored pairs are tested by letting bodies pass or collide; the queries share
 * one row of boxes along the x axis, so expected hits and distances follow from its coordinates.
 * Changes to layers and shapes are followed by a step before the results are read. The closing
 * tests cover manual stepping, waking, debug outlines and the area effector, again with steps of
 * 0.02 s.
 */
#include <cmath>
#include <limits>

#include "tests/engine/physics/physics_test_support.h"

namespace bb {
namespace {

using test::MomentLog;
using test::PhysicsTest;

TEST_F(PhysicsTest, LayerNamesAndMatrix) {
  EXPECT_EQ(world.layerName(0), "Default");
  EXPECT_EQ(world.layerName(kIgnoreRaycastLayer), "Ignore Raycast");
  EXPECT_EQ(world.layerName(kUILayer), "UI");
  // A number beyond the layers gives an empty name, and an unknown name gives -1 below; neither is
  // an error.
  EXPECT_EQ(world.layerName(40), "");
  world.setLayerName(11, "Indestructible");
  EXPECT_EQ(world.layerFromName("Indestructible"), 11);
  EXPECT_EQ(world.layerFromName("nothing"), -1);
  EXPECT_TRUE(world.layersCollide(3, 7));
  // Set as (3, 7) and read back as (7, 3): the matrix is symmetric, and the mask of either layer
  // must agree with it.
  world.setLayerCollision(3, 7, false);
  EXPECT_FALSE(world.layersCollide(7, 3));
  EXPECT_EQ(world.layerCollisionMask(3) & layerBit(7), 0u);
  EXPECT_TRUE(world.layersCollide(3, 3));
  world.setLayerCollision(7, 3, true);
  EXPECT_TRUE(world.layersCollide(3, 7));
}

TEST_F(PhysicsTest, LayersThatDoNotCollidePassThrough) {
  world.setLayerCollision(8, 9, false);
  SceneObject& fl = floor(0);
  fl.setLayer(8);
  SceneObject& ghost = box("ghost", {0, 2});
  ghost.setLayer(9);
  SceneObject& solid = box("solid", {3, 2});
  step(100);
  EXPECT_LT(ghost.transform().position2().y, -2);
  // The unit box rests with its centre half its height above the floor at 0.
  EXPECT_NEAR(solid.transform().position2().y, 0.5f, 0.02f);

  // A layer changed at run time takes effect at the next step.
  solid.setLayer(9);
  // By now the box may have fallen asleep on the floor, so the layer change must also end a
  // contact at rest. In 1.2 s it then falls about 7 m.
  step(60);
  EXPECT_LT(solid.transform().position2().y, -1);
}

TEST_F(PhysicsTest, IgnoredPairsPassThroughAndCollideAgainWhenLifted) {
  world.setGravity({0, 0});
  SceneObject& a = box("a", {-2, 0});
  SceneObject& b = box("b", {2, 0});
  auto* ca = a.getComponent<Collider>();
  auto* cb = b.getComponent<Collider>();
  world.ignoreCollision(*ca, *cb);
  // Asked with the colliders swapped: the ignore belongs to the pair, not to an order.
  EXPECT_TRUE(world.isCollisionIgnored(*cb, *ca));
  auto& log = a.addComponent<MomentLog>();
  a.getComponent<Rigidbody2D>()->setVelocity({4, 0});
  b.getComponent<Rigidbody2D>()->setVelocity({-4, 0});
  step(50);  // they cross each other
  EXPECT_GT(a.transform().position2().x, 2);
  EXPECT_LT(b.transform().position2().x, -2);
  EXPECT_EQ(log.count("enter"), 0);

  // Disabling and enabling one keeps the ignore.
  cb->setEnabled(false);
  cb->setEnabled(true);
  EXPECT_TRUE(world.isCollisionIgnored(*ca, *cb));

  world.ignoreCollision(*ca, *cb, false);
  // The boxes have changed sides, so the speeds are reversed to send them at each other again.
  a.getComponent<Rigidbody2D>()->setVelocity({-4, 0});
  b.getComponent<Rigidbody2D>()->setVelocity({4, 0});
  step(50);
  EXPECT_GT(a.transform().position2().x, b.transform().position2().x);  // they bounced, not crossed
  // The log was added before the first pass, so this count covers both passes: none from the
  // crossing, one from the bounce.
  EXPECT_EQ(log.count("enter"), 1);
}

TEST_F(PhysicsTest, LiftingAnIgnoreWhileOverlappingPushesApart) {
  world.setGravity({0, 0});
  SceneObject& a = box("a", {0, 0});
  SceneObject& b = box("b", {0.5f, 0});
  world.ignoreCollision(*a.getComponent<Collider>(), *b.getComponent<Collider>());
  step(5);
  // The boxes overlap by half their width, and while the pair is ignored nothing may push them.
  EXPECT_NEAR(b.transform().position2().x - a.transform().position2().x, 0.5f, 1e-4f);
  world.ignoreCollision(*a.getComponent<Collider>(), *b.getComponent<Collider>(), false);
  step(60);
  // Two unit boxes side by side are 1 apart. The bound is a little lower because the solver leaves
  // a small overlap.
  EXPECT_GT(b.transform().position2().x - a.transform().position2().x, 0.95f);
}

TEST_F(PhysicsTest, IgnoreIsForgottenWithADestroyedCollider) {
  SceneObject& a = box("a", {0, 0});
  SceneObject& b = box("b", {3, 0});
  world.ignoreCollision(*a.getComponent<Collider>(), *b.getComponent<Collider>());
  Collider* gone = b.getComponent<Collider>();
  engine.destroy(b);
  step();
  EXPECT_FALSE(world.isCollisionIgnored(*a.getComponent<Collider>(), *gone));
}

// ---------------------------------------------------------------- queries

struct QueryScene : PhysicsTest {
  // Along +x from the origin: a trigger at 2, a box at 4, an "Ignore Raycast" box at 6, a box at 8.
  SceneObject* trigger;
  SceneObject* near;
  SceneObject* hidden;
  SceneObject* far;
  void SetUp() override {
    // Three of the boxes are not static; without gravity they stay on the line that the rays
    // follow.
    world.setGravity({0, 0});
    trigger = &box("trigger", {2, 0});
    trigger->getComponent<Collider>()->isTrigger = true;
    // isTrigger is a plain field, so the shape must be rebuilt before it acts as a trigger.
    trigger->getComponent<Collider>()->rebuild();
    near = &box("near", {4, 0});
    hidden = &box("hidden", {6, 0});
    hidden->setLayer(kIgnoreRaycastLayer);
    far = &box("far", {8, 0}, {1, 1}, BodyType::Static);
    // A new layer takes effect at the next step, so one step is run before the first query.
    step();
  }
};

TEST_F(QueryScene, RaycastsReturnHitsNearestFirstAndSkipLayerTwo) {
  auto hits = world.raycastAll({0, 0}, {1, 0}, 100);
  // Asserted, not just expected, because the lines below index into the hits.
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(&hits[0].collider->object(), trigger);
  EXPECT_EQ(&hits[1].collider->object(), near);
  EXPECT_EQ(&hits[2].collider->object(), far);
  for (std::size_t i = 1; i < hits.size(); ++i) EXPECT_LT(hits[i - 1].distance, hits[i].distance);
  // The box at 4 has its near face at 4 - 0.5 = 3.5. The fraction is that distance over the ray's
  // length, 3.5 / 100 = 0.035.
  EXPECT_NEAR(hits[1].distance, 3.5f, 1e-4f);
  EXPECT_NEAR(hits[1].fraction, 0.035f, 1e-6f);
  EXPECT_NEAR(hits[1].point.x, 3.5f, 1e-4f);
  EXPECT_NEAR(hits[1].normal.x, -1, 1e-5f);
  EXPECT_EQ(hits[1].body, near->getComponent<Rigidbody2D>());
  EXPECT_EQ(hits[2].body, far->getComponent<Rigidbody2D>());

  auto first = world.raycast({0, 0}, {1, 0}, 100);
  ASSERT_TRUE(first);
  EXPECT_EQ(&first->collider->object(), trigger);

  // Asking for layer 2 explicitly finds it.
  auto all = world.raycastAll({0, 0}, {1, 0}, 100, kAllLayers);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(&all[2].collider->object(), hidden);
  // From the far side, nearest first again.
  auto back = world.raycastAll({20, 0}, {-1, 0}, std::numeric_limits<float>::infinity());
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(&back[0].collider->object(), far);
}

TEST_F(QueryScene, MasksTriggersAndStartingInside) {
  uint32_t notDefault = kAllLayers & ~layerBit(0);
  // Every box but the hidden one is in layer 0, and the default mask leaves out the hidden one's
  // layer, so nothing remains to be hit.
  EXPECT_FALSE(world.raycast({0, 0}, {1, 0}, 100, notDefault & kDefaultRaycastLayers));

  world.setQueriesHitTriggers(false);
  auto first = world.raycast({0, 0}, {1, 0}, 100);
  ASSERT_TRUE(first);
  EXPECT_EQ(&first->collider->object(), near);
  // Put back because the raycasts that follow share this world.
  world.setQueriesHitTriggers(true);

  // Starting inside the near box: it is hit at once, facing back along the ray.
  auto inside = world.raycast({4, 0}, {1, 0}, 100);
  ASSERT_TRUE(inside);
  EXPECT_EQ(&inside->collider->object(), near);
  EXPECT_EQ(inside->distance, 0);
  EXPECT_EQ(inside->normal, glm::vec2(-1, 0));
  // Now the box around the start is passed over. The hidden box is left out by the default mask,
  // so the next hit is the far one.
  world.setQueriesStartInColliders(false);
  inside = world.raycast({4, 0}, {1, 0}, 100);
  ASSERT_TRUE(inside);
  EXPECT_EQ(&inside->collider->object(), far);

  EXPECT_FALSE(world.raycast({0, 0}, {0, 0}, 100));  // no direction
  // The nearest face, the trigger's, is at 1.5.
  EXPECT_FALSE(world.raycast({0, 0}, {1, 0}, 1));    // too short
  EXPECT_TRUE(world.raycastAll({0, 0}, {1, 0}, std::numeric_limits<float>::quiet_NaN()).empty());
  // The line passes high above the trigger, at y = 2 or more, and comes down through the top of
  // the near box at x = 3.75.
  auto line = world.linecast({0, 5}, {4, 0.2f});
  ASSERT_TRUE(line);
  EXPECT_EQ(&line->collider->object(), near);
}

TEST_F(QueryScene, CircleCastAndOverlaps) {
  // The lower edge runs at 0.9 - 0.5 = 0.4, under the tops at 0.5. Starting at 1.2 it runs at 0.7
  // and clears them.
  auto hits = world.circleCastAll({0, 0.9f}, 0.5f, {1, 0}, 100);
  ASSERT_EQ(hits.size(), 3u);  // the circle's lower edge grazes the boxes' tops
  EXPECT_EQ(&hits[0].collider->object(), trigger);
  EXPECT_EQ(&hits[1].collider->object(), near);
  EXPECT_LT(hits[0].distance, hits[1].distance);
  EXPECT_TRUE(world.circleCastAll({0, 1.2f}, 0.5f, {1, 0}, 100).empty());  // passes above
  auto down = world.circleCastAll({4, 5}, 0.5f, {0, -1}, 10);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_NEAR(down[0].distance, 4, 0.02f);  // top of the box at 0.5, the circle's radius 0.5
  EXPECT_NEAR(down[0].normal.y, 1, 1e-3f);

  EXPECT_EQ(world.overlapPoint({4.2f, 0.2f}), near->getComponent<Collider>());
  EXPECT_EQ(world.overlapPoint({5, 3}), nullptr);
  EXPECT_EQ(world.overlapPointAll({2, 0}).size(), 1u);
  EXPECT_TRUE(world.overlapPointAll({2, 0}, ~layerBit(0)).empty());

  // The circle spans x from 3.8 to 6.2. It reaches the faces at 4.5 and 5.5, but not the trigger,
  // which ends at 2.5.
  auto circle = world.overlapCircleAll({5, 0}, 1.2f);
  ASSERT_EQ(circle.size(), 2u);  // near and hidden: overlaps take every layer by default
  EXPECT_EQ(world.overlapCircle({5, 5}, 1), nullptr);

  // A long thin box between the near and hidden boxes touches neither upright, both turned.
  EXPECT_TRUE(world.overlapBoxAll({5, 0}, {0.2f, 3}, 0).empty());
  // Upright, the box covers x from 4.9 to 5.1, inside the gap from 4.5 to 5.5. Turned by 90
  // degrees it covers 3.5 to 6.5 and touches both neighbours.
  EXPECT_EQ(world.overlapBoxAll({5, 0}, {0.2f, 3}, 90).size(), 2u);
  auto area = world.overlapAreaAll({-1, -1}, {4.6f, 1});
  EXPECT_EQ(area.size(), 2u);  // the trigger and the near box
}

// Queries are questions, not commands: nonsense numbers find nothing in every build.
TEST_F(QueryScene, NonsenseNumbersFindNothingAndBreakNothing) {
  float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  EXPECT_TRUE(world.raycastAll({nan, 0}, {1, 0}, 10).empty());
  EXPECT_TRUE(world.raycastAll({0, 0}, {inf, 0}, 10).empty());
  EXPECT_TRUE(world.raycastAll({0, 0}, {1, 0}, -1).empty());
  EXPECT_TRUE(world.raycastAll({1e30f, 0}, {1, 0}, 1e-3f).empty());  // a ray of no length at that size
  EXPECT_TRUE(world.circleCastAll({0, 0}, nan, {1, 0}, 10).empty());
  EXPECT_TRUE(world.circleCastAll({1e30f, 0}, 1, {0, 1}, 1e-3f).empty());
  EXPECT_EQ(world.overlapPoint({nan, nan}), nullptr);
  EXPECT_TRUE(world.overlapCircleAll({inf, 0}, 1).empty());
  EXPECT_TRUE(world.overlapBoxAll({0, 0}, {nan, 1}, 0).empty());
  EXPECT_TRUE(world.overlapBoxAll({0, 0}, {1, 1}, inf).empty());
  // With no meaningful answer the NaN comes back to the caller and no point is made up.
  glm::vec2 p = near->getComponent<Collider>()->closestPoint({nan, 0});
  EXPECT_TRUE(std::isnan(p.x));

  // Fields and transforms are data (templates, the inspector): they are cleaned, never asserted.
  auto* rb = near->getComponent<Rigidbody2D>();
  glm::vec2 at = rb->position();
  // Assigned straight to the fields, with no setter to check them, so the cleaning has to happen
  // when the steps read them.
  rb->mass = nan;
  rb->gravityScale = inf;
  near->transform().setPosition(glm::vec2(nan, 0));
  step(3);
  EXPECT_TRUE(std::isfinite(rb->position().x));
  // The bad transform must not move the body: it stays at its last finite position.
  EXPECT_NEAR(rb->position().x, at.x, 1e-3f);
}

// ---------------------------------------------------------------- world

// Asks for a manual step from inside a frame.
class Asker : public Component {
  BB_COMPONENT(Asker)

 public:
  PhysicsWorld* w = nullptr;
  bool ask = false;
  void update() override {
    if (ask) w->simulate(0.02f);
    // Cleared after the frame's update, so one request is made however many frames follow.
    ask = false;
  }
};

TEST_F(PhysicsTest, AManualWorldMovesOnlyWhenAsked) {
  world.setSimulationMode(SimulationMode::Manual);
  SceneObject& b = box("b", {0, 10});
  step(20);
  // Exact equality is meant: the transform must not be touched at all, not even by rounding.
  EXPECT_EQ(b.transform().position2(), glm::vec2(0, 10));
  EXPECT_EQ(world.stepCount(), 0u);

  world.simulate(0.1f);  // outside a frame: at once
  EXPECT_EQ(world.stepCount(), 1u);
  // The step updates the velocity first and moves with the new one: 0.981 m/s for 0.1 s is 0.0981
  // m, so y becomes about 9.902. The textbook g t^2 / 2 would give half that drop.
  EXPECT_NEAR(b.transform().position2().y, 10 - 9.81f * 0.1f * 0.1f, 1e-4f);
  EXPECT_FLOAT_EQ(world.lastStepSeconds(), 0.1f);

  // Moved by code while paused: the body follows even without a step.
  b.transform().setPosition(glm::vec2(5, 5));
  // A frame in manual mode performs no step, yet must carry the moved transform over to the body,
  // or the query below would look in the old place.
  step();
  EXPECT_EQ(world.overlapPoint({5, 5}), b.getComponent<Collider>());

  // Asked from inside a frame: performed at the next fixed step.
  auto& asker = b.addComponent<Asker>();
  asker.w = &world;
  asker.ask = true;
  step();  // the request is made during this frame's update
  // Still 1: this frame's fixed step had passed before update() made the request.
  EXPECT_EQ(world.stepCount(), 1u);
  step();
  EXPECT_EQ(world.stepCount(), 2u);
  step(5);
  // The request was used up by one step, so five further frames add none.
  EXPECT_EQ(world.stepCount(), 2u);

  world.setSimulationMode(SimulationMode::Automatic);
  step(3);
  // Two manual steps and three automatic ones: the count carries on across the change of mode.
  EXPECT_EQ(world.stepCount(), 5u);
}

TEST_F(PhysicsTest, WorldSettings) {
  EXPECT_EQ(world.gravity(), glm::vec2(0, -9.81f));
  EXPECT_EQ(world.velocityIterations(), 8);
  EXPECT_EQ(world.positionIterations(), 3);
  EXPECT_EQ(&engine.system<PhysicsWorld>(), &world);
  floor(0);
  SceneObject& b = box("b", {0, 0.5f});
  step(100);
  // Asserted because the rest proves nothing unless the body really is asleep when gravity
  // changes.
  ASSERT_TRUE(b.getComponent<Rigidbody2D>()->isSleeping());
  world.setGravity({0, 9.81f});  // wakes everything up
  step(20);
  // In 0.4 s of upward pull the box rises about 0.8 m from 0.5. A body left asleep would still be
  // at 0.5.
  EXPECT_GT(b.transform().position2().y, 1);
}

TEST_F(PhysicsTest, DebugShapesOutlineCollidersAndJoints) {
  SceneObject& b = box("b", {3, 4}, {2, 2});
  ball("c", {-3, 0}, 0.5f);
  b.addComponent<HingeJoint2D>();
  auto lines = world.debugShapes();
  bool boxFound = false, circleFound = false;
  for (auto& l : lines) {
    if (l.closed && l.points.size() == 4) {
      float minX = 1e9f, maxX = -1e9f;
      for (auto p : l.points) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      // The box at x = 3 with a width of 2 spans 2 to 4. Results are gathered with |=, so other
      // outlines with four points don't undo a match.
      boxFound |= std::fabs(minX - 2) < 1e-3f && std::fabs(maxX - 4) < 1e-3f;
    }
    // A circle is recognised by its outline of 16 points, so changing that number in the drawing
    // code means changing it here.
    if (l.closed && l.points.size() == 16) circleFound = true;
  }
  EXPECT_TRUE(boxFound);
  EXPECT_TRUE(circleFound);
  EXPECT_GT(lines.size(), 3u);
}

TEST_F(PhysicsTest, AreaEffectorPushesWhatOverlapsIt) {
  world.setGravity({0, 0});
  SceneObject& jet = engine.createObject("exhaust");
  auto& zone = jet.addComponent<BoxCollider2D>();
  zone.size = {4, 4};
  zone.isTrigger = true;
  zone.rebuild();
  auto& fx = jet.addComponent<AreaEffector2D>();
  fx.forceAngle = 0;
  fx.forceMagnitude = 10;
  SceneObject& inside = box("inside", {0, 0});  // mass 1
  SceneObject& outside = box("outside", {0, 10});
  step(11);  // the first step finds the overlap; ten pushes follow
  // A force of 10 on a mass of 1 adds 10 * 0.02 = 0.2 m/s a push, so ten pushes give 2 m/s.
  EXPECT_NEAR(inside.getComponent<Rigidbody2D>()->velocity().x, 10 * 10 * 0.02f, 1e-3f);
  EXPECT_EQ(outside.getComponent<Rigidbody2D>()->velocity(), glm::vec2(0, 0));

  // Flipped, it blows the other way.
  jet.transform().setLocalScale(glm::vec3(-1, 1, 1));
  // Read before any step: the direction follows the transform's scale directly.
  EXPECT_NEAR(fx.forceDirection().x, -1, 1e-6f);
  inside.getComponent<Rigidbody2D>()->setVelocity({0, 0});
  step(5);
  EXPECT_LT(inside.getComponent<Rigidbody2D>()->velocity().x, 0);
  fx.setEnabled(false);
  glm::vec2 v = inside.getComponent<Rigidbody2D>()->velocity();
  step(3);
  // With gravity off, any difference from the velocity noted above would be a push from the
  // disabled effector, so equality is exact.
  EXPECT_EQ(inside.getComponent<Rigidbody2D>()->velocity(), v);
}

}  // namespace
}  // namespace bb
