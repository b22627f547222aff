/*
 * Checks how collider components become Box2D fixtures: their size, mass, owning body, response to
 * changes and behaviour in contact. Tests fill in a collider's fields and then call rebuild() or
 * step the world, either of which turns the fields into new fixtures. They look at the result
 * through bounds, point queries, the body's mass or the motion of objects that hit it. The last
 * two tests call decomposePolygon directly, the splitter that turns an outline into convex pieces,
 * and need no world.
 */
#include <box2d/box2d.h>

#include <cmath>
#include <limits>

#include "engine/physics/polygon_decomposition.h"
#include "tests/engine/physics/physics_test_support.h"

namespace bb {
namespace {

using test::MomentLog;
using test::PhysicsTest;

// With density 1 a shape's mass equals its area, so ComputeMass does the measuring. Circles, edges
// and chains are skipped, which makes the sum meaningful only for colliders built purely from
// polygons.
float fixtureArea(const Collider& c) {
  float area = 0;
  for (b2Fixture* f : c.fixtures()) {
    if (f->GetShape()->GetType() != b2Shape::e_polygon) continue;
    b2MassData md;
    f->GetShape()->ComputeMass(&md, 1);
    area += md.mass;
  }
  return area;
}

void expectBounds(const Bounds& b, glm::vec2 min, glm::vec2 max, float tol = 1e-4f) {
  EXPECT_NEAR(b.min.x, min.x, tol);
  EXPECT_NEAR(b.min.y, min.y, tol);
  EXPECT_NEAR(b.max.x, max.x, tol);
  EXPECT_NEAR(b.max.y, max.y, tol);
}

TEST_F(PhysicsTest, ShapesHaveTheirSizeAndMass) {
  SceneObject& b = box("box", {0, 0}, {2, 1});
  // Box2D's own polygon AABB includes a skin of 0.01 by default. The tolerance of 1e-4 therefore
  // demands that bounds() report the plain shape without it.
  expectBounds(b.getComponent<Collider>()->bounds(), {-1, -0.5f}, {1, 0.5f});

  SceneObject& c = ball("ball", {5, 0}, 0.75f);
  expectBounds(c.getComponent<Collider>()->bounds(), {4.25f, -0.75f}, {5.75f, 0.75f});
  EXPECT_NEAR(c.getComponent<Rigidbody2D>()->currentMass(), b2_pi * 0.75f * 0.75f, 1e-4f);

  SceneObject& cap = engine.createObject("capsule");
  cap.transform().setPosition(glm::vec2(10, 0));
  auto& rb = cap.addComponent<Rigidbody2D>();
  rb.setUseAutoMass(true);
  auto& cc = cap.addComponent<CapsuleCollider2D>();
  cc.size = {1, 3};
  cc.rebuild();
  expectBounds(cc.bounds(), {9.5f, -1.5f}, {10.5f, 1.5f});
  // A 2 m box with two half discs of radius 0.5.
  EXPECT_NEAR(rb.currentMass(), 2 * 1 + b2_pi * 0.25f, 1e-3f);
  // The upper half disc is centred at (10, 1) with radius 0.5. This point is 0.45 away and inside;
  // the next is 0.64 away and outside, although it still lies within the bounding box.
  EXPECT_TRUE(cc.overlapPoint({10, 1.45f}));
  EXPECT_FALSE(cc.overlapPoint({10.45f, 1.45f}));  // outside the round end
  cc.direction = CapsuleDirection::Horizontal;
  cc.size = {3, 1};
  cc.rebuild();
  expectBounds(cc.bounds(), {8.5f, -0.5f}, {11.5f, 0.5f});

  SceneObject& rounded = box("rounded", {20, 0}, {1, 1});
  rounded.getComponent<BoxCollider2D>()->edgeRadius = 0.25f;
  rounded.getComponent<BoxCollider2D>()->rebuild();
  expectBounds(rounded.getComponent<Collider>()->bounds(), {19.25f, -0.75f}, {20.75f, 0.75f});
}

TEST_F(PhysicsTest, ChildCollidersBelongToTheAncestorsBody) {
  floor(0);
  SceneObject& body = box("body", {0, 3}, {1, 1});
  SceneObject& arm = engine.createObject("arm", &body);
  // The arm's centre lands at (1.5, 3). After the quarter turn it spans y from 2 to 4, while the
  // body's box reaches down only to 2.5, so the arm is the part that meets the floor first.
  arm.transform().setLocalPosition(glm::vec2(1.5f, 0));
  arm.transform().setLocalRotation(90);
  auto& armBox = arm.addComponent<BoxCollider2D>();
  armBox.size = {2, 0.5f};  // turned: 0.5 wide, 2 tall
  armBox.rebuild();
  auto& bodyLog = body.addComponent<MomentLog>();
  auto& armLog = arm.addComponent<MomentLog>();
  auto* rb = body.getComponent<Rigidbody2D>();

  EXPECT_EQ(armBox.attachedRigidbody(), rb);
  EXPECT_EQ(rb->attachedColliders().size(), 2u);
  EXPECT_EQ(armBox.fixtures().front()->GetBody(), rb->b2());
  EXPECT_NEAR(rb->currentMass(), 1 + 1, 1e-4f);
  expectBounds(armBox.bounds(), {1.25f, 2}, {1.75f, 4});

  // The loop ends on the first contact and gives up after 200 steps. The ASSERT then guards the
  // lines below, which dereference the first logged entry.
  for (int i = 0; i < 200 && armLog.count("enter") == 0; ++i) step();
  // The arm's lower end touched first: its object hears it, and so does the body's object.
  ASSERT_EQ(armLog.count("enter"), 1);
  // In these records otherCollider and otherRigidbody belong to the listener's own side of the
  // contact, while the log's other field names the object that was hit.
  EXPECT_EQ(armLog.first("enter")->collision.otherCollider, &armBox);
  EXPECT_EQ(armLog.first("enter")->other, "floor");
  EXPECT_GE(bodyLog.count("enter"), 1);
  EXPECT_EQ(bodyLog.first("enter")->collision.otherRigidbody, rb);
}

TEST_F(PhysicsTest, MovingAChildColliderRebuildsItOnItsBody) {
  world.setGravity({0, 0});
  SceneObject& body = box("body", {0, 0});
  SceneObject& part = engine.createObject("part", &body);
  part.addComponent<CircleCollider2D>().radius = 0.25f;
  part.getComponent<CircleCollider2D>()->rebuild();
  part.transform().setLocalPosition(glm::vec2(3, 0));
  step();
  auto* c = part.getComponent<CircleCollider2D>();
  EXPECT_TRUE(c->overlapPoint({3, 0}));
  // The question goes to the circle itself and not to the world, because the body's own box still
  // covers the origin.
  EXPECT_FALSE(c->overlapPoint({0, 0}));
  EXPECT_EQ(c->attachedRigidbody(), body.getComponent<Rigidbody2D>());
  // Again once the body has settled into steps that find nothing of its own changed.
  step(5);
  part.transform().setLocalPosition(glm::vec2(-2, 1));
  step();
  EXPECT_TRUE(c->overlapPoint({-2, 1}));
  EXPECT_FALSE(c->overlapPoint({3, 0}));
}

TEST_F(PhysicsTest, ConcavePolygonIsSplitIntoPiecesOfTheSameArea) {
  SceneObject& o = engine.createObject("poly");
  auto& rb = o.addComponent<Rigidbody2D>();
  rb.setUseAutoMass(true);
  auto& p = o.addComponent<PolygonCollider2D>();
  // A "U": concave, 10 vertices, area 3*3 - 1*2 = 7.
  p.points = {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1.5f, 1}, {1, 1}, {1, 3}, {0, 3}, {0, 1.5f}};
  // The points (1.5, 1) and (0, 1.5) lie in the middle of straight edges, so the splitter also has
  // to cope with corners that do not turn. At density 1 the mass must equal the area of 7.
  p.rebuild();
  EXPECT_GT(p.fixtures().size(), 1u);
  EXPECT_NEAR(fixtureArea(p), 7, 1e-3f);
  EXPECT_NEAR(rb.currentMass(), 7, 1e-3f);
  for (b2Fixture* f : p.fixtures())
    EXPECT_LE(static_cast<const b2PolygonShape*>(f->GetShape())->m_count, b2_maxPolygonVertices);
  EXPECT_TRUE(p.overlapPoint({0.5f, 2.5f}));
  EXPECT_FALSE(p.overlapPoint({1.5f, 2}));  // inside the notch
}

TEST_F(PhysicsTest, DegenerateShapesBuildNothingAndNeverCrash) {
  struct Case {
    const char* name;
    std::vector<glm::vec2> points;
  };
  float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<Case> cases = {
      {"empty", {}},
      {"two points", {{0, 0}, {1, 0}}},
      {"collinear", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {"repeated", {{1, 1}, {1, 1}, {1, 1}}},
      {"tiny", {{0, 0}, {1e-5f, 0}, {0, 1e-5f}}},
      {"not a number", {{0, 0}, {nan, 0}, {0, 1}}},
  };
  for (auto& c : cases) {
    SceneObject& o = engine.createObject(c.name);
    o.addComponent<Rigidbody2D>();
    auto& p = o.addComponent<PolygonCollider2D>();
    p.points = c.points;
    p.rebuild();
    EXPECT_TRUE(p.fixtures().empty()) << c.name;
    auto& e = o.addComponent<ChainCollider2D>();
    e.points = c.points;
    e.loop = true;
    e.oneSided = true;
    // Nothing is asserted for the chain, because an outline without area, such as two distinct
    // points, can still be a usable line. Getting through the rebuild with repeated or NaN points
    // is the whole check.
    e.rebuild();
  }
  SceneObject& flat = engine.createObject("flat box");
  flat.addComponent<BoxCollider2D>().size = {0, 2};
  flat.getComponent<BoxCollider2D>()->rebuild();
  EXPECT_TRUE(flat.getComponent<BoxCollider2D>()->fixtures().empty());
  SceneObject& zero = box("zero scale", {0, 0});
  // A zero scale collapses the box, so its fixtures go away, but the component keeps its size.
  // Restoring the scale is enough to bring the shape back at the next step.
  zero.transform().setLocalScale(glm::vec3(0, 0, 1));
  step(3);
  EXPECT_TRUE(zero.getComponent<Collider>()->fixtures().empty());
  zero.transform().setLocalScale(glm::vec3(1, 1, 1));
  step();
  EXPECT_FALSE(zero.getComponent<Collider>()->fixtures().empty());
}

TEST_F(PhysicsTest, ScaleChangesRebuildTheShapeMirroredWhenNegative) {
  world.setGravity({0, 0});
  SceneObject& o = engine.createObject("arrow");
  auto& rb = o.addComponent<Rigidbody2D>();
  rb.setUseAutoMass(true);
  auto& p = o.addComponent<PolygonCollider2D>();
  // An arrow pointing to +x with its tip at x = 2.
  p.points = {{0, -0.5f}, {1, -0.5f}, {1, -1}, {2, 0}, {1, 1}, {1, 0.5f}, {0, 0.5f}};
  p.rebuild();
  float area = fixtureArea(p);
  EXPECT_TRUE(p.overlapPoint({1.8f, 0}));

  // Mirroring one axis reverses the winding of the points, while Box2D polygons need
  // counter-clockwise order. The rebuilt pieces must still have the arrow's full area of 2 and now
  // point to -x.
  o.transform().setLocalScale(glm::vec3(-1, 1, 1));  // the flip
  step();
  EXPECT_FALSE(p.overlapPoint({1.8f, 0}));
  EXPECT_TRUE(p.overlapPoint({-1.8f, 0}));
  expectBounds(p.bounds(), {-2, -1}, {0, 1});
  EXPECT_NEAR(fixtureArea(p), area, 1e-4f);

  o.transform().setLocalScale(glm::vec3(-2, 2, 1));  // the size editor
  step();
  expectBounds(p.bounds(), {-4, -2}, {0, 2});
  EXPECT_NEAR(rb.currentMass(), 4 * area, 1e-3f);

  // A one-sided chain keeps its solid side when mirrored.
  SceneObject& g = engine.createObject("ground");
  g.transform().setPosition(glm::vec2(0, -10));
  auto& ch = g.addComponent<ChainCollider2D>();
  ch.points = {{5, 0}, {-5, 0}};  // right to left: solid from above
  ch.oneSided = true;
  ch.rebuild();
  // Mirroring swaps the chain's two ends, and its point order decides which side is solid. Unless
  // the rebuild makes up for that, the ball would drop through instead of resting at -10 + 0.5 =
  // -9.5.
  g.transform().setLocalScale(glm::vec3(-1, 1, 1));
  step();
  world.setGravity({0, -9.81f});
  SceneObject& b = ball("ball", {0.3f, -8});
  step(150);
  EXPECT_NEAR(b.transform().position2().y, -9.5f, 0.05f);
}

TEST_F(PhysicsTest, ScaledCircleTakesTheLargerAxis) {
  SceneObject& c = ball("ball", {0, 0}, 0.5f, BodyType::Static);
  c.transform().setLocalScale(glm::vec3(1, -3, 1));
  step();
  expectBounds(c.getComponent<Collider>()->bounds(), {-1.5f, -1.5f}, {1.5f, 1.5f});
}

TEST_F(PhysicsTest, ClosestPointAndOverlapPoint) {
  SceneObject& b = box("box", {0, 0}, {2, 2}, BodyType::Static);
  auto* c = b.getComponent<Collider>();
  glm::vec2 q = c->closestPoint({5, 0.5f});
  EXPECT_NEAR(q.x, 1, 1e-4f);
  EXPECT_NEAR(q.y, 0.5f, 1e-4f);
  EXPECT_EQ(c->closestPoint({0.2f, 0.3f}), glm::vec2(0.2f, 0.3f));
  EXPECT_TRUE(c->overlapPoint({0.9f, -0.9f}));
  EXPECT_FALSE(c->overlapPoint({1.1f, 0}));

  SceneObject& r = ball("ball", {10, 0}, 1, BodyType::Static);
  glm::vec2 p = r.getComponent<Collider>()->closestPoint({10, 5});
  EXPECT_NEAR(p.x, 10, 1e-4f);
  EXPECT_NEAR(p.y, 1, 1e-4f);
}

TEST_F(PhysicsTest, ColliderWithoutBodyIsStaticAndFollowsItsTransform) {
  SceneObject& wall = engine.createObject("wall");
  auto& c = wall.addComponent<BoxCollider2D>();
  EXPECT_EQ(c.attachedRigidbody(), nullptr);
  EXPECT_EQ(c.fixtures().front()->GetBody()->GetType(), b2_staticBody);
  wall.transform().setPosition(glm::vec2(8, 8));
  step();
  EXPECT_EQ(world.overlapPoint({8, 8}), &c);
  EXPECT_EQ(world.overlapPoint({0, 0}), nullptr);

  // A body added later takes the collider over.
  auto& rb = wall.addComponent<Rigidbody2D>();
  EXPECT_EQ(c.attachedRigidbody(), &rb);
  // Counted after the takeover, so an unchanged number ten steps later shows that stepping neither
  // adds nor drops a body.
  std::size_t bodies = world.bodyCount();
  step(10);
  EXPECT_LT(wall.transform().position2().y, 8);
  EXPECT_EQ(world.bodyCount(), bodies);
}

TEST_F(PhysicsTest, ReparentingAColliderUnderABodyJoinsThatBody) {
  SceneObject& sword = engine.createObject("sword");
  sword.transform().setPosition(glm::vec2(1, 0));
  auto& blade = sword.addComponent<BoxCollider2D>();
  EXPECT_EQ(blade.attachedRigidbody(), nullptr);
  SceneObject& hand = box("hand", {0, 0});
  // Joining a body by a change of parent is noticed at the next step, and so is leaving it. In
  // between, equal heights show that the blade moves rigidly with the hand, which falls about 0.26
  // in 11 steps.
  sword.transform().setParent(&hand.transform());
  step();
  EXPECT_EQ(blade.attachedRigidbody(), hand.getComponent<Rigidbody2D>());
  step(10);
  EXPECT_NEAR(sword.transform().position2().y, hand.transform().position2().y, 1e-4f);
  EXPECT_LT(sword.transform().position2().y, -0.1f);  // it falls with the hand
  sword.transform().setParent(nullptr);
  step();
  EXPECT_EQ(blade.attachedRigidbody(), nullptr);
}

TEST_F(PhysicsTest, EdgesStopFromBothSidesOneSidedChainsFromOne) {
  struct Case {
    const char* name;
    bool chain, oneSided;
    bool stopsFromBelow;
  };
  for (Case c : {Case{"edge", false, false, true}, Case{"two-sided chain", true, false, true},
                 Case{"one-sided chain", true, true, false}}) {
    // A separate engine for each case keeps the line and balls of one from meeting those of the
    // next.
    Engine e;
    PhysicsWorld& w = e.system<PhysicsWorld>();
    w.setGravity({0, 0});
    SceneObject& line = e.createObject("line");
    std::vector<glm::vec2> pts{{5, 0}, {0, 0}, {-5, 0}};  // right to left: one-sided is solid above
    if (c.chain) {
      auto& ch = line.addComponent<ChainCollider2D>();
      ch.points = pts;
      ch.oneSided = c.oneSided;
      ch.rebuild();
    } else {
      auto& ed = line.addComponent<EdgeCollider2D>();
      ed.points = pts;
      ed.rebuild();
    }
    SceneObject& from = e.createObject("below");
    from.transform().setPosition(glm::vec2(0.2f, -2));
    // Unhindered at 5 m/s for 1.2 s, a ball would travel 6 m, so being stopped and passing through
    // end far apart. The two balls start 2.2 m apart in x and do not get in each other's way.
    from.addComponent<Rigidbody2D>().setVelocity({0, 5});
    from.addComponent<CircleCollider2D>();
    SceneObject& above = e.createObject("above");
    above.transform().setPosition(glm::vec2(-2, 2));
    above.addComponent<Rigidbody2D>().setVelocity({0, -5});
    above.addComponent<CircleCollider2D>();
    for (int i = 0; i < 60; ++i) e.runFrame(0.02f);
    EXPECT_GT(above.transform().position2().y, 0.4f) << c.name;
    if (c.stopsFromBelow) {
      EXPECT_LT(from.transform().position2().y, -0.4f) << c.name;
    } else {
      EXPECT_GT(from.transform().position2().y, 0.5f) << c.name;
    }
  }
}

TEST_F(PhysicsTest, BouncinessAndFrictionAct) {
  floor(0);
  SceneObject& bouncy = ball("bouncy", {0, 3});
  bouncy.getComponent<Collider>()->bounciness = 1;
  SceneObject& dull = ball("dull", {3, 3});
  dull.getComponent<Collider>()->bounciness = 0;
  float bouncyPeak = 0;
  bool landed = false;
  for (int i = 0; i < 120; ++i) {
    step();
    float y = bouncy.transform().position2().y;
    // The peak is recorded only after the ball has come down to the floor; otherwise the starting
    // height of 3 would satisfy the check without a bounce.
    if (y < 0.6f) landed = true;
    if (landed) bouncyPeak = std::max(bouncyPeak, y);
  }
  EXPECT_GT(bouncyPeak, 2.5f);
  EXPECT_LT(dull.transform().position2().y, 0.55f);

  // Sliding boxes: the one with no friction keeps going.
  SceneObject& ice = box("ice", {-10, 0.5f});
  SceneObject& rough = box("rough", {-5, 0.5f});
  ice.getComponent<Collider>()->friction = 0;  // friction mixes as the geometric mean: none
  rough.getComponent<Collider>()->friction = 1;
  step();
  ice.getComponent<Rigidbody2D>()->setVelocity({3, 0});
  rough.getComponent<Rigidbody2D>()->setVelocity({3, 0});
  // Stopping from 3 m/s within these 0.6 s takes a deceleration of at least 5 m/s^2, so the mixed
  // friction must exceed about 0.51. With rough at 1, the floor's own value must stay above 0.26.
  // The ice box slides only 1.8 m and does not reach the rough one.
  step(30);
  EXPECT_NEAR(ice.getComponent<Rigidbody2D>()->velocity().x, 3, 0.05f);
  EXPECT_NEAR(rough.getComponent<Rigidbody2D>()->velocity().x, 0, 1e-3f);
}

TEST_F(PhysicsTest, TriggersDoNotBlock) {
  SceneObject& zone = engine.createObject("zone");
  auto& c = zone.addComponent<BoxCollider2D>();
  c.size = {10, 1};
  c.isTrigger = true;
  SceneObject& b = ball("ball", {0, 3});
  // Two seconds of free fall cover almost 20 m. A ball held up by the zone would rest near y = 1,
  // far above the limit.
  step(100);
  EXPECT_LT(b.transform().position2().y, -3);
}

TEST(PolygonDecomposition, PiecesAreConvexSmallAndCoverTheArea) {
  struct Case {
    const char* name;
    std::vector<glm::vec2> points;
    float area;
  };
  std::vector<glm::vec2> star;
  for (int i = 0; i < 10; ++i) {
    float a = static_cast<float>(i) * 0.6283185f;
    float r = i % 2 ? 0.4f : 1.0f;
    star.push_back({r * std::cos(a), r * std::sin(a)});
  }
  std::vector<glm::vec2> circle;
  for (int i = 0; i < 40; ++i) circle.push_back({std::cos(i * 0.15707963f), std::sin(i * 0.15707963f)});
  std::vector<glm::vec2> comb{{0, 0}, {9, 0}, {9, 3}};
  // Adds the teeth from right to left, each dropping from y = 3 to the back of the comb at y = 1.
  // The result has many reflex corners, which no single convex piece can span.
  for (int t = 4; t >= 0; --t) {
    float x = 2.0f * static_cast<float>(t);
    comb.push_back({x + 1, 3});
    comb.push_back({x + 1, 1});
    comb.push_back({x, 1});
    if (t > 0) comb.push_back({x, 3});
  }
  comb.back() = {0, 3};
  // The small outlines test input handling: clockwise order, collinear points, and repeats in the
  // middle or at the end. Their areas are worked by hand, such as 2 * 1 + 1 * 2 = 4 for the L. The
  // generated ones take theirs from signedArea.
  std::vector<Case> cases = {
      {"triangle", {{0, 0}, {1, 0}, {0, 1}}, 0.5f},
      {"clockwise square", {{0, 0}, {0, 2}, {2, 2}, {2, 0}}, 4},
      {"L", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}, 4},
      {"collinear and repeated", {{0, 0}, {1, 0}, {1, 0}, {2, 0}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}, 4},
      {"closing point repeated", {{0, 0}, {1, 0}, {1, 1}, {0, 0}}, 0.5f},
      {"star", star, std::fabs(signedArea(star))},
      {"forty-gon", circle, std::fabs(signedArea(circle))},
      {"comb", comb, std::fabs(signedArea(comb))},
  };
  for (const Case& c : cases) {
    auto pieces = decomposePolygon(c.points, 8);
    ASSERT_FALSE(pieces.empty()) << c.name;
    float sum = 0;
    for (auto& piece : pieces) {
      EXPECT_GE(piece.size(), 3u) << c.name;
      EXPECT_LE(piece.size(), 8u) << c.name;
      float a = signedArea(piece);
      // A positive signed area means counter-clockwise order, which must hold for the clockwise
      // square too. Adding up the areas reveals a piece that was lost or counted twice.
      EXPECT_GT(a, 0) << c.name << ": pieces are counter-clockwise";
      sum += a;
      for (std::size_t i = 0; i < piece.size(); ++i) {
        glm::vec2 p = piece[i], q = piece[(i + 1) % piece.size()], r = piece[(i + 2) % piece.size()];
        // The cross product of two successive edges is negative at a right turn, which would be a
        // dent in a counter-clockwise piece. The small allowance accepts collinear points with
        // rounding error.
        float turn = (q.x - p.x) * (r.y - q.y) - (q.y - p.y) * (r.x - q.x);
        EXPECT_GE(turn, -1e-5f) << c.name << ": a piece is not convex";
      }
    }
    EXPECT_NEAR(sum, c.area, 1e-3f * std::max(1.0f, c.area)) << c.name;
  }
  EXPECT_EQ(decomposePolygon(comb, 8).size() < comb.size(), true);  // merging happened
}

TEST(PolygonDecomposition, SelfCrossingOutlineEndsWithoutCrashing) {
  // The two lobes wind in opposite directions, so the signed area is zero and there is no single
  // right answer. An empty result is accepted, but a piece that is returned must have at least
  // three points.
  std::vector<glm::vec2> bowtie{{0, 0}, {2, 2}, {2, 0}, {0, 2}};
  auto pieces = decomposePolygon(bowtie, 8);
  for (auto& p : pieces) EXPECT_GE(p.size(), 3u);
  std::vector<glm::vec2> spiky{{0, 0}, {4, 0}, {4, 1}, {-1, 1}, {3, 0.5f}, {0, 2}};
  (void)decomposePolygon(spiky, 8);
}

}  // namespace
}  // namespace bb
