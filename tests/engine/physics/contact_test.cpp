/*
 * Drops boxes, balls and composite shapes in the engine's world and checks which contact and
 * trigger moments reach listening components, and with what data. A MomentLog is added to one or
 * both sides, the world is stepped, and the recorded entries are counted or opened. The impulse
 * test steps a plain Box2D world in parallel as the reference. A second group of components
 * overrides single moments, which ties the class mask to the step statistics and to what is
 * delivered. The remaining tests change bodies, colliders or listeners while contacts are live,
 * some from inside a handler.
 */
#include <box2d/box2d.h>

#include <fmt/format.h>
#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "tests/engine/physics/physics_test_support.h"

namespace bb {
namespace {

using test::MomentLog;
using test::PhysicsTest;

TEST_F(PhysicsTest, ContactBeginsStaysAndEndsOnBothSides) {
  SceneObject& fl = floor(0);
  SceneObject& b = box("box", {0, 3});
  auto& floorLog = fl.addComponent<MomentLog>();
  auto& boxLog = b.addComponent<MomentLog>();
  // The 2.5 m drop takes about 0.71 s, or 36 steps of 0.02 s, so some twenty steps remain for
  // stays to gather after the landing.
  for (int i = 0; i < 60; ++i) step();
  // This one has to be an ASSERT because the entry returned by first("enter") is dereferenced
  // below.
  ASSERT_EQ(boxLog.count("enter"), 1);
  EXPECT_EQ(floorLog.count("enter"), 1);
  EXPECT_GT(boxLog.count("stay"), 5);
  EXPECT_EQ(boxLog.count("stay"), floorLog.count("stay"));
  EXPECT_EQ(boxLog.entries.front().what, "enter");

  // A collision is told from the listener's side: collider, rigidbody and object belong to what
  // was hit, while the names with "other" in them are the listener's own parts.
  const Collision& hit = boxLog.first("enter")->collision;
  EXPECT_EQ(hit.collider, fl.getComponent<Collider>());
  EXPECT_EQ(hit.otherCollider, b.getComponent<Collider>());
  EXPECT_EQ(hit.rigidbody, nullptr);  // the floor has no body of its own
  EXPECT_EQ(hit.otherRigidbody, b.getComponent<Rigidbody2D>());
  EXPECT_EQ(hit.object, &fl);
  // A flat face resting on a flat floor touches at its two lower corners, hence two points.
  ASSERT_EQ(hit.contactCount(), 2u);
  for (const ContactPoint2D& p : hit.contacts) {
    EXPECT_NEAR(p.normal.y, 1, 1e-5f);  // from the floor toward the box
    EXPECT_NEAR(p.point.y, 0, 0.02f);
    EXPECT_GT(p.normalImpulse, 0);
    EXPECT_EQ(p.collider, fl.getComponent<Collider>());
    EXPECT_EQ(p.otherCollider, b.getComponent<Collider>());
  }
  // Falling about 2.5 m: the floor moves up relative to the box at about 7 m/s at impact.
  EXPECT_GT(hit.relativeVelocity.y, 6.5f);
  // The floor gets the same contact mirrored: the object is now the box, and both the normal and
  // the relative velocity change sign.
  const Collision& seen = floorLog.first("enter")->collision;
  EXPECT_EQ(seen.object, &b);
  EXPECT_NEAR(seen.contacts[0].normal.y, -1, 1e-5f);
  EXPECT_NEAR(seen.relativeVelocity.y, -hit.relativeVelocity.y, 1e-5f);

  // Asleep: no more stays.
  step(100);
  // Unless the body really sleeps here, the unchanged stay count below would prove nothing.
  ASSERT_TRUE(b.getComponent<Rigidbody2D>()->isSleeping());
  int stays = boxLog.count("stay");
  step(10);
  EXPECT_EQ(boxLog.count("stay"), stays);

  // Moving the box away by position ends the contact without any bounce, so one step is enough for
  // both sides to hear the exit.
  b.getComponent<Rigidbody2D>()->setPosition({0, 5});
  step();
  EXPECT_EQ(boxLog.count("exit"), 1);
  EXPECT_EQ(floorLog.count("exit"), 1);
  EXPECT_EQ(boxLog.entries.back().what, "exit");
  EXPECT_TRUE(boxLog.entries.back().collision.contacts.empty());
}

// The engine's contact impulses against a bare Box2D world built the same way and stepped alike.
class ImpulseRecorder : public b2ContactListener {
 public:
  void BeginContact(b2Contact*) override { ++begins; }
  // Only the first imp->count entries of the fixed arrays are valid. Each call replaces the
  // earlier values, so after a Step the recorder holds the last solved contact, which is enough
  // with a single pair in the world.
  void PostSolve(b2Contact* c, const b2ContactImpulse* imp) override {
    last.assign(imp->normalImpulses, imp->normalImpulses + imp->count);
    lastTangent.assign(imp->tangentImpulses, imp->tangentImpulses + imp->count);
    b2WorldManifold wm;
    // The manifold is stored in body-local coordinates; this turns it into world points that can
    // be compared with the engine's.
    c->GetWorldManifold(&wm);
    points.assign(wm.points, wm.points + imp->count);
  }
  int begins = 0;
  std::vector<float> last, lastTangent;
  std::vector<b2Vec2> points;
};

TEST_F(PhysicsTest, ContactImpulsesAgreeWithWhatBox2DReportsForTheSameStep) {
  floor(0);
  SceneObject& b = box("box", {0.3f, 2});
  // The tilt and the sideways speed make the box land on a corner and tumble, so the two worlds
  // must agree on uneven impulses and not just on a flat landing.
  b.transform().setRotation(10);
  b.getComponent<Rigidbody2D>()->setVelocity({1, -2});
  auto& log = b.addComponent<MomentLog>();

  b2World bare(b2Vec2(0, -9.81f));
  ImpulseRecorder rec;
  bare.SetContactListener(&rec);
  b2BodyDef gd;
  bare.CreateBody(&gd);  // the engine's world keeps an empty ground body first
  b2BodyDef fd;
  // With a half height of 0.5 the centre at -0.5 puts the floor's top at y = 0.
  fd.position.Set(0, -0.5f);
  b2Body* fl = bare.CreateBody(&fd);
  // Shapes from the same corner points as the engine's, so Box2D orders them the same way.
  auto boxShape = [](float hx, float hy) {
    b2Vec2 pts[4] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    b2PolygonShape s;
    s.Set(pts, 4);
    return s;
  };
  b2PolygonShape floorShape = boxShape(20, 0.5f);
  b2FixtureDef ff;
  ff.shape = &floorShape;
  // Friction here and on the cube, its density and its angular damping must equal what the engine
  // gives its own bodies, or the two simulations drift apart within a few steps.
  ff.friction = 0.4f;
  fl->CreateFixture(&ff);
  b2BodyDef bd;
  bd.type = b2_dynamicBody;
  bd.position.Set(0.3f, 2);
  // Box2D takes radians, while the engine's setRotation(10) above takes degrees.
  bd.angle = 10 * b2_pi / 180;
  bd.angularDamping = 0.05f;
  b2Body* body = bare.CreateBody(&bd);
  b2PolygonShape cube = boxShape(0.5f, 0.5f);
  b2FixtureDef bf;
  bf.shape = &cube;
  bf.density = 1;
  bf.friction = 0.4f;
  body->CreateFixture(&bf);
  body->SetLinearVelocity({1, -2});

  // The two sides may list the points of a manifold in different order, so both are sorted by x
  // before being matched. Pairs compare by their first member, and the impulse travels along with
  // its point.
  auto sortedByX = [](std::vector<std::pair<float, float>> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  int compared = 0;
  for (int i = 0; i < 80; ++i) {
    std::size_t before = log.entries.size();
    // Without clearing, a step in which the solver reports nothing would be compared with impulses
    // of an earlier one.
    rec.last.clear();
    step();
    bare.Step(0.02f, 8, 3);
    // Position is checked first and stops the test, since impulses of worlds that have already
    // parted say nothing.
    ASSERT_NEAR(b.transform().position2().x, body->GetPosition().x, 1e-5f) << "step " << i;
    ASSERT_NEAR(b.transform().position2().y, body->GetPosition().y, 1e-5f) << "step " << i;
    // No new entry means that the box was not touching, or was asleep, in this step.
    if (log.entries.size() == before) continue;
    const Collision& c = log.entries.back().collision;
    // Equal sizes also keep the indexing of rec.points and rec.last below in range.
    ASSERT_EQ(c.contacts.size(), rec.last.size()) << "step " << i;
    std::vector<std::pair<float, float>> ours, theirs;
    for (std::size_t k = 0; k < c.contacts.size(); ++k) {
      ours.push_back({c.contacts[k].point.x, c.contacts[k].normalImpulse});
      theirs.push_back({rec.points[k].x, rec.last[k]});
    }
    ours = sortedByX(ours);
    theirs = sortedByX(theirs);
    for (std::size_t k = 0; k < ours.size(); ++k) {
      EXPECT_NEAR(ours[k].first, theirs[k].first, 1e-5f);
      // The tolerance is absolute up to an impulse of 1 and relative above it: an impulse of 5 may
      // differ by 5e-5.
      EXPECT_NEAR(ours[k].second, theirs[k].second, 1e-5f * std::max(1.0f, theirs[k].second)) << "step " << i;
    }
    ++compared;
  }
  EXPECT_EQ(rec.begins, 1);
  EXPECT_EQ(log.count("enter"), 1);
  // Guards against a run in which nearly every step was skipped and the loop passed without
  // comparing anything.
  EXPECT_GT(compared, 10);
}

TEST_F(PhysicsTest, TriggersEnterStayAndExitInOrder) {
  SceneObject& zone = engine.createObject("zone");
  zone.transform().setPosition(glm::vec2(0, 0));
  auto& trigger = zone.addComponent<BoxCollider2D>();
  trigger.size = {4, 1};
  trigger.isTrigger = true;
  trigger.rebuild();
  auto& zoneLog = zone.addComponent<MomentLog>();
  SceneObject& b = ball("ball", {0, 3}, 0.25f);
  auto& ballLog = b.addComponent<MomentLog>();
  // Nothing stops the ball: in 80 steps, 1.6 s, it falls about 12.5 m, from y = 3 to far below the
  // zone's lower edge at -0.5.
  step(80);
  auto kinds = ballLog.kinds();
  ASSERT_FALSE(kinds.empty());
  EXPECT_EQ(kinds.front(), "tenter");
  EXPECT_EQ(kinds.back(), "texit");
  EXPECT_EQ(ballLog.count("tenter"), 1);
  EXPECT_EQ(ballLog.count("texit"), 1);
  EXPECT_GE(ballLog.count("tstay"), 2);
  // Checks everything between the first and the last moment. Writing i + 1 < size avoids
  // subtracting from an unsigned size.
  for (std::size_t i = 1; i + 1 < kinds.size(); ++i) EXPECT_EQ(kinds[i], "tstay");
  EXPECT_EQ(zoneLog.kinds(), kinds);
  EXPECT_EQ(zoneLog.entries.front().other, "ball");
  EXPECT_EQ(ballLog.entries.front().other, "zone");
  EXPECT_EQ(ballLog.count("enter"), 0);
}

TEST_F(PhysicsTest, AListenerAddedLaterHearsTheContactsGoingOn) {
  floor(0);
  SceneObject& b = box("box", {0, 0.5f});
  // A sleeping box would send no stays, and the exact count below needs one per step.
  b.getComponent<Rigidbody2D>()->canSleep = false;
  step(5);  // touching, with nobody listening
  auto& log = b.addComponent<MomentLog>();
  step(3);
  // The contact began before the log existed, so it hears only stays, one for each of the three
  // steps.
  EXPECT_EQ(log.count("stay"), 3);
  // A listener on a child collider's body object hears that collider's contacts too.
  SceneObject& foot = engine.createObject("foot", &b);
  // The circle's lowest point is at -0.45 - 0.1 = -0.55, which is 0.05 below the box's own bottom
  // at -0.5, so the foot meets the floor first.
  foot.transform().setLocalPosition(glm::vec2(0, -0.45f));
  foot.addComponent<CircleCollider2D>().radius = 0.1f;
  foot.getComponent<CircleCollider2D>()->rebuild();
  // Lifted to 0.65, the foot hangs 0.1 above the floor and has to land again, this time with the
  // log listening.
  b.getComponent<Rigidbody2D>()->setPosition({0, 0.65f});
  step(40);
  bool heardFoot = false;
  for (auto& e : log.entries) heardFoot |= e.collision.otherCollider == foot.getComponent<Collider>();
  EXPECT_TRUE(heardFoot);
}

// Components that each hear one moment (and one that hears none), counting what they are told.
class HearsEnter : public Component {
  BB_COMPONENT(HearsEnter)
 public:
  int heard = 0;
  void onCollisionEnter(const Collision&) override { ++heard; }
};
class HearsStay : public Component {
  BB_COMPONENT(HearsStay)
 public:
  int heard = 0;
  std::vector<const Collider*> own;  // the colliders of ours each stay was about
  void onCollisionStay(const Collision& c) override {
    ++heard;
    own.push_back(c.otherCollider);
  }
};
class HearsExit : public Component {
  BB_COMPONENT(HearsExit)
 public:
  int heard = 0;
  void onCollisionExit(const Collision&) override { ++heard; }
};
class HearsNothing : public Component {
  BB_COMPONENT(HearsNothing)
 public:
  int heard = 0;  // never told anything: it only updates
  void update() override {}
};
// Hears through its base's override.
class HearsEnterToo : public HearsEnter {
  BB_COMPONENT(HearsEnterToo)
};
// Its override is out of the engine's sight: it counts as hearing.
class HearsExitPrivately : public Component {
  BB_COMPONENT(HearsExitPrivately)
  void onCollisionExit(const Collision&) override {}
};

// contactMoments is a bit mask with one bit per moment. The engine's own components tested here
// override none, so their mask is 0; 0x3f sets six bits, enter, stay and exit for both collisions
// and triggers.
TEST(ContactMoments, AClassHearsTheMomentsItOrABaseOverrides) {
  EXPECT_EQ(classInfoOf<Rigidbody2D>().contactMoments, 0);
  EXPECT_EQ(classInfoOf<BoxCollider2D>().contactMoments, 0);
  EXPECT_EQ(classInfoOf<HingeJoint2D>().contactMoments, 0);
  EXPECT_EQ(classInfoOf<HearsNothing>().contactMoments, 0);
  EXPECT_EQ(classInfoOf<HearsEnter>().contactMoments, ContactMoments::kCollisionEnter);
  EXPECT_EQ(classInfoOf<HearsEnterToo>().contactMoments, ContactMoments::kCollisionEnter);
  // Only the exit bit is compared, leaving the others open for a class whose override cannot be
  // inspected.
  EXPECT_EQ(classInfoOf<HearsExitPrivately>().contactMoments & ContactMoments::kCollisionExit,
            ContactMoments::kCollisionExit);
  EXPECT_EQ(classInfoOf<MomentLog>().contactMoments, 0x3f) << "every contact and trigger moment";
}

struct HeardCase {
  const char* name;
  // The returned pointer aims at a counter inside the component, so it is valid only while that
  // component lives.
  std::function<int*(SceneObject&)> add;  // puts the component on the box; its count
  bool enters, stays, exits;              // which moments are copied out and delivered
};
// GoogleTest finds this by its name and prints the case's name in place of its raw bytes.
void PrintTo(const HeardCase& c, std::ostream* os) { *os << c.name; }

class HeardMoments : public PhysicsTest, public ::testing::WithParamInterface<HeardCase> {};

// A box lands on the floor, rests, and is lifted off: each pair is copied out only in the moments
// a component on either side overrides.
TEST_P(HeardMoments, ArePairsCopiedOutAndDelivered) {
  floor(0);
  // The box starts 0.02 above the floor, so the contact begins inside the counted steps, after
  // about 0.06 s, and not before the listener is added.
  SceneObject& b = box("box", {0, 0.52f});
  b.getComponent<Rigidbody2D>()->canSleep = false;
  int* heard = GetParam().add(b);
  int enters = 0, stays = 0, exits = 0;
  // lastStepStats covers a single step, so it has to be added up after each one.
  auto count = [&] {
    enters += world.lastStepStats().collisionEnters;
    stays += world.lastStepStats().collisionStays;
    exits += world.lastStepStats().collisionExits;
  };
  for (int i = 0; i < 10; ++i) {
    step();
    count();
  }
  b.getComponent<Rigidbody2D>()->setPosition({0, 3});
  step();
  exits += world.lastStepStats().collisionExits;
  // Checked in both directions: a moment somebody hears must be copied out, and one that nobody
  // hears must not be.
  EXPECT_EQ(enters > 0, GetParam().enters);
  EXPECT_EQ(stays > 0, GetParam().stays);
  EXPECT_EQ(exits > 0, GetParam().exits);
  EXPECT_EQ(*heard > 0, GetParam().enters || GetParam().stays || GetParam().exits);
}

template <class T>
std::function<int*(SceneObject&)> adds() {
  return [](SceneObject& o) { return &o.addComponent<T>().heard; };
}

// The last argument turns each name into part of the test's name, which allows only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(OneComponent, HeardMoments,
                         ::testing::Values(HeardCase{"nothing", adds<HearsNothing>(), false, false, false},
                                           HeardCase{"enter", adds<HearsEnter>(), true, false, false},
                                           HeardCase{"enter_by_its_base", adds<HearsEnterToo>(), true, false, false},
                                           HeardCase{"stay", adds<HearsStay>(), false, true, false},
                                           HeardCase{"exit", adds<HearsExit>(), false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, AComponentThatGoesStopsItsMomentsAndOneAddedToAChildsBodyObjectStartsThem) {
  floor(0);
  SceneObject& b = box("box", {0, 0.5f});
  b.getComponent<Rigidbody2D>()->canSleep = false;
  auto& stay = b.addComponent<HearsStay>();
  step(3);
  EXPECT_GT(world.lastStepStats().collisionStays, 0);
  engine.destroy(stay);
  step(2);
  EXPECT_EQ(world.lastStepStats().collisionStays, 0) << "nobody left to hear the stays";
  // The body's object hears the contacts of a collider on its child, from the moment it can.
  SceneObject& foot = engine.createObject("foot", &b);
  foot.transform().setLocalPosition(glm::vec2(0, -0.45f));
  foot.addComponent<CircleCollider2D>().radius = 0.1f;
  step(2);
  auto& again = b.addComponent<HearsStay>();
  step(2);
  // In a stay, otherCollider is the listener's side, so finding the foot there shows that a
  // child's collider reports to the body's object.
  EXPECT_NE(std::find(again.own.begin(), again.own.end(), foot.getComponent<Collider>()), again.own.end());
}

// Changing a collider's size means new Box2D shapes, whose contacts begin afresh; listeners must
// not see that as an exit followed by an enter.
TEST_F(PhysicsTest, ResizingWhileTouchingDoesNotPartThePair) {
  SceneObject& fl = floor(0);
  SceneObject& b = box("crate", {0, 0.5f});
  auto& log = b.addComponent<MomentLog>();
  auto& floorLog = fl.addComponent<MomentLog>();
  SceneObject& zone = engine.createObject("zone");
  auto& z = zone.addComponent<CircleCollider2D>();
  z.radius = 3;
  z.isTrigger = true;
  z.rebuild();
  step(10);
  ASSERT_EQ(log.count("enter"), 1);
  ASSERT_EQ(log.count("tenter"), 1);
  // The size editor: a little bigger every frame, the crate growing from its bottom up.
  for (int i = 1; i <= 10; ++i) {
    float s = 1 + 0.05f * static_cast<float>(i);
    b.transform().setLocalScale(glm::vec3(s, s, 1));
    // Half the scale as height keeps the bottom on the floor: at i = 10 the scale is 1.5, the
    // centre is at 0.75 and the bottom at 0.
    b.transform().setPosition(glm::vec2(b.transform().position2().x, 0.5f * s));
    zone.transform().setLocalScale(glm::vec3(s, s, 1));
    step();
  }
  EXPECT_EQ(log.count("enter"), 1);
  EXPECT_EQ(log.count("exit"), 0);
  EXPECT_EQ(log.count("tenter"), 1);
  EXPECT_EQ(log.count("texit"), 0);
  EXPECT_EQ(floorLog.count("exit"), 0);
  // Shrunk to nothing it no longer touches: then it does part.
  b.transform().setLocalScale(glm::vec3(0, 0, 1));
  step(2);
  EXPECT_EQ(log.count("exit"), 1);
  EXPECT_EQ(floorLog.count("exit"), 1);
  EXPECT_EQ(log.count("texit"), 1);
}

TEST_F(PhysicsTest, TwoTriggersDoNotReportEachOther) {
  // Without gravity the two unit boxes, half a unit apart, stay overlapped for all the steps.
  world.setGravity({0, 0});
  SceneObject& a = box("a", {0, 0});
  SceneObject& b = box("b", {0.5f, 0});
  a.getComponent<Collider>()->isTrigger = true;
  b.getComponent<Collider>()->isTrigger = true;
  auto& log = a.addComponent<MomentLog>();
  step(5);
  EXPECT_TRUE(log.entries.empty());
}

TEST_F(PhysicsTest, APairOfManyPiecesEntersAndExitsOnce) {
  SceneObject& fl = floor(0);
  // An arch: two feet, each its own convex piece, touching the floor together.
  SceneObject& arch = engine.createObject("arch");
  arch.transform().setPosition(glm::vec2(0, 1));
  arch.addComponent<Rigidbody2D>().setUseAutoMass(true);
  auto& p = arch.addComponent<PolygonCollider2D>();
  p.points = {{-1.5f, 0}, {-0.5f, 0}, {-0.5f, 1}, {0.5f, 1}, {0.5f, 0}, {1.5f, 0}, {1.5f, 2}, {-1.5f, 2}};
  p.rebuild();
  // With a single fixture the test would pass without showing that contacts of several pieces are
  // merged into one pair.
  ASSERT_GT(p.fixtures().size(), 1u);
  auto& log = arch.addComponent<MomentLog>();
  auto& floorLog = fl.addComponent<MomentLog>();
  step(80);
  EXPECT_EQ(log.count("enter"), 1);
  EXPECT_EQ(floorLog.count("enter"), 1);
  EXPECT_EQ(log.count("exit"), 0);
  // Resting on both feet: a stay carries the points of both.
  const MomentLog::Entry* stay = nullptr;
  // Keeps the last stay, when the arch has settled. The pointer aims into the log, so it is used
  // before the next step adds entries.
  for (auto& e : log.entries)
    if (e.what == "stay") stay = &e;
  ASSERT_NE(stay, nullptr);
  EXPECT_EQ(stay->collision.contactCount(), 4u);
  // Both start beyond the arch's reach of 1.5 to either side, so the first point replaces them.
  float lo = 10, hi = -10;
  for (auto& cp : stay->collision.contacts) {
    lo = std::min(lo, cp.point.x);
    hi = std::max(hi, cp.point.x);
    EXPECT_NEAR(cp.normal.y, 1, 1e-4f);
  }
  EXPECT_LT(lo, -1.4f);
  EXPECT_GT(hi, 1.4f);
  arch.getComponent<Rigidbody2D>()->setPosition({0, 6});
  step();
  EXPECT_EQ(log.count("exit"), 1);
  EXPECT_EQ(floorLog.count("exit"), 1);
}

TEST_F(PhysicsTest, SlidingAlongAnEdgeLineIsOneContact) {
  SceneObject& ground = engine.createObject("ground");
  auto& e = ground.addComponent<EdgeCollider2D>();
  e.points = {{-10, 0}, {-5, 0}, {0, 0}, {5, 0}, {10, 0}};
  e.rebuild();
  SceneObject& b = box("sled", {-7, 0.5f});
  b.getComponent<Collider>()->friction = 0;
  auto& log = b.addComponent<MomentLog>();
  step(5);
  // At 8 m/s without friction, 100 steps carry the sled about 16 m, from -7 to 9. It crosses the
  // joints at -5, 0 and 5 and is still on the line at the end.
  b.getComponent<Rigidbody2D>()->setVelocity({8, 0});
  step(100);
  EXPECT_GT(b.transform().position2().x, 6);
  EXPECT_EQ(log.count("enter"), 1);
  EXPECT_EQ(log.count("exit"), 0);
}

TEST_F(PhysicsTest, RemovingABodyEndsItsContactsAtOnceOnTheOtherSide) {
  SceneObject& fl = floor(0);
  SceneObject& b = box("box", {0, 0.5f});
  auto& floorLog = fl.addComponent<MomentLog>();
  step(5);
  ASSERT_EQ(floorLog.count("enter"), 1);
  b.setActive(false);  // outside a frame: the floor hears it now
  EXPECT_EQ(floorLog.count("exit"), 1);
  EXPECT_EQ(floorLog.entries.back().other, "box");
  // The same object coming back counts as a new contact, so the floor hears a second enter.
  b.setActive(true);
  step(3);
  EXPECT_EQ(floorLog.count("enter"), 2);
  engine.destroy(b);
  step();
  EXPECT_EQ(floorLog.count("exit"), 2);
}

TEST_F(PhysicsTest, HandlersMayDestroyAndCreateBodiesAndJoints) {
  floor(0);
  // Each box does something drastic the moment it lands.
  std::vector<SceneObject*> boxes;
  // All six start at the same height and land together, so their handlers interfere with one
  // another's pending deliveries.
  for (int i = 0; i < 6; ++i) boxes.push_back(&box("box" + std::to_string(i), {static_cast<float>(i) * 2.0f, 1.0f}));
  int spawned = 0;
  for (int i = 0; i < 6; ++i) {
    SceneObject* self = boxes[static_cast<std::size_t>(i)];
    auto& log = self->addComponent<MomentLog>();
    // self and i are captured by value because they change with each turn of the loop; spawned is
    // taken by reference and outlives the steps.
    log.onMoment = [this, self, i, &spawned](const std::string& what, const Collision* c) {
      if (what != "enter") return;
      switch (i) {
        case 0:
          engine.destroy(*self);
          break;
        case 1:
          self->setActive(false);  // removes the body right now, inside the delivery
          break;
        case 2:
          self->getComponent<Rigidbody2D>()->setEnabled(false);
          break;
        case 3: {
          SceneObject& n = box("spawned", {-5, 2});
          (void)n;
          ++spawned;
          break;
        }
        case 4: {
          // Stick to what it hit.
          auto& j = self->addComponent<FixedJoint2D>();
          (void)j;
          (void)c;
          break;
        }
        case 5:
          engine.destroy(*c->object);  // the floor itself
          break;
      }
    };
  }
  step(60);
  EXPECT_EQ(spawned, 1);
  // box0 is destroyed, so its stored pointer must not be touched and it is looked up by name.
  // boxes[1] was only deactivated and can still be read.
  EXPECT_EQ(engine.find("box0"), nullptr);
  EXPECT_FALSE(boxes[1]->activeSelf());
  EXPECT_EQ(engine.find("floor"), nullptr);
  // The floor saw every box leave (or went itself) without anything dangling.
  step(30);
}

TEST_F(PhysicsTest, DestroyingTheOtherBodyInsideAStayIsSafe) {
  SceneObject& fl = floor(0);
  std::vector<SceneObject*> boxes;
  for (int i = 0; i < 5; ++i) boxes.push_back(&box(fmt::format("b{}", i), {static_cast<float>(i) * 1.5f, 0.5f}));
  auto& log = fl.addComponent<MomentLog>();
  log.onMoment = [](const std::string& what, const Collision* c) {
    // Deactivating a box ends its contact and so leads to an exit for this same log; testing for
    // "stay" first lets that one pass without acting.
    if (what == "stay" && c->object->activeSelf()) c->object->setActive(false);
  };
  step(10);
  for (SceneObject* b : boxes) EXPECT_FALSE(b->activeSelf());
  // Five boxes give five exits: none is lost or doubled although each contact is cut off during
  // its own delivery.
  EXPECT_EQ(log.count("exit"), 5);
}

}  // namespace
}  // namespace bb
