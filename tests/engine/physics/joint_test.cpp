/*
 * Builds small scenes with joints, steps them and compares the motion with what geometry or a
 * formula predicts. Most tests follow one path: add the joint component, set its fields, call
 * rebuild() so that the joint is made from them, step the world, then read the transform or the
 * joint's own readings. Fields that rebuild() derives, such as connected anchors, distances and
 * offsets, are checked before stepping. A step lasts 0.02 s, so 50 steps are one second. The
 * closing tests need no simulation: they check that the class registry can create the components
 * and load their fields from JSON.
 */
#include <box2d/box2d.h>

#include <cmath>
#include <ostream>

#include "engine/physics/physics_classes.h"
#include "tests/engine/physics/physics_test_support.h"

namespace bb {
namespace {

using test::MomentLog;
using test::PhysicsTest;

float dist(glm::vec2 a, glm::vec2 b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y)); }

// The box starts level with the pivot, 2 m to its side, and swings down under gravity. The
// distance is checked after every step, so a joint that stretches in mid-swing fails even if it
// recovers later.
TEST_F(PhysicsTest, HingeToTheWorldSwingsAboutItsAnchor) {
  SceneObject& bob = box("bob", {2, 0}, {0.5f, 0.5f});
  auto& h = bob.addComponent<HingeJoint2D>();
  h.anchor = {-2, 0};  // the pivot at the world origin
  h.rebuild();
  ASSERT_TRUE(h.isActive());
  EXPECT_NEAR(h.connectedAnchor.x, 0, 1e-5f);  // auto-configured, in world space
  // Starts above the release height of 0, so the first step already replaces it.
  float lowest = 1;
  for (int i = 0; i < 100; ++i) {
    step();
    EXPECT_NEAR(dist(bob.transform().position2(), {0, 0}), 2, 0.01f);
    lowest = std::min(lowest, bob.transform().position2().y);
  }
  // The bottom of the swing is at -2. The 100 steps give 2 s, enough to pass it, and the margin
  // allows for a step that doesn't land exactly there.
  EXPECT_LT(lowest, -1.9f);
  EXPECT_NE(h.jointAngle(), 0);
}

TEST_F(PhysicsTest, HingeLimitsHoldAndMirrorWithTheObject) {
  // Each sign gets an engine of its own, so the two arms cannot touch or influence each other.
  for (float sx : {1.0f, -1.0f}) {
    Engine e;
    PhysicsWorld& w = e.system<PhysicsWorld>();
    (void)w;
    SceneObject& arm = e.createObject("arm");
    arm.transform().setLocalScale(glm::vec3(sx, 1, 1));
    arm.addComponent<Rigidbody2D>();
    arm.addComponent<BoxCollider2D>().size = {2, 0.2f};
    auto& h = arm.addComponent<HingeJoint2D>();
    h.anchor = {-1, 0};  // the arm's inner end, pinned to the world
    h.useLimits = true;
    h.lowerAngle = -30;
    h.upperAngle = 10;
    // No rebuild() here: the first frame has to make the joint from the fields, which is why
    // isActive() is asserted after it.
    e.runFrame(0.02f);
    ASSERT_TRUE(h.isActive());
    for (int i = 0; i < 150; ++i) e.runFrame(0.02f);
    // Gravity pulls the free end down: clockwise for the unflipped arm (negative angle, stops
    // at the lower limit), counter-clockwise for the mirrored one, which reads the same.
    EXPECT_NEAR(h.jointAngle(), -30, 1.0f) << "scale x " << sx;
    // The joint angle reads -30 in both passes, but the object's own rotation changes sign with
    // the mirror.
    EXPECT_NEAR(arm.transform().rotation(), sx > 0 ? -30 : 30, 1.0f) << "scale x " << sx;
    // The anchor is mirrored with the object: the pivot is the arm's left end, or its right
    // end when flipped.
    EXPECT_NEAR(h.anchorWorld().x, -sx, 0.01f);
    // The centre lies 1 m from the pivot at (-sx, 0). Turned by 30 degrees its x is -sx + sx * cos
    // 30, about -0.134 for the unflipped arm and 0.134 for the flipped one. The factor 0.0174533
    // turns degrees into radians.
    EXPECT_NEAR(arm.transform().position2().x, sx * (std::cos(30 * 0.0174533f) - 1), 0.02f);
  }
}

