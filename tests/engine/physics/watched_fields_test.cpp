// Watched fields: a step after which nothing was written looks only at the bodies moved by code,
// and any write of a field (or a layer) is still noticed at the next step.
#include <box2d/box2d.h>

#include <functional>
#include <ostream>
#include <vector>

#include "engine/core/watched.h"
#include "tests/engine/physics/physics_test_support.h"

namespace bb::test {
namespace {

// Checks that physics steps skip bodies while nothing changes, yet miss no direct write to a
// watched field. The first test covers the global write counter alone; the rest start from a
// settled, sleeping world and read how many bodies the last step looked at. That count separates
// three cases: a transform moved by code costs one look, a setter costs none, and a direct field
// write makes the step look at every body. A parameterized test then repeats write, single step
// and check for a table of fields.
TEST(Watched, CountsOnlyTheWritesThatChangeTheValue) {
  Watched<float> f = 1;
  Watched<std::vector<int>> list{{1, 2}};
  // Taken after both constructions, so the checks compare differences and don't depend on what was
  // counted earlier.
  const uint64_t before = watchedWrites();
  f = 1;
  list = std::vector<int>{1, 2};
  EXPECT_EQ(watchedWrites(), before) << "the same value again is no change";
  f = 2;
  f = 2.5f;
  list = std::vector<int>{1, 2, 3};
  // Three changes: 1 to 2, 2 to 2.5, and the list gaining an element.
  EXPECT_EQ(watchedWrites(), before + 3);
  EXPECT_EQ(f, 2.5f);
  EXPECT_EQ(list.size(), 3u);
  {
    UnwatchedWrites building;
    f = 7;
  }
  EXPECT_EQ(watchedWrites(), before + 3) << "not counted while unwatched";
  EXPECT_EQ(f, 7.0f) << "but written";
  f = 8;
  EXPECT_EQ(watchedWrites(), before + 4) << "counted again once the scope ends";
}

// A floor, a box and a polygon at rest, asleep: nothing moves and nothing is written.
struct QuietWorld : PhysicsTest {
  SceneObject* boxObject = nullptr;
  SceneObject* polygonObject = nullptr;

  void SetUp() override {
    floor();
    boxObject = &box("box", {0, 0.5f});
    polygonObject = &engine.createObject("polygon");
    polygonObject->transform().setPosition(glm::vec2(3, 0.5f));
    polygonObject->addComponent<Rigidbody2D>().useAutoMass = true;
    polygonObject->addComponent<PolygonCollider2D>();
    // Box2D puts a body to sleep only after it has stayed nearly still for a while, hence the many
    // steps.
    step(150);
    ASSERT_TRUE(rb().isSleeping());
    // The stats describe the last step only, so one more step is run once the box is known to
    // sleep.
    step();
    ASSERT_EQ(looked(), 0) << "a world at rest with nothing written looks at no body";
  }

