// Fast bodies against thin static shapes, through Box2D's continuous pass and through the
// engine's own sweep, which takes over in crowded worlds (forced here with a contact limit of 0).
#include "tests/engine/physics/physics_test_support.h"

namespace bb::test {
namespace {

struct Throw {
  const char* name;
  glm::vec2 size;      // of the thrown box
  glm::vec2 velocity;  // at the start, straight at the plank below
  float spin;          // degrees per second
};

// A thin static plank at y = 0 and a box thrown down at it from above; the box must end on top.
struct ContinuousTest : PhysicsTest {
  SceneObject& plank() {
    SceneObject& o = engine.createObject("plank");
    o.transform().setPosition(glm::vec2(0, -0.02f));
    o.addComponent<BoxCollider2D>().size = {8, 0.04f};
    o.getComponent<BoxCollider2D>()->rebuild();
    return o;
  }
  Rigidbody2D& thrown(const Throw& t) {
    SceneObject& o = box(t.name, {0, 1.5f}, t.size);
    auto* rb = o.getComponent<Rigidbody2D>();
    rb->setVelocity(t.velocity);
    rb->setAngularVelocity(t.spin);
    return *rb;
  }
};

const Throw kThrows[] = {
    {"crate at 60 m/s", {1, 1}, {0, -60}, 0},
    {"sliver at 40 m/s", {0.8f, 0.05f}, {0, -40}, 0},
    {"sliver turning fast", {0.05f, 1.2f}, {0, -25}, 1500},
    {"chip at 20 m/s", {0.12f, 0.12f}, {0, -20}, 0},
};

// Box2D's pass; the engine's sweep looking through the few static shapes; and the sweep asking
// the broad phase, in a world of many static shapes (a row of pegs away from the throw).
struct Pass {
  const char* name;
  int contactLimit;
  int pegs;
};
const Pass kPasses[] = {{"Box2D's pass", 1 << 30, 0}, {"the engine's sweep", 0, 0}, {"the sweep among pegs", 0, 400}};

TEST(Continuous, FastBodiesStopOnAThinPlankWithEitherPass) {
  for (const Pass& pass : kPasses) {
    for (const Throw& t : kThrows) {
      SCOPED_TRACE(std::string(t.name) + ", " + pass.name);
      const int limit = pass.contactLimit;
      Engine local;
      PhysicsWorld& w = local.system<PhysicsWorld>();
      w.setContinuousContactLimit(limit);
      SceneObject& p = local.createObject("plank");
      p.transform().setPosition(glm::vec2(0, -0.02f));
      p.addComponent<BoxCollider2D>().size = {8, 0.04f};
      for (int i = 0; i < pass.pegs; ++i) {
        SceneObject& peg = local.createObject("peg");
        peg.transform().setPosition(glm::vec2(20.0f + 0.5f * static_cast<float>(i), 0));
        peg.addComponent<BoxCollider2D>().size = {0.1f, 0.1f};
      }
      SceneObject& o = local.createObject(t.name);
      o.transform().setPosition(glm::vec2(0, 1.5f));
      auto& rb = o.addComponent<Rigidbody2D>();
      rb.useAutoMass = true;
      o.addComponent<BoxCollider2D>().size = t.size;
      local.runFrame(kStep);
      rb.setVelocity(t.velocity);
      rb.setAngularVelocity(t.spin);
      int swept = 0, hits = 0;
      for (int i = 0; i < 60; ++i) {
        local.runFrame(kStep);
        EXPECT_EQ(w.lastStepStats().boxContinuous, limit != 0);
        swept += w.lastStepStats().sweptBodies;
        hits += w.lastStepStats().sweepHits;
      }
      EXPECT_GT(rb.position().y, 0) << "went through the plank";
      EXPECT_LT(rb.position().y, 1.0f) << "never came down";
      if (limit == 0) {
        EXPECT_GT(swept, 0);
        EXPECT_GT(hits, 0) << "the sweep never had to stop it";
      }
    }
  }
}

TEST_F(ContinuousTest, TheSweepPicksOnlyFastBodiesAndYieldsToBullets) {
  world.setContinuousContactLimit(0);
  plank();
  // Resting and slow bodies are left to the discrete step.
  SceneObject& slow = box("slow", {2, 0.5f});
  step(30);
  EXPECT_EQ(world.lastStepStats().sweptBodies, 0);
  EXPECT_FALSE(world.lastStepStats().boxContinuous);
  EXPECT_GT(slow.getComponent<Rigidbody2D>()->position().y, 0.4f);

  Rigidbody2D& fast = thrown({"fast", {0.3f, 0.3f}, {0, -30}, 0});
  step();
  EXPECT_EQ(world.lastStepStats().sweptBodies, 1);

  // A bullet sweeps against moving bodies too, which only Box2D's pass does: it runs then.
  fast.continuousCollision = true;
  fast.setVelocity({0, 30});
  step();
  EXPECT_TRUE(world.lastStepStats().boxContinuous);
  EXPECT_EQ(world.lastStepStats().sweptBodies, 0);
}

TEST_F(ContinuousTest, ASmallWorldKeepsBox2DsPass) {
  plank();
  thrown({"fast", {0.3f, 0.3f}, {0, -30}, 0});
  step();
  EXPECT_TRUE(world.lastStepStats().boxContinuous);
  EXPECT_EQ(world.lastStepStats().sweptBodies, 0);
}

}  // namespace
}  // namespace bb::test