TEST_F(PhysicsTest, HingeMotorTurnsTheBodyAtItsSpeed) {
  world.setGravity({0, 0});
  SceneObject& wheel = ball("wheel", {0, 0}, 0.5f);
  auto& h = wheel.addComponent<HingeJoint2D>();
  h.useMotor = true;
  h.motorSpeed = 90;
  h.maxMotorTorque = 1000;
  // At 90 degrees a second a step turns the wheel 1.8 degrees, so 50 steps make 90. The tolerance
  // of 3 degrees leaves room for the extra step.
  step(51);
  EXPECT_NEAR(h.jointSpeed(), 90, 0.5f);
  EXPECT_NEAR(wheel.getComponent<Rigidbody2D>()->angularVelocity(), 90, 0.5f);
  EXPECT_NEAR(wheel.transform().rotation(), 90, 3);
  // There is no rebuild() after this, so the joint must pick up the new speed from the field while
  // stepping.
  h.motorSpeed = -45;  // a live change
  step(10);
  EXPECT_NEAR(h.jointSpeed(), -45, 0.5f);
}

TEST_F(PhysicsTest, HingeBetweenTwoBodiesKeepsTheirAnchorsTogether) {
  SceneObject& a = box("upper", {0, 5}, {0.3f, 1});
  SceneObject& b = box("lower", {0, 4}, {0.3f, 1});
  // A static upper body cannot be dragged along, so the motion seen is the lower body's swing
  // about a still point.
  a.getComponent<Rigidbody2D>()->setBodyType(BodyType::Static);
  auto& h = b.addComponent<HingeJoint2D>();
  h.connectedBody = a.getComponent<Rigidbody2D>();
  // The lower body's top edge, at y = 4 + 0.5 = 4.5. Seen from the upper body at y = 5 that is
  // -0.5, which rebuild() has to work out.
  h.anchor = {0, 0.5f};
  h.rebuild();
  EXPECT_NEAR(h.connectedAnchor.y, -0.5f, 1e-5f);  // the same point, in the upper body's frame
  // The body hangs straight below its pivot, at rest. Without this push it would not swing, and
  // the anchors would agree without being tested.
  b.getComponent<Rigidbody2D>()->setVelocity({3, 0});
  for (int i = 0; i < 60; ++i) {
    step();
    EXPECT_NEAR(dist(h.anchorWorld(), h.connectedAnchorWorld()), 0, 0.01f);
  }
  EXPECT_NE(b.transform().rotation(), 0);
}

TEST_F(PhysicsTest, SpringSettlesAtTheExtensionItsFrequencyGives) {
  SceneObject& weight = box("weight", {0, -1}, {0.5f, 0.5f});
  auto& s = weight.addComponent<SpringJoint2D>();
  // Switched off so that rebuild() keeps the connected anchor set here and does not derive one
  // from the body's position.
  s.autoConfigureConnectedAnchor = false;
  s.connectedAnchor = {0, 0};  // hung from the world origin
  s.frequency = 2;
  // A ratio of 1 is critical damping: the weight comes to rest without swinging to and fro, well
  // within the 6 s given below.
  s.dampingRatio = 1;
  s.rebuild();
  EXPECT_NEAR(s.distance, 1, 1e-4f);  // the anchors' distance when created
  step(300);
  // k = m (2 pi f)^2, so the spring stretches g / (2 pi f)^2 under its weight.
  float stretch = 9.81f / std::pow(2 * b2_pi * 2, 2.0f);
  // The mass cancels out. With 2 Hz the stretch is 9.81 / (4 pi)^2, about 0.062, so the weight
  // rests near y = -1.062.
  EXPECT_NEAR(weight.transform().position2().y, -1 - stretch, 0.01f);
}

