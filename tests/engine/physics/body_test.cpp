/*
 * Checks rigid bodies by running short simulations and comparing the outcome with physics worked
 * out by hand. Tests build objects with the fixture's helpers, act on a Rigidbody2D through its
 * fields, its setters or the object's transform, step the world and read pose and velocity back.
 * Plain field writes need a step before they show, while impulses, velocity setters and enable
 * switches are often checked at once. Poses flow both ways: a step writes simulated poses to
 * transforms, and a transform moved by hand places its body at the next step.
 */
#include <box2d/box2d.h>

#include <cmath>
#include <ostream>

#include "tests/engine/physics/physics_test_support.h"

namespace bb {
namespace {

using test::kStep;
using test::PhysicsTest;

TEST_F(PhysicsTest, DynamicBodyFallsAndDrivesItsTransform) {
  SceneObject& b = box("b", {0, 10});
  step(10);
  float t = 10 * kStep;
  // Box2D integrates velocity first (semi-implicit Euler): y = y0 - g h^2 n(n+1)/2.
  float expected = 10 - 9.81f * kStep * kStep * 55;
  EXPECT_NEAR(b.transform().position2().y, expected, 1e-4f);
  EXPECT_NEAR(b.getComponent<Rigidbody2D>()->velocity().y, -9.81f * t, 1e-4f);
  EXPECT_FLOAT_EQ(b.transform().position2().y, b.getComponent<Rigidbody2D>()->position().y);
}

TEST_F(PhysicsTest, StaticAndKinematicBodiesIgnoreGravity) {
  SceneObject& s = box("s", {0, 5}, {1, 1}, BodyType::Static);
  SceneObject& k = box("k", {3, 5}, {1, 1}, BodyType::Kinematic);
  k.getComponent<Rigidbody2D>()->setVelocity({1, 0});
  step(50);
  EXPECT_EQ(s.transform().position2(), glm::vec2(0, 5));
  EXPECT_NEAR(k.transform().position2().x, 4, 1e-4f);
  EXPECT_NEAR(k.transform().position2().y, 5, 1e-6f);
}

TEST_F(PhysicsTest, FieldsWrittenDirectlyApplyAtTheNextStep) {
  SceneObject& b = box("b", {0, 10});
  auto* rb = b.getComponent<Rigidbody2D>();
  rb->gravityScale = 0;
  rb->linearDrag = 0;
  rb->setVelocity({0, 0});
  step(20);
  EXPECT_NEAR(b.transform().position2().y, 10, 1e-6f);
  rb->bodyType = BodyType::Static;
  step();
  EXPECT_EQ(rb->b2()->GetType(), b2_staticBody);
  // One step at doubled gravity gives -2 * 9.81 * 0.02 = -0.392 only from rest, so this also
  // checks that the static spell left no stray velocity behind.
  rb->bodyType = BodyType::Dynamic;
  rb->gravityScale = 2;
  step();
  EXPECT_NEAR(rb->velocity().y, -2 * 9.81f * kStep, 1e-4f);
}

TEST_F(PhysicsTest, MassIsSetOrComesFromArea) {
  SceneObject& a = box("auto", {0, 0}, {2, 3});
  a.getComponent<BoxCollider2D>()->density = 2;
  step();
  EXPECT_NEAR(a.getComponent<Rigidbody2D>()->currentMass(), 12, 1e-3f);
  EXPECT_NEAR(a.getComponent<Rigidbody2D>()->mass, 12, 1e-3f);  // reads back the computed mass

  SceneObject& m = box("set", {5, 0}, {2, 3});
  auto* rb = m.getComponent<Rigidbody2D>();
  // In auto mode the mass field is an output that the step overwrites. It becomes an input only
  // with auto mass off; otherwise the 3 would be replaced by the area's 6.
  rb->useAutoMass = false;
  rb->mass = 3;
  step();
  EXPECT_NEAR(rb->currentMass(), 3, 1e-5f);
  // The shape's inertia, scaled to the set mass: m (w^2 + h^2) / 12.
  EXPECT_NEAR(rb->inertia(), 3 * (4 + 9) / 12.0f, 1e-3f);
}

TEST_F(PhysicsTest, ImpulsesForcesAndTorques) {
  world.setGravity({0, 0});
  SceneObject& b = box("b", {0, 0}, {1, 1});
  auto* rb = b.getComponent<Rigidbody2D>();  // mass 1
  rb->addForce({2, 0}, ForceMode::Impulse);
  EXPECT_NEAR(rb->velocity().x, 2, 1e-5f);
  rb->setVelocity({0, 0});
  // Unlike the impulse above, a force acts over the step: 50 N on 1 kg for 0.02 s adds 1 m/s, so a
  // step must come before the check.
  rb->addForce({0, 50}, ForceMode::Force);
  step();
  EXPECT_NEAR(rb->velocity().y, 50 * kStep, 1e-4f);

  rb->setVelocity({0, 0});
  // The turn is made on the transform, so a step has to carry it to the body before a force in the
  // body's own axes is applied.
  b.transform().setRotation(90);
  step();
  rb->addRelativeForce({3, 0}, ForceMode::Impulse);  // the body's x axis points up now
  EXPECT_NEAR(rb->velocity().x, 0, 1e-4f);
  EXPECT_NEAR(rb->velocity().y, 3, 1e-4f);

  rb->setVelocity({0, 0});
  rb->setAngularVelocity(0);
  // An impulse off the centre turns the body counter-clockwise when applied upward at +x.
  rb->addForceAtPosition({0, 1}, rb->worldCenterOfMass() + glm::vec2(0.5f, 0), ForceMode::Impulse);
  EXPECT_GT(rb->angularVelocity(), 0);
  // Lever arm 0.5 times impulse 1 is an angular impulse of 0.5. The unit box has inertia 1/6, so
  // it spins at 3 rad/s, about 171.9 degrees per second.
  float expectedDeg = (0.5f * 1) / rb->inertia() * 57.2957795f;
  EXPECT_NEAR(rb->angularVelocity(), expectedDeg, 1e-2f);

  rb->setAngularVelocity(0);
  rb->addTorque(rb->inertia(), ForceMode::Impulse);  // 1 rad/s
  EXPECT_NEAR(rb->angularVelocity(), 57.2957795f, 1e-2f);
}

TEST_F(PhysicsTest, AngularVelocityIsInDegreesPerSecond) {
  world.setGravity({0, 0});
  SceneObject& b = box("b", {0, 0});
  auto* rb = b.getComponent<Rigidbody2D>();
  rb->angularDrag = 0;
  rb->setAngularVelocity(90);
  EXPECT_NEAR(rb->b2()->GetAngularVelocity(), b2_pi / 2, 1e-5f);
  step(50);  // one second
  EXPECT_NEAR(b.transform().rotation(), 90, 1e-2f);
  EXPECT_NEAR(rb->rotation(), 90, 1e-2f);
}

// Box2D damps by v *= 1 / (1 + h * drag) in a step. Here the factor is 1 / 1.1, and ten steps
// bring 10 m/s down to about 3.86. A true exponential would give 3.68 and fail.
TEST_F(PhysicsTest, DragSlowsBodies) {
  world.setGravity({0, 0});
  SceneObject& b = box("b", {0, 0});
  auto* rb = b.getComponent<Rigidbody2D>();
  rb->linearDrag = 5;
  rb->setVelocity({10, 0});
  step(10);
  EXPECT_NEAR(rb->velocity().x, 10 * std::pow(1 / (1 + kStep * 5), 10), 1e-3f);
}

// A frozen body is hit off-centre by a heavy box and pushed by gravity; each frozen quantity
// must never change, each free one must.
struct FreezeCase {
  const char* name;
  RigidbodyConstraints constraints;
};
// GoogleTest finds this through the type's namespace and prints the name in failure messages
// instead of raw bytes, so it must stay in the struct's namespace.
void PrintTo(const FreezeCase& c, std::ostream* os) { *os << c.name; }

class Constraints : public PhysicsTest, public ::testing::WithParamInterface<FreezeCase> {};

TEST_P(Constraints, FrozenMotionsNeverHappen) {
  RigidbodyConstraints c = GetParam().constraints;
  floor(0);
  SceneObject& target = box("target", {0, 3}, {1, 1});
  auto* rb = target.getComponent<Rigidbody2D>();
  rb->constraints = c;
  // The constraints were written as a field, so this step applies them before the hammer exists.
  // The start pose is read afterwards because a target free in Y has already begun to fall.
  step();
  SceneObject& hammer = box("hammer", {0.45f, 6}, {0.6f, 0.6f});
  hammer.getComponent<Rigidbody2D>()->setVelocity({-3, -12});
  glm::vec2 start = target.transform().position2();
  bool movedX = false, movedY = false, turned = false;
  for (int i = 0; i < 150; ++i) {
    step();
    glm::vec2 p = target.transform().position2();
    float r = target.transform().rotation();
    // Frozen axes are compared exactly and at each step, since a drift that springs back would
    // escape a check made only at the end. ASSERT stops at the first step that breaks the rule.
    if (hasConstraint(c, RigidbodyConstraints::FreezePositionX)) {
      ASSERT_EQ(p.x, start.x) << "step " << i;
    }
    if (hasConstraint(c, RigidbodyConstraints::FreezePositionY)) {
      ASSERT_EQ(p.y, start.y) << "step " << i;
    }
    if (hasConstraint(c, RigidbodyConstraints::FreezeRotation)) {
      ASSERT_EQ(r, 0.0f) << "step " << i;
    }
    // The flags are sticky, so a free motion counts even if the target later returns to its start.
    // The thresholds, 1 mm and 0.1 degrees, keep tiny solver corrections from passing as movement.
    movedX |= std::fabs(p.x - start.x) > 1e-3f;
    movedY |= std::fabs(p.y - start.y) > 1e-3f;
    turned |= std::fabs(r) > 0.1f;
  }
  // Without these checks, a body that could not move at all would pass each of the cases, None
  // included.
  if (!hasConstraint(c, RigidbodyConstraints::FreezePositionY)) {
    EXPECT_TRUE(movedY);
  }
  if (!hasConstraint(c, RigidbodyConstraints::FreezeRotation)) {
    EXPECT_TRUE(turned);
  }
  if (!hasConstraint(c, RigidbodyConstraints::FreezePositionX)) {
    EXPECT_TRUE(movedX);
  }
}

INSTANTIATE_TEST_SUITE_P(Combinations, Constraints,
                         ::testing::Values(FreezeCase{"None", RigidbodyConstraints::None},
                                           FreezeCase{"X", RigidbodyConstraints::FreezePositionX},
                                           FreezeCase{"Y", RigidbodyConstraints::FreezePositionY},
                                           FreezeCase{"Rotation", RigidbodyConstraints::FreezeRotation},
                                           FreezeCase{"XY", RigidbodyConstraints::FreezePosition},
                                           FreezeCase{"XRotation", RigidbodyConstraints::FreezePositionX |
                                                                       RigidbodyConstraints::FreezeRotation},
                                           FreezeCase{"YRotation", RigidbodyConstraints::FreezePositionY |
                                                                       RigidbodyConstraints::FreezeRotation},
                                           FreezeCase{"All", RigidbodyConstraints::FreezeAll}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, FrozenRotationIgnoresDirectSpin) {
  SceneObject& b = box("b", {0, 0});
  auto* rb = b.getComponent<Rigidbody2D>();
  rb->setConstraints(RigidbodyConstraints::FreezeRotation);
  // Spin is tried three ways: set directly, by angular impulse, and by a linear impulse half a
  // metre off centre. The results are compared with exact zero, so even a small leftover spin
  // fails.
  rb->setAngularVelocity(500);
  rb->addTorque(100, ForceMode::Impulse);
  rb->addForceAtPosition({0, 100}, {0.5f, 0}, ForceMode::Impulse);
  step(10);
  EXPECT_EQ(b.transform().rotation(), 0.0f);
  EXPECT_EQ(rb->angularVelocity(), 0.0f);
}

struct MoveCase {
  const char* name;
  BodyType type;
  glm::vec2 target;
  float rotation;
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class MoveRequests : public PhysicsTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveRequests, ArriveInOneStep) {
  const MoveCase& m = GetParam();
  SceneObject& b = box("b", {0, 5}, {1, 1}, m.type);
  auto* rb = b.getComponent<Rigidbody2D>();
  // Drag exposes a move that is damped on its way: a factor of 1 / (1 + 0.02 * 0.5) would cut a 6
  // m move to about 5.94 m and miss the target.
  rb->linearDrag = 0.5f;
  step();
  // For a dynamic body this already contains one step of gravity. The step that carries out the
  // move must not add another, as roughly 0.19 m/s more would fail the comparison at the end.
  glm::vec2 before = rb->velocity();
  rb->movePosition(m.target);
  rb->moveRotation(m.rotation);
  glm::vec2 now = b.transform().position2();
  EXPECT_EQ(rb->position(), now);  // a request, not a teleport
  step();
  EXPECT_NEAR(b.transform().position2().x, m.target.x, 1e-5f);
  EXPECT_NEAR(b.transform().position2().y, m.target.y, 1e-5f);
  EXPECT_NEAR(b.transform().rotation(), m.rotation, 1e-3f);
  // Its own motion goes on as before the move.
  EXPECT_NEAR(rb->velocity().x, before.x, 1e-4f);
  EXPECT_NEAR(rb->velocity().y, before.y, 1e-4f);
}

// The far cases exceed Box2D's default limits of 2 m and 90 degrees per step, for example 7 m
// along x with a turn of 170. The 300 degree target must also read back as 300, not as -60.
INSTANTIATE_TEST_SUITE_P(Bodies, MoveRequests,
                         ::testing::Values(MoveCase{"KinematicShort", BodyType::Kinematic, {0.5f, 5.2f}, 10},
                                           MoveCase{"KinematicFar", BodyType::Kinematic, {7, -3}, 170},
                                           MoveCase{"DynamicShort", BodyType::Dynamic, {0.3f, 5.5f}, -20},
                                           MoveCase{"DynamicFar", BodyType::Dynamic, {-6, 9}, 300},
                                           MoveCase{"Static", BodyType::Static, {2, 2}, 45}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, MovingKinematicBodyPushesWhatIsInTheWay) {
  world.setGravity({0, 0});
  SceneObject& pusher = box("pusher", {0, 0}, {1, 1}, BodyType::Kinematic);
  SceneObject& crate = box("crate", {1.2f, 0}, {1, 1});
  auto* rb = pusher.getComponent<Rigidbody2D>();
  for (int i = 1; i <= 20; ++i) {
    // Advancing 0.05 m a step amounts to 2.5 m/s. The 0.2 m gap closes after four steps, and the
    // pusher's right face ends at 1.5, so the crate's centre belongs near 2.0. The 1.9 bound
    // leaves room for slight contact overlap.
    rb->movePosition({0.05f * static_cast<float>(i), 0});
    step();
  }
  EXPECT_NEAR(pusher.transform().position2().x, 1.0f, 1e-5f);
  EXPECT_GT(crate.transform().position2().x, 1.9f);
}

TEST_F(PhysicsTest, MovingTheTransformTeleportsTheBody) {
  SceneObject& b = box("b", {0, 10});
  step(5);
  b.transform().setPositionAndRotation({20, 3}, 30);
  step();
  auto* rb = b.getComponent<Rigidbody2D>();
  // It went there and then fell for one step.
  EXPECT_NEAR(rb->position().x, 20, 1e-4f);
  EXPECT_LT(rb->position().y, 3);
  EXPECT_GT(rb->position().y, 2.9f);
  EXPECT_NEAR(rb->rotation(), 30, 1e-3f);
}

TEST_F(PhysicsTest, ASleepingBodyMovedByHandIsPlacedAndWokenAndASettledWorldPlacesNothing) {
  floor(0);
  SceneObject& b = box("b", {0, 0.5f});
  // The child has no body of its own, so its circle hangs on b's body. It moves through the world
  // with b, but its pose relative to that body stays the same, which must not trigger a rebuild.
  SceneObject& child = engine.createObject("sensor", &b);
  child.addComponent<CircleCollider2D>().radius = 0.2f;
  auto* rb = b.getComponent<Rigidbody2D>();
  step(100);
  ASSERT_TRUE(rb->isSleeping());
  // Resting or asleep, the step writes poses back but never has to place a body or rebuild.
  EXPECT_EQ(world.lastStepStats().teleports, 0);
  EXPECT_EQ(world.lastStepStats().rebuilds, 0);

  b.transform().setPosition(glm::vec2(5, 4));
  step();
  EXPECT_EQ(world.lastStepStats().teleports, 1);
  EXPECT_FALSE(rb->isSleeping());
  EXPECT_NEAR(rb->position().x, 5, 1e-4f);
  EXPECT_GT(rb->position().y, 3.9f);
  EXPECT_NEAR(b.transform().position2().y, rb->position().y, 1e-5f);
  step();
  EXPECT_EQ(world.lastStepStats().teleports, 0) << "its own fall is not a move by hand";

  // Only the circle changed, so exactly one rebuild is expected: the parent's box must be left as
  // it is.
  child.getComponent<CircleCollider2D>()->radius = 0.3f;
  step();
  EXPECT_EQ(world.lastStepStats().rebuilds, 1);
}

TEST_F(PhysicsTest, MovingAParentCarriesItsChildBodies) {
  world.setGravity({0, 0});
  SceneObject& root = engine.createObject("ragdoll");
  SceneObject& limb = engine.createObject("limb", &root);
  limb.transform().setLocalPosition(glm::vec2(1, 0));
  limb.addComponent<Rigidbody2D>();
  limb.addComponent<BoxCollider2D>();
  step();
  // The root has no body, so the limb's body can learn of this move only through its own world
  // pose, which becomes x = 10 + 1.
  root.transform().setPosition(glm::vec2(10, 4));
  step();
  EXPECT_NEAR(limb.getComponent<Rigidbody2D>()->position().x, 11, 1e-4f);
  EXPECT_NEAR(limb.getComponent<Rigidbody2D>()->position().y, 4, 1e-4f);
  EXPECT_NEAR(limb.transform().position2().x, 11, 1e-4f);
}

TEST_F(PhysicsTest, ChildBodyPosesAreWrittenAfterTheirParents) {
  // Both parent and child have bodies; each must end where its own body is.
  world.setGravity({0, 0});
  SceneObject& parent = box("parent", {0, 0});
  SceneObject& child = engine.createObject("child", &parent);
  child.transform().setLocalPosition(glm::vec2(3, 0));
  child.addComponent<Rigidbody2D>();
  child.addComponent<CircleCollider2D>();
  // In half a second the parent covers 0.5 on x and the child 1 on y. Writing the parent's
  // transform drags the child's along, so the child must be written afterwards. In the other
  // order, the parent's last 0.02 m would show up in the child's x.
  parent.getComponent<Rigidbody2D>()->setVelocity({1, 0});
  child.getComponent<Rigidbody2D>()->setVelocity({0, 2});
  step(25);
  EXPECT_NEAR(parent.transform().position2().x, 0.5f, 1e-4f);
  EXPECT_NEAR(child.transform().position2().x, 3, 1e-4f);
  EXPECT_NEAR(child.transform().position2().y, 1, 1e-4f);
  EXPECT_NEAR(child.getComponent<Rigidbody2D>()->position().y, 1, 1e-4f);
}

TEST_F(PhysicsTest, SleepAndWake) {
  floor(0);
  SceneObject& b = box("b", {0, 0.5f});
  auto* rb = b.getComponent<Rigidbody2D>();
  step(100);
  EXPECT_TRUE(rb->isSleeping());
  rb->wakeUp();
  EXPECT_FALSE(rb->isSleeping());
  rb->sleep();
  EXPECT_TRUE(rb->isSleeping());
  rb->canSleep = false;
  step();
  EXPECT_FALSE(rb->isSleeping());
}

TEST_F(PhysicsTest, DeactivatingAnObjectRemovesItsBodyAndActivatingRestoresIt) {
  floor(0);
  SceneObject& b = box("b", {0, 5});
  std::size_t bodies = world.bodyCount();
  step(10);
  glm::vec2 v = b.getComponent<Rigidbody2D>()->velocity();
  // Deactivation works without a step: the Box2D body is gone and queries no longer find the
  // collider. Pose and velocity have to outlive that body, because reactivation must resume from
  // them.
  b.setActive(false);
  EXPECT_EQ(world.bodyCount(), bodies - 1);
  EXPECT_EQ(b.getComponent<Rigidbody2D>()->b2(), nullptr);
  EXPECT_EQ(world.overlapPoint(b.transform().position2()), nullptr);
  glm::vec2 p = b.transform().position2();
  step(10);
  EXPECT_EQ(b.transform().position2(), p);
  b.setActive(true);
  EXPECT_EQ(world.bodyCount(), bodies);
  auto* rb = b.getComponent<Rigidbody2D>();
  ASSERT_NE(rb->b2(), nullptr);
  EXPECT_EQ(rb->position(), p);
  EXPECT_NEAR(rb->velocity().y, v.y, 1e-5f);
  EXPECT_EQ(world.overlapPoint(p), b.getComponent<BoxCollider2D>());
  step(200);
  EXPECT_NEAR(b.transform().position2().y, 0.5f, 0.02f);  // it landed on the floor again
}

TEST_F(PhysicsTest, DisablingTheBodyLeavesItsCollidersAsStaticShapes) {
  SceneObject& b = box("b", {0, 5});
  auto* rb = b.getComponent<Rigidbody2D>();
  auto* col = b.getComponent<BoxCollider2D>();
  // The switch takes effect at once in both directions: the collider keeps its fixtures but
  // changes owner, first to a static body and then back.
  rb->setEnabled(false);
  EXPECT_TRUE(col->inWorld());
  EXPECT_EQ(col->attachedRigidbody(), nullptr);
  EXPECT_EQ(col->fixtures().front()->GetBody()->GetType(), b2_staticBody);
  step(10);
  EXPECT_EQ(b.transform().position2(), glm::vec2(0, 5));
  rb->setEnabled(true);
  EXPECT_EQ(col->attachedRigidbody(), rb);
  step(10);
  EXPECT_LT(b.transform().position2().y, 5);
}

TEST_F(PhysicsTest, DestroyingAnObjectTakesItsBodyOut) {
  SceneObject& b = box("b", {0, 5});
  std::size_t bodies = world.bodyCount();
  engine.destroy(b);
  step();
  EXPECT_EQ(world.bodyCount(), bodies - 1);
}

TEST_F(PhysicsTest, NotSimulatedBodiesStayOutOfContactsAndQueries) {
  floor(0);
  SceneObject& b = box("b", {0, 3});
  auto* rb = b.getComponent<Rigidbody2D>();
  rb->setSimulated(false);
  step(30);
  EXPECT_EQ(b.transform().position2(), glm::vec2(0, 3));
  EXPECT_EQ(world.overlapPoint({0, 3}), nullptr);
  rb->setSimulated(true);
  step(5);
  EXPECT_LT(b.transform().position2().y, 3);
}

TEST_F(PhysicsTest, PointVelocityIncludesSpin) {
  world.setGravity({0, 0});
  SceneObject& b = box("b", {0, 0});
  auto* rb = b.getComponent<Rigidbody2D>();
  rb->angularDrag = 0;
  rb->setAngularVelocity(57.2957795f);  // 1 rad/s
  // Spin adds w x r to the velocity of the centre. For 1 rad/s and r = (1, 0) that is (0, 1), even
  // though the point lies outside the box.
  glm::vec2 v = rb->getPointVelocity({1, 0});
  EXPECT_NEAR(v.x, 0, 1e-4f);
  EXPECT_NEAR(v.y, 1, 1e-4f);
}

}  // namespace
}  // namespace bb
