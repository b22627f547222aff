// The solver of a crowded world: from a count of awake bodies on, steps solve with fewer
// iterations, and a stack must still stand on them.
#include "tests/engine/physics/physics_test_support.h"

namespace bb::test {
namespace {

struct CrowdedSolverTest : PhysicsTest {
  // `n` boxes in a loose grid above the floor, all falling (awake).
  std::vector<SceneObject*> crowd(int n) {
    std::vector<SceneObject*> out;
    for (int i = 0; i < n; ++i)
      out.push_back(
          &box("crate", {-8.0f + 1.5f * static_cast<float>(i % 10), 2.0f + 1.5f * static_cast<float>(i / 10)}));
    return out;
  }
  std::pair<int, int> iterations() const {
    return {world.lastStepStats().velocityIterations, world.lastStepStats().positionIterations};
  }
};

TEST_F(CrowdedSolverTest, TakesFewerIterationsWhileManyBodiesAreAwake) {
  world.setCrowdedSolver(20, 6, 2);
  floor();
  std::vector<SceneObject*> crates = crowd(30);
  step();  // the first step has no count of awake bodies yet
  EXPECT_EQ(iterations(), std::make_pair(8, 3));
  EXPECT_EQ(world.lastStepStats().awakeBodies, 30);
  step();
  EXPECT_EQ(iterations(), std::make_pair(6, 2));

  // Thinned below the count: the step after the one that counts fewer solves in full again.
  for (int i = 0; i < 15; ++i) engine.destroy(*crates[static_cast<std::size_t>(i)]);
  step(2);
  ASSERT_EQ(world.lastStepStats().awakeBodies, 15);
  step();
  EXPECT_EQ(iterations(), std::make_pair(8, 3));

  // The crowded counts only ever lower the world's own; 0 bodies turns the crowded solver off.
  crowd(10);
  world.setVelocityIterations(4);
  step(2);
  EXPECT_EQ(iterations(), std::make_pair(4, 2));
  world.setCrowdedSolver(0, 6, 2);
  step();
  EXPECT_EQ(iterations(), std::make_pair(4, 3));
}

// Ten crates stacked on the floor, solved with the crowded iterations until they sleep: the
// stack stands where it was built, none sunk into another or slid off.
TEST_F(CrowdedSolverTest, AStackStandsOnTheCrowdedSolver) {
  world.setCrowdedSolver(1, world.crowdedVelocityIterations(), world.crowdedPositionIterations());
  floor();
  std::vector<Rigidbody2D*> stack;
  for (int i = 0; i < 10; ++i)
    stack.push_back(box("crate", {0, 0.5f + static_cast<float>(i)}).getComponent<Rigidbody2D>());
  int crowdedSteps = 0;
  for (int i = 0; i < 250; ++i) {
    step();
    crowdedSteps +=
        iterations() == std::make_pair(world.crowdedVelocityIterations(), world.crowdedPositionIterations());
  }
  EXPECT_GT(crowdedSteps, 25);
  EXPECT_EQ(world.lastStepStats().awakeBodies, 0) << "the stack never came to rest";
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const glm::vec2 p = stack[static_cast<std::size_t>(i)]->position();
    EXPECT_NEAR(p.x, 0, 0.05f);
    // Each crate rests a hair above the one below (Box2D's skin), never sunk into it.
    EXPECT_GT(p.y, 0.5f + static_cast<float>(i) - 0.02f);
    EXPECT_LT(p.y, 0.5f + 1.02f * static_cast<float>(i) + 0.02f);
  }
}

}  // namespace
}  // namespace bb::test