// Two joints of one class run side by side, 5 m apart in height: one holds an exact length, the
// other sets only an upper limit.
TEST_F(PhysicsTest, DistanceJointFixedOrAsARope) {
  world.setGravity({0, 0});
  SceneObject& rod = box("rod", {3, 0}, {0.3f, 0.3f});
  auto& d = rod.addComponent<DistanceJoint2D>();
  d.autoConfigureConnectedAnchor = false;
  d.connectedAnchor = {0, 0};
  // Here the distance is left to be measured: from (3, 0) to the origin it is 3. The rope below
  // has its distance set by hand instead.
  d.rebuild();
  SceneObject& rope = box("rope", {3, 5}, {0.3f, 0.3f});
  auto& r = rope.addComponent<DistanceJoint2D>();
  r.connectedAnchor = {0, 5};
  r.autoConfigureConnectedAnchor = false;
  r.autoConfigureDistance = false;
  r.distance = 3;
  r.maxDistanceOnly = true;
  r.rebuild();
  EXPECT_NEAR(d.distance, 3, 1e-4f);
  // Partly inward and partly sideways. A rigid joint must cancel the inward part and let the
  // sideways part turn the box around the origin.
  rod.getComponent<Rigidbody2D>()->setVelocity({-2, 1});
  rope.getComponent<Rigidbody2D>()->setVelocity({-2, 0});
  // Larger than the rope's 3 m, so the first step replaces it.
  float closest = 10;
  for (int i = 0; i < 100; ++i) {
    step();
    EXPECT_NEAR(dist(rod.transform().position2(), {0, 0}), 3, 0.02f);
    float rl = dist(rope.transform().position2(), {0, 5});
    // The rope's limit holds from outside only. The lower side is left open here and judged by the
    // closest approach after the loop.
    EXPECT_LT(rl, 3.02f);
    closest = std::min(closest, rl);
  }
  EXPECT_LT(closest, 1.5f);  // a rope lets it come close
}

// The chassis carries two joints of the same class, each with its own anchor and wheel. The test
// first lets the car settle on its springs, then switches both motors on and compares speed and
// distance.
TEST_F(PhysicsTest, WheelJointSuspendsAndDrives) {
  floor(0);
  SceneObject& chassis = box("chassis", {0, 1.5f}, {3, 0.5f});
  SceneObject& wheel = ball("wheel", {1, 0.6f}, 0.5f);
  auto& wj = chassis.addComponent<WheelJoint2D>();
  wj.connectedBody = wheel.getComponent<Rigidbody2D>();
  // From the chassis centre (0, 1.5) this gives (1, 0.6), where the wheel was placed, so the
  // suspension starts with no travel.
  wj.anchor = {1, -0.9f};  // the wheel's centre in the chassis frame
  wj.suspensionFrequency = 4;
  wj.suspensionDampingRatio = 0.7f;
  wj.rebuild();
  SceneObject& back = ball("back", {-1, 0.6f}, 0.5f);
  auto& wb = chassis.addComponent<WheelJoint2D>();
  wb.connectedBody = back.getComponent<Rigidbody2D>();
  wb.anchor = {-1, -0.9f};
  wb.rebuild();
  // 1.2 s to drop onto the floor and settle, so that the drive below starts from rest.
  step(60);
  // The chassis sinks onto its springs: the wheel rides up along the suspension axis.
  EXPECT_GT(wj.jointTranslation(), 0.005f);
  // The upper bound shows that the springs carry the chassis and don't just give way.
  EXPECT_LT(wj.jointTranslation(), 0.3f);
  // The anchors are at x = 1 and x = -1, so the wheels must stay 2 m apart: the springs give along
  // the suspension axis and not along the car.
  EXPECT_NEAR(dist(wheel.transform().position2(), back.transform().position2()), 2, 0.05f);
  // Clockwise wheels drive to the right.
  wj.useMotor = wb.useMotor = true;
  wj.motorSpeed = wb.motorSpeed = -360;
  wj.maxMotorTorque = wb.maxMotorTorque = 50;
  float x0 = chassis.transform().position2().x;
  step(100);
  // One turn a second for 2 s is about two turns of each wheel. Asking for 2 m leaves room for the
  // time the car needs to get up to speed.
  EXPECT_GT(chassis.transform().position2().x, x0 + 2);
  EXPECT_LT(wj.jointSpeed(), -300);
}

