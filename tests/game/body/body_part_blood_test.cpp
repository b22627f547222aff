// The blood-burst pool behind BodyPart::spawnBlood.
#include "engine/render/particle_emitter.h"
#include "tests/game/body/body_part_fixture.h"

#include <set>

namespace bb::game {
namespace {

using testing::CharacterFixture;

// Drives a blood pool by hand and follows bursts from its idle queue to the screen and back. A
// spawn takes the burst at the front of the queue, or makes a new one if the queue is empty, and
// the burst returns inactive once its time is up. That return needs frames to run, so the frame
// counts in these tests decide which bursts are idle. The last test uses the pool a character
// carries itself.
struct PoolTest : CharacterFixture {
  BloodEffectPooling* pool = nullptr;
  SceneObject* owner = nullptr;
  PoolTest() {
    owner = &engine.createObject("Pool");
    // The object stays inactive until the template path is set, so the pool does not start up with
    // an empty path.
    owner->setActive(false);
    pool = &owner->addComponent<BloodEffectPooling>();
    pool->bloodPrefab.path = "templates/effects/blood_burst.json";
    owner->setActive(true);
    frames(1);
  }
  std::vector<SceneObject*> showing() {
    std::vector<SceneObject*> out;
    // The search passes over inactive objects, which is why ten idle bursts still count as none
    // showing.
    for (ParticleEmitter* e : engine.findObjectsOfType<ParticleEmitter>())
      if (e->object().name() == "Blood Burst") out.push_back(&e->object());
    return out;
  }
};

TEST_F(PoolTest, StartsWithTenIdleBurstsUnderThePool) {
  EXPECT_EQ(pool->bloodPool.size(), 10u);
  EXPECT_EQ(owner->transform().childCount(), 10u);
  EXPECT_TRUE(showing().empty());
}

TEST_F(PoolTest, ElevenBurstsInOneSecondGrowThePoolByOneAndNoBurstShowsTwice) {
  std::set<SceneObject*> used;
  // Eleven rounds of two frames take 22/60, about 0.37 seconds, so no burst is back when the
  // eleventh is asked for and the pool has to make one.
  for (int i = 0; i < 11; ++i) {
    pool->spawnBloodEffect({static_cast<float>(i), 1}, 90);
    frames(2);
  }
  std::vector<SceneObject*> live = showing();
  EXPECT_EQ(live.size(), 11u);
  for (SceneObject* b : live) used.insert(b);
  EXPECT_EQ(used.size(), 11u) << "eleven different bursts";
  EXPECT_EQ(pool->totalBursts(), 11u);
  EXPECT_TRUE(pool->bloodPool.empty());
  int loose = 0;
  for (SceneObject* b : live) loose += b->parent() == nullptr;
  EXPECT_EQ(loose, 1) << "the extra burst has no parent";
  // Each goes back a second after it was shown, inactive.
  frames(60);
  // The last burst was shown after 20 frames and has now had 62, just over its second.
  EXPECT_TRUE(showing().empty());
  EXPECT_EQ(pool->bloodPool.size(), 11u);
  for (auto& b : pool->bloodPool) EXPECT_FALSE(b->activeSelf());
  // The pool never shrinks; the next burst is the oldest idle one.
  SceneObject* first = pool->bloodPool.front().get();
  pool->spawnBloodEffect({0, 0}, 0);
  EXPECT_TRUE(first->activeSelf());
  EXPECT_EQ(pool->totalBursts(), 11u);
}

TEST_F(PoolTest, ABurstPlaysAgainEachTimeItIsShownAtItsPlaceAndTurn) {
  // Ten idle bursts and one extra are each shown once here, so whichever is at the front after the
  // wait has already played.
  for (int round = 0; round < 11; ++round) {
    pool->spawnBloodEffect({2, 3}, 45);
    frames(1);
  }
  frames(70);
  SceneObject* again = pool->bloodPool.front().get();
  pool->spawnBloodEffect({-1, 2}, -30);
  frames(1);
  ParticleEmitter* e = again->getComponent<ParticleEmitter>();
  ASSERT_NE(e, nullptr);
  EXPECT_GT(e->particleCount(), 0u) << "shown again, it splashes again";
  EXPECT_NEAR(again->transform().position().x, -1, 1e-5);
  EXPECT_NEAR(again->transform().rotation(), -30, 1e-4);
}

TEST_F(PoolTest, BloodFallsAndIsGoneBeforeTheBurstIsPutAway) {
  // The fixture's world has no gravity, so the fall needs it switched on.
  engine.system<PhysicsWorld>().setGravity({0, -9.81f});
  pool->spawnBloodEffect({0, 2}, 0);
  frames(1);
  SceneObject* b = showing().front();
  ParticleEmitter& e = *b->getComponent<ParticleEmitter>();
  ASSERT_GT(e.particleCount(), 5u);
  float startY = 0;
  // Each particle adds its share, which makes the sum the mean height.
  for (auto& p : e.particles()) startY += e.worldPosition(p).y / e.particleCount();
  frames(20);
  float laterY = 0;
  for (auto& p : e.particles()) laterY += e.worldPosition(p).y / e.particleCount();
  EXPECT_LT(laterY, startY - 0.1f);
  for (auto& p : e.particles()) {
    EXPECT_GT(p.color.r, 2 * p.color.g) << "red";
    // A particle that lived longer than the show time would vanish in mid-air when its burst is
    // put away.
    EXPECT_LE(p.lifetime, BloodEffectPooling::kShowSeconds);
  }
}

TEST_F(PoolTest, AMissingTemplateShowsNothingAndDoesNotThrow) {
  SceneObject& o = engine.createObject("Broken");
  o.setActive(false);
  auto& broken = o.addComponent<BloodEffectPooling>();
  broken.bloodPrefab.path = "templates/effects/no_such_burst.json";
  o.setActive(true);
  frames(1);
  broken.spawnBloodEffect({0, 0}, 0);
  EXPECT_EQ(broken.totalBursts(), 0u);
}

TEST_F(PoolTest, BurstsOfAnErasedCharacterLeaveItsQueue) {
  RagdollController& man = spawn("man");
  auto* own = man.getComponent<BloodEffectPooling>();
  ASSERT_NE(own, nullptr);
  BodyPart& arm = part(man, "LeftUpperArm");
  arm.spawnBlood({0, 1, 0}, {1, 0, 0});
  EXPECT_EQ(burstsShowing(man), 1);
  engine.destroy(man.object());
  frames(70);  // the routine that would put the burst back went with the pool
  // This counts root objects, so it would catch a burst that had come loose from the erased
  // character.
  EXPECT_EQ(objectsNamed("Blood Burst"), 0);
}

}  // namespace
}  // namespace bb::game