  Rigidbody2D& rb() { return *boxObject->getComponent<Rigidbody2D>(); }
  BoxCollider2D& boxCollider() { return *boxObject->getComponent<BoxCollider2D>(); }
  PolygonCollider2D& polygon() { return *polygonObject->getComponent<PolygonCollider2D>(); }
  b2Fixture& fixture(Collider& c) { return *c.fixtures().front(); }
  int looked() const { return world.lastStepStats().bodiesLookedAt; }
  // The largest x of a polygon fixture's corners, in its body's frame.
  static float reach(const b2Fixture& f) {
    // The cast is unchecked: pass only fixtures whose shape is a polygon.
    const auto& p = *static_cast<const b2PolygonShape*>(f.GetShape());
    // Starting from a real corner rather than 0 keeps the result right for a shape lying wholly at
    // negative x.
    float x = p.m_vertices[0].x;
    for (int i = 1; i < p.m_count; ++i) x = std::max(x, p.m_vertices[i].x);
    return x;
  }
};

TEST_F(QuietWorld, OnlyABodyMovedByCodeIsLookedAt) {
  boxObject->transform().setPosition(glm::vec2(-3, 0.5f));
  step();
  EXPECT_EQ(looked(), 1);
  EXPECT_NEAR(rb().position().x, -3, 1e-5f) << "the teleport was seen";
  // The count read next belongs to the second of these steps.
  step(2);
  EXPECT_EQ(looked(), 0);
}

// A setter applies at once: the step after it has nothing to notice.
TEST_F(QuietWorld, ASetterNeedsNoLookAtTheNextStep) {
  rb().setGravityScale(0);
  // Read before any step, which proves the setter itself reached the Box2D body.
  EXPECT_EQ(rb().b2()->GetGravityScale(), 0);
  step();
  EXPECT_EQ(looked(), 0);
  rb().gravityScale = 1;  // written directly: every body is looked at once
  step();
  EXPECT_GE(looked(), 3);
  EXPECT_EQ(rb().b2()->GetGravityScale(), 1);
}

struct QuietWrite {
  const char* name;
  std::function<void(QuietWorld&)> write;
  std::function<void(QuietWorld&)> check;  // after one step
  // GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its
  // raw bytes.
  friend void PrintTo(const QuietWrite& w, std::ostream* os) { *os << w.name; }
};

// QuietWorld already brings in the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would add a second one.
struct EveryWrite : QuietWorld, ::testing::WithParamInterface<QuietWrite> {};

TEST_P(EveryWrite, IsNoticedAtTheNextStep) {
  GetParam().write(*this);
  // Exactly one step, so a write noticed any later fails the check.
  step();
  EXPECT_GE(looked(), 3) << "a write makes the step look at every body";
  GetParam().check(*this);
}

// The last argument turns each row's name into the test's suffix, so names must be unique and use
// only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Fields, EveryWrite,
    ::testing::Values(
        QuietWrite{"BodyType", [](QuietWorld& w) { w.rb().bodyType = BodyType::Static; },
                   [](QuietWorld& w) { EXPECT_EQ(w.rb().b2()->GetType(), b2_staticBody); }},
        QuietWrite{"GravityScale", [](QuietWorld& w) { w.rb().gravityScale = 0; },
                   [](QuietWorld& w) { EXPECT_EQ(w.rb().b2()->GetGravityScale(), 0); }},
        QuietWrite{"Density", [](QuietWorld& w) { w.boxCollider().density = 4; },
                   [](QuietWorld& w) { EXPECT_NEAR(w.rb().currentMass(), 4, 1e-4f); }},
        QuietWrite{"Friction", [](QuietWorld& w) { w.boxCollider().friction = 0.9f; },
                   [](QuietWorld& w) { EXPECT_FLOAT_EQ(w.fixture(w.boxCollider()).GetFriction(), 0.9f); }},
        QuietWrite{"IsTrigger", [](QuietWorld& w) { w.boxCollider().isTrigger = true; },
                   [](QuietWorld& w) { EXPECT_TRUE(w.fixture(w.boxCollider()).IsSensor()); }},
        QuietWrite{"Offset", [](QuietWorld& w) { w.boxCollider().offset = glm::vec2(1, 0); },
                   [](QuietWorld& w) { EXPECT_NEAR(QuietWorld::reach(w.fixture(w.boxCollider())), 1.5f, 0.02f); }},
        QuietWrite{"BoxSize", [](QuietWorld& w) { w.boxCollider().size = glm::vec2(3, 1); },
                   [](QuietWorld& w) { EXPECT_NEAR(QuietWorld::reach(w.fixture(w.boxCollider())), 1.5f, 0.02f); }},
        QuietWrite{"PolygonPoints",
                   [](QuietWorld& w) {
                     // The rightmost corner is at x = 2, which is the reach the check expects.
                     w.polygon().points = std::vector<glm::vec2>{{-0.5f, -0.5f}, {2, -0.5f}, {-0.5f, 0.5f}};
                   },
                   [](QuietWorld& w) { EXPECT_NEAR(QuietWorld::reach(w.fixture(w.polygon())), 2, 0.02f); }},
        QuietWrite{"Layer",
                   [](QuietWorld& w) {
                     w.world.setLayerCollision(0, 9, false);
                     // The box slept at zero velocity, so falling after one step shows that it
                     // woke and lost its contact with the floor.
                     w.boxObject->setLayer(9);
                   },
                   [](QuietWorld& w) { EXPECT_LT(w.rb().velocity().y, -0.1f) << "falls through the floor"; }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bb::test