TEST_F(PhysicsTest, FixedJointWeldsAndRelativeJointFollows) {
  world.setGravity({0, 0});
  SceneObject& base = box("base", {0, 0});
  SceneObject& glued = box("glued", {1, 0});
  auto& fj = glued.addComponent<FixedJoint2D>();
  fj.connectedBody = base.getComponent<Rigidbody2D>();
  fj.rebuild();
  // Only the base is set spinning, so the other box can turn and circle with it only through the
  // weld.
  base.getComponent<Rigidbody2D>()->setAngularVelocity(90);
  step(50);
  glm::vec2 off = glued.transform().position2() - base.transform().position2();
  EXPECT_NEAR(dist(off, {0, 0}), 1, 0.01f);
  EXPECT_NEAR(glued.transform().rotation(), base.transform().rotation(), 0.5f);

  // A kinematic leader keeps its own velocity whatever the joint does to it. The pair stands 10 m
  // away from the welded boxes so that they don't meet.
  SceneObject& leader = box("leader", {10, 0}, {1, 1}, BodyType::Kinematic);
  SceneObject& follower = box("follower", {12, 0});
  auto& rj = follower.addComponent<RelativeJoint2D>();
  rj.connectedBody = leader.getComponent<Rigidbody2D>();
  rj.maxForce = 100;
  rj.rebuild();
  // rebuild() takes the offset from where the bodies stand: 12 - 10 = 2.
  EXPECT_NEAR(rj.linearOffset.x, 2, 1e-4f);
  leader.getComponent<Rigidbody2D>()->setVelocity({0, 1});
  // The leader rises 1 m/s for 2 s, to y = 2. The follower starts at y = 0 and must keep x = 12
  // while catching up in y.
  step(100);
  EXPECT_NEAR(follower.transform().position2().x, 12, 0.05f);
  EXPECT_NEAR(follower.transform().position2().y, leader.transform().position2().y, 0.1f);
}

TEST_F(PhysicsTest, TargetJointPullsTheAnchorToTheTarget) {
  SceneObject& b = box("grabbed", {0, 0});
  auto& t = b.addComponent<TargetJoint2D>();
  // The corner of the unit box. Pulling there, not at the centre, lets the box turn, so the test
  // looks at the anchor and not at the box's position.
  t.anchor = {0.5f, 0.5f};
  t.rebuild();
  EXPECT_NEAR(t.target.x, 0.5f, 1e-5f);  // starts where it grabbed
  // The target and the force limit are changed after rebuild(), so the joint must read them from
  // its fields while stepping. Gravity stays on; about 10 N of weight is small against a limit of
  // 1000.
  t.target = {4, 3};
  t.maxForce = 1000;
  step(150);
  EXPECT_NEAR(t.anchorWorld().x, 4, 0.05f);
  EXPECT_NEAR(t.anchorWorld().y, 3, 0.05f);
}

struct BreakCase {
  const char* name;
  // The joint is expected to break when either limit is exceeded; each row that breaks keeps the
  // other limit far out of reach.
  float breakForce, breakTorque;
  bool breaks;
};
void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

