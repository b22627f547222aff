// Debris: two debris colliders never collide; debris collides with everything else as before.
#include "tests/engine/physics/physics_test_support.h"

namespace bb::test {
namespace {

struct DebrisCase {
  const char* name;
  bool lowerDebris, upperDebris;
  float restsAt;  // the dropped box's height at rest: on the other (1.5) or through it (0.5)
};

struct DebrisDrop : PhysicsTest, ::testing::WithParamInterface<DebrisCase> {};

// A box resting on the floor and a second one dropped onto it from above.
TEST_P(DebrisDrop, OnlyTwoDebrisCollidersPassThroughEachOther) {
  const DebrisCase& c = GetParam();
  floor();
  SceneObject& lower = box("lower", {0, 0.5f});
  SceneObject& upper = box("upper", {0, 2.5f});
  lower.getComponent<Collider>()->setDebris(c.lowerDebris);
  upper.getComponent<Collider>()->setDebris(c.upperDebris);
  step(150);
  EXPECT_NEAR(upper.getComponent<Rigidbody2D>()->position().y, c.restsAt, 0.05f);
  EXPECT_NEAR(lower.getComponent<Rigidbody2D>()->position().y, 0.5f, 0.05f) << "debris still rests on the floor";
}

INSTANTIATE_TEST_SUITE_P(Pairs, DebrisDrop,
                         ::testing::Values(DebrisCase{"solid_on_solid", false, false, 1.5f},
                                           DebrisCase{"solid_on_debris", true, false, 1.5f},
                                           DebrisCase{"debris_on_solid", false, true, 1.5f},
                                           DebrisCase{"debris_on_debris", true, true, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

using DebrisTest = PhysicsTest;

// Made debris while resting on each other (the pair found and asleep): the pair is judged again
// and the upper box falls through; made solid again, new pairs are found as before.
TEST_F(DebrisTest, ChangingTheFlagInTheWorldJudgesExistingPairsAgain) {
  floor();
  SceneObject& lower = box("lower", {0, 0.5f});
  SceneObject& upper = box("upper", {0, 1.5f});
  step(150);
  Rigidbody2D& top = *upper.getComponent<Rigidbody2D>();
  ASSERT_NEAR(top.position().y, 1.5f, 0.05f);
  ASSERT_TRUE(top.isSleeping()) << "the stack should be at rest before the change";
  lower.getComponent<Collider>()->setDebris(true);
  upper.getComponent<Collider>()->setDebris(true);
  EXPECT_TRUE(upper.getComponent<Collider>()->isDebris());
  step(100);
  EXPECT_NEAR(top.position().y, 0.5f, 0.05f) << "fell through the other debris onto the floor";

  // Solid again, a third box dropped on them lands on top of the two.
  lower.getComponent<Collider>()->setDebris(false);
  SceneObject& third = box("third", {0, 3.0f});
  step(150);
  EXPECT_GT(third.getComponent<Rigidbody2D>()->position().y, 1.3f);
}

}  // namespace
}  // namespace bb::test