class JointBreaks : public PhysicsTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(JointBreaks, AJointOverItsLimitIsGoneAfterTheStepWithOneBreakMoment) {
  const BreakCase& c = GetParam();
  // A 4 kg weight (weight about 39 N) hangs from a limited hinge that holds it sideways.
  SceneObject& weight = box("weight", {1, 0}, {2, 2});
  auto& h = weight.addComponent<HingeJoint2D>();
  // The middle of the box's left edge: 1 - 1 = 0 puts the pivot at the world origin, 1 m from the
  // centre of mass.
  h.anchor = {-1, 0};
  h.useLimits = true;
  h.breakForce = c.breakForce;
  h.breakTorque = c.breakTorque;
  h.rebuild();
  auto& log = weight.addComponent<MomentLog>();
  // Counted after rebuild(), so the hinge is included and its loss shows as one less.
  std::size_t joints = world.jointCount();
  step();
  if (!c.breaks) {
    step(20);
    EXPECT_TRUE(h.isActive());
    EXPECT_EQ(log.count("break"), 0);
    EXPECT_GT(h.reactionForce().y, 30);  // the joint holds the weight up
    return;
  }
  // From here on the component is gone, so h must not be used again. The branch that still reads
  // it has returned.
  EXPECT_EQ(world.jointCount(), joints - 1);
  EXPECT_EQ(weight.getComponent<HingeJoint2D>(), nullptr);
  EXPECT_EQ(log.count("break"), 1);
  EXPECT_EQ(log.first("break")->other, "weight");
  // More steps show that the break is told once and not again on later steps. They also give the
  // box 0.4 s of free fall, about 0.8 m, past the 0.5 m asked for below.
  step(20);
  EXPECT_EQ(log.count("break"), 1);
  EXPECT_LT(weight.transform().position2().y, -0.5f);  // it fell
}

// Holding the box sideways takes about 39 N and, over the 1 m arm, about 39 N m. That is over the
// limits of 20 and 10 and well under 1000. Nothing can exceed an infinite limit.
INSTANTIATE_TEST_SUITE_P(Limits, JointBreaks,
                         ::testing::Values(BreakCase{"Strong", 1000, 1000, false},
                                           BreakCase{"WeakForce", 20, 1e9f, true},
                                           BreakCase{"WeakTorque", 1e9f, 10, true},
                                           BreakCase{"Unbreakable", std::numeric_limits<float>::infinity(),
                                                     std::numeric_limits<float>::infinity(), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, JointsLeaveAndComeBackWithTheirBodies) {
  SceneObject& a = box("a", {0, 5}, {1, 1}, BodyType::Static);
  SceneObject& b = box("b", {0, 4});
  auto& h = b.addComponent<HingeJoint2D>();
  h.connectedBody = a.getComponent<Rigidbody2D>();
  h.anchor = {0, 0.5f};
  h.rebuild();
  ASSERT_TRUE(h.isActive());
  a.setActive(false);
  // Read without a step in between: the joint has to go at once when the other body leaves the
  // world.
  EXPECT_FALSE(h.isActive());
  step(10);
  EXPECT_LT(b.transform().position2().y, 4);  // nothing holds it
  // Put back in place and at rest, so that the returning joint has neither a gap to close nor a
  // fall to stop.
  b.getComponent<Rigidbody2D>()->setPosition({0, 4});
  b.getComponent<Rigidbody2D>()->setVelocity({0, 0});
  a.setActive(true);
  step();
  EXPECT_TRUE(h.isActive());
  step(30);
  EXPECT_NEAR(b.transform().position2().y, 4, 0.02f);

  // Once the connected body is destroyed the joint does nothing, rather than pin to the world.
  engine.destroy(a);
  // In 0.6 s of free fall the box drops about 1.8 m, from 4 to near 2.2. A hinge pinned to the
  // world would have kept it at 4.
  step(30);
  EXPECT_FALSE(h.isActive());
  EXPECT_LT(b.transform().position2().y, 3);
}

TEST_F(PhysicsTest, ScaledObjectsScaleTheirAnchors) {
  world.setGravity({0, 0});
  SceneObject& b = box("b", {0, 0});
  auto& h = b.addComponent<HingeJoint2D>();
  h.anchor = {0.5f, 0};
  h.autoConfigureConnectedAnchor = false;
  // With no connected body this is a world point, at the spot where the unscaled anchor already
  // is, so the joint starts without strain.
  h.connectedAnchor = {0.5f, 0};
  h.rebuild();
  b.transform().setLocalScale(glm::vec3(2, 2, 1));
  step(60);
  // The anchor is now 1 m from the centre; the world point stays where it was.
  EXPECT_NEAR(h.anchorWorld().x, 0.5f, 0.01f);
  // The scaled anchor is 0.5 * 2 = 1 m from the centre and must stay at x = 0.5, so the body moves
  // to 0.5 - 1 = -0.5.
  EXPECT_NEAR(b.transform().position2().x, -0.5f, 0.02f);
}

TEST_F(PhysicsTest, FlippingAJointedFigureAtRunTimeMirrorsItWhole) {
  world.setGravity({0, 0});
  SceneObject& figure = engine.createObject("figure");
  figure.transform().setPosition(glm::vec2(5, 0));
  SceneObject& upper = engine.createObject("upper", &figure);
  SceneObject& lower = engine.createObject("lower", &figure);
  upper.transform().setLocalPosition(glm::vec2(1, 0));
  lower.transform().setLocalPosition(glm::vec2(2, 0));
  for (SceneObject* o : {&upper, &lower}) {
    o->addComponent<Rigidbody2D>();
    o->addComponent<BoxCollider2D>().size = {1, 0.3f};
    // The size was set after the component was added; rebuild() makes the shape anew from it.
    o->getComponent<BoxCollider2D>()->rebuild();
  }
  auto& knee = lower.addComponent<HingeJoint2D>();
  knee.connectedBody = upper.getComponent<Rigidbody2D>();
  knee.anchor = {-0.5f, 0};
  knee.useLimits = true;
  knee.lowerAngle = 0;
  knee.upperAngle = 90;
  knee.rebuild();
  step();
  // Only the parent is flipped. The bodies at x = 6 and 7 mirror about x = 5 to 4 and 3, and the
  // knee at 6.5 goes to 3.5.
  figure.transform().setLocalScale(glm::vec3(-1, 1, 1));
  step();
  EXPECT_NEAR(upper.getComponent<Rigidbody2D>()->position().x, 4, 1e-3f);
  EXPECT_NEAR(lower.getComponent<Rigidbody2D>()->position().x, 3, 1e-3f);
  EXPECT_NEAR(knee.anchorWorld().x, 3.5f, 1e-3f);
  EXPECT_NEAR(dist(knee.anchorWorld(), knee.connectedAnchorWorld()), 0, 1e-3f);
  // Bending the mirrored knee counter-clockwise is the unmirrored clockwise: past the limit, so
  // the two turn together. Clockwise it bends, reading as the unmirrored positive angle.
  auto relative = [&] { return lower.transform().rotation() - upper.transform().rotation(); };
  lower.getComponent<Rigidbody2D>()->setAngularVelocity(200);
  step(30);
  EXPECT_NEAR(relative(), 0, 1);
  EXPECT_GT(knee.jointAngle(), -1);
  // The upper part is stopped as well, because the first push left both turning together. The
  // lower part then has 0.2 s to bend away from it.
  lower.getComponent<Rigidbody2D>()->setAngularVelocity(-300);
  upper.getComponent<Rigidbody2D>()->setAngularVelocity(0);
  step(10);
  EXPECT_LT(relative(), -10);
  EXPECT_NEAR(knee.jointAngle(), -relative(), 0.1f);
  EXPECT_NEAR(dist(knee.anchorWorld(), knee.connectedAnchorWorld()), 0, 0.01f);
}

TEST_F(PhysicsTest, CopiesOfATreeKeepTheirJointsInside) {
  SceneObject& proto = engine.createObject("chain");
  SceneObject& link1 = engine.createObject("link1", &proto);
  SceneObject& link2 = engine.createObject("link2", &proto);
  link2.transform().setLocalPosition(glm::vec2(0, -1));
  link1.addComponent<Rigidbody2D>().bodyType = BodyType::Static;
  link1.addComponent<BoxCollider2D>();
  link2.addComponent<Rigidbody2D>();
  link2.addComponent<BoxCollider2D>();
  auto& h = link2.addComponent<HingeJoint2D>();
  h.connectedBody = link1.getComponent<Rigidbody2D>();
  h.anchor = {0, 0.5f};
  // Copied before any step has run, so the copy depends on the component fields and not on a
  // simulation already under way.
  SceneObject& copy = engine.instantiate(proto, {10, 0}, 0);
  auto* ch = copy.find("link2")->getComponent<HingeJoint2D>();
  ASSERT_NE(ch, nullptr);
  // The reference must have moved to the copy's own link1. If it still named the original's, the
  // copied link would be tied to a body 10 m away.
  EXPECT_EQ(ch->connectedBody.get(), copy.find("link1")->getComponent<Rigidbody2D>());
  step(30);
  EXPECT_TRUE(ch->isActive());
  EXPECT_NEAR(copy.find("link2")->transform().position2().y, -1, 0.02f);
  EXPECT_NEAR(copy.find("link2")->transform().position2().x, 10, 0.02f);
}

TEST(PhysicsClasses, AreRegisteredWithTheirFields) {
  // Both registry tests call this so that each can run alone. When they run in one process the
  // second call must do no harm.
  registerPhysicsClasses();
  for (const char* name : {"Rigidbody2D", "BoxCollider2D", "CircleCollider2D", "CapsuleCollider2D", "PolygonCollider2D",
                           "EdgeCollider2D", "ChainCollider2D", "HingeJoint2D", "SpringJoint2D", "DistanceJoint2D",
                           "WheelJoint2D", "FixedJoint2D", "RelativeJoint2D", "TargetJoint2D", "AreaEffector2D"}) {
    const ClassInfo* info = ClassRegistry::global().find(name);
    // Stops the test here because the next line reads through the pointer.
    ASSERT_NE(info, nullptr) << name;
    EXPECT_TRUE(info->create) << name;
  }
  const ClassInfo* box = ClassRegistry::global().find("BoxCollider2D");
  EXPECT_NE(box->fields.find("size"), nullptr);
  EXPECT_NE(box->fields.find("isTrigger"), nullptr);  // inherited from Collider
  EXPECT_NE(ClassRegistry::global().find("HingeJoint2D")->fields.find("connectedBody"), nullptr);
  EXPECT_NE(ClassRegistry::global().find("Rigidbody2D")->fields.find("constraints"), nullptr);
}

TEST(PhysicsClasses, FieldsLoadFromTemplateValues) {
  registerPhysicsClasses();
  const ClassInfo* info = ClassRegistry::global().find("Rigidbody2D");
  auto comp = info->create();
  LoadContext ctx;
  // The 5 is 4 + 1, two flags in one number. The checks below expect them to be position X and
  // rotation, with position Y left free.
  json values = json::parse(R"({"bodyType": 1, "mass": 3.5, "constraints": 5, "gravityScale": 0})");
  // Each key is looked up and used without a check, so every key in the JSON above must be a
  // registered field.
  for (auto& [key, value] : values.items()) info->fields.find(key)->load(*comp, value, ctx);
  auto& rb = static_cast<Rigidbody2D&>(*comp);
  EXPECT_EQ(rb.bodyType, BodyType::Kinematic);
  EXPECT_EQ(rb.mass, 3.5f);
  EXPECT_TRUE(rb.isFrozen(RigidbodyConstraints::FreezePositionX));
  EXPECT_TRUE(rb.isFrozen(RigidbodyConstraints::FreezeRotation));
  EXPECT_FALSE(rb.isFrozen(RigidbodyConstraints::FreezePositionY));
  const ClassInfo* poly = ClassRegistry::global().find("PolygonCollider2D");
  auto p = poly->create();
  poly->fields.find("points")->load(*p, json::parse("[[0,0],[2,0],[0,2]]"), ctx);
  EXPECT_EQ(static_cast<PolygonCollider2D&>(*p).points.size(), 3u);
  // A string in a number field must be refused with an exception, not turned into some default
  // mass.
  EXPECT_THROW(info->fields.find("mass")->load(*comp, json("heavy"), ctx), FieldError);
}

}  // namespace
}  // namespace bb
