#include "engine/audio/audio_system.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/ui_text.h"
#include "game/body/wall_damage_behavior.h"
#include "game/machines/explosives.h"
#include "game/machines/laser_controller.h"
#include "game/monetization/coin_collection.h"
#include "game/weapons/bullet.h"
#include "game/weapons/laser_gun.h"
#include "game/weapons/melee_attack.h"
#include "tests/game/body/body_part_fixture.h"

namespace bb::game {

// Kinds that later work builds, made here only to be told apart.
class TestBlast : public Explosives {
  BB_COMPONENT(TestBlast)
};
class TestDart : public Bullet {
  BB_COMPONENT(TestDart)
};
class TestBlade : public MeleeAttack {
  BB_COMPONENT(TestBlade)
};
class TestLongSword : public Sword {  // a kind of a kind: not derived directly from MeleeAttack
  BB_COMPONENT(TestLongSword)
};
class TestPower : public TakeDamageBehavior {
  BB_COMPONENT(TestPower)
};

namespace {

using testing::CharacterFixture;

// Every test of this file sees the long sword as a kind of sword, whichever runs alone: ctest
// runs each test in its own process.
const bool kLongSwordDeclared = (declareDirectBase<TestLongSword, Sword>(), true);

// ---------------------------------------------------------------- dispatch by class

TEST(HitKinds, AreChosenByTheExactClassOrTheDirectBase) {
  ASSERT_TRUE(kLongSwordDeclared);
  Engine engine;
  SceneObject& o = engine.createObject("sources");
  auto kind = [&]<class T>(T*) { return hitKindOf(&o.addComponent<T>()); };
  EXPECT_EQ(hitKindOf(nullptr), HitKind::None);
  EXPECT_EQ(kind(static_cast<LaserController*>(nullptr)), HitKind::Laser);
  EXPECT_EQ(kind(static_cast<LaserGun*>(nullptr)), HitKind::Laser);
  EXPECT_EQ(kind(static_cast<MeleeAttack*>(nullptr)), HitKind::Melee);
  EXPECT_EQ(kind(static_cast<Sword*>(nullptr)), HitKind::Melee);
  EXPECT_EQ(kind(static_cast<TestBlade*>(nullptr)), HitKind::Melee);
  EXPECT_EQ(kind(static_cast<TestLongSword*>(nullptr)), HitKind::Other) << "its direct base is Sword";
  EXPECT_EQ(kind(static_cast<WallDamageBehavior*>(nullptr)), HitKind::Melee);
  EXPECT_EQ(kind(static_cast<Bullet*>(nullptr)), HitKind::Bullet);
  EXPECT_EQ(kind(static_cast<TestDart*>(nullptr)), HitKind::Bullet);
  EXPECT_EQ(kind(static_cast<ParticleBullet*>(nullptr)), HitKind::Bullet);
  EXPECT_EQ(kind(static_cast<TestBlast*>(nullptr)), HitKind::Explosion);
  EXPECT_EQ(kind(static_cast<Explosives*>(nullptr)), HitKind::Other) << "only the kinds of explosive blast";
  EXPECT_EQ(kind(static_cast<TestPower*>(nullptr)), HitKind::Other);
}

// ---------------------------------------------------------------- health and transitions

struct StateTest : CharacterFixture {
  RagdollController* man = nullptr;
  StateTest() { man = &spawn("man"); }
  BodyPart& arm() { return part(*man, "LeftLowerArm"); }
};

TEST_F(StateTest, AShortfallGoesToRemainDamageAndHealthNeverGoesBelowZero) {
  BodyPart& a = arm();
  BodyPartState& s = state(a);
  EXPECT_EQ(s.currentHealth(), 100);
  s.setCurrentHealth(7);
  EXPECT_EQ(a.remainDamage, 0);
  s.setCurrentHealth(-12);
  EXPECT_EQ(s.currentHealth(), 0);
  EXPECT_EQ(a.remainDamage, 12);
  s.setCurrentHealth(40);  // a non-negative write leaves the shortfall as it was
  EXPECT_EQ(a.remainDamage, 12);
}

TEST_F(StateTest, AHeavyBlowPassesThroughHurtStraightToCut) {
  BodyPart& a = arm();
  a.hurtHealth = 40;
  state(a).setCurrentHealth(30);
  auto& sword = source<Sword>(80);
  state(a).takeDamageToBodyPart(&sword, blow(a, a.transform().position2()));
  // 30 - 80 = -50: the hurt state starts at 40 - 50, so the same call goes on to cut.
  EXPECT_TRUE(in<BodyPartCutState>(a));
  EXPECT_EQ(state(a).currentHealth(), a.cutHealth);
  EXPECT_EQ(a.remainDamage, 10);
  frames(1);
  EXPECT_EQ(a.getComponent<HingeJoint2D>(), nullptr) << "cut off at its joint";
}

TEST_F(StateTest, ABlowToExactlyZeroEndsTheStateAndTheHurtStateTakesNoOverflow) {
  BodyPart& a = arm();
  a.hurtHealth = 35;
  state(a).setCurrentHealth(10);
  state(a).takeDamageToBodyPart(&source<MeleeAttack>(10), blow(a, a.transform().position2()));
  EXPECT_TRUE(in<BodyPartHurtState>(a));
  EXPECT_EQ(state(a).currentHealth(), 35);
}

TEST_F(StateTest, EachStateRefillsFromTheSegmentAndPiecedDiesIntoDestruction) {
  BodyPart& a = arm();
  BodyPart& upper = part(*man, "LeftUpperArm");
  Ref<SceneObject> obj(&a.object());
  auto kill = [&] {
    state(a).takeDamageToBodyPart(nullptr, {state(a).currentHealth(), glm::vec2(0, 0), glm::vec3(0)});
  };
  kill();
  ASSERT_TRUE(in<BodyPartHurtState>(a));
  EXPECT_EQ(state(a).currentHealth(), a.hurtHealth);
  kill();
  ASSERT_TRUE(in<BodyPartCutState>(a));
  EXPECT_EQ(state(a).currentHealth(), a.cutHealth);
  // The parent took 100 when its forearm came off: from full into hurt, refilled.
  EXPECT_TRUE(in<BodyPartHurtState>(upper));
  EXPECT_EQ(state(upper).currentHealth(), upper.hurtHealth);
  kill();
  ASSERT_TRUE(in<BodyPartPiecedState>(a));
  EXPECT_EQ(state(a).currentHealth(), a.cutHealth);
  kill();
  EXPECT_TRUE(a.object().isDestroying());
  frames(1);
  EXPECT_FALSE(obj);
  EXPECT_TRUE(man->isAlive) << "an arm is not vital";
}

TEST_F(StateTest, AWoundedSegmentBleedsTenASecondAndDiesWithinASecondAtFiveHealth) {
  BodyPart& a = arm();
  state(a).takeDamageToBodyPart(&source<Bullet>(10), {glm::vec3(a.transform().position2(), 0), glm::vec3(1, 0, 0)});
  ASSERT_TRUE(a.hurt);
  EXPECT_EQ(state(a).currentHealth(), 90);
  state(a).setCurrentHealth(5);
  // Nothing touches it: the next bleeding tick, at most a second away, ends the full state.
  for (int i = 0; i < 62 && in<BodyPartFullState>(a); ++i) frames(1);
  EXPECT_TRUE(in<BodyPartHurtState>(a));
  EXPECT_EQ(state(a).currentHealth(), a.hurtHealth - 5) << "the 5 below zero were carried over";
  // And it keeps bleeding in the next state: 10 a second.
  int before = state(a).currentHealth();
  frames(61);
  EXPECT_EQ(state(a).currentHealth(), before - 10);
}

TEST_F(StateTest, AnUnwoundedSegmentDoesNotBleed) {
  BodyPart& a = arm();
  frames(150);
  EXPECT_EQ(state(a).currentHealth(), 100);
  EXPECT_FALSE(a.hurt);
}

// ---------------------------------------------------------------- the reactions

TEST_F(StateTest, FleshHitByMeleeLosesHealthBleedsAndEarnsACoin) {
  BodyPart& a = arm();
  painter(a);
  ASSERT_EQ(woundPixels(a), 0);
  glm::vec2 p = a.transform().position2() + glm::vec2(0, -0.1f);
  state(a).takeDamageToBodyPart(&source<Axe>(25), blow(a, p, {0, 1}));
  EXPECT_EQ(state(a).currentHealth(), 75);
  EXPECT_EQ(woundDiameter(a), 8);
  EXPECT_GT(woundPixels(a), 0) << "a cut is stamped into the arm's own picture";
  EXPECT_EQ(burstsShowing(*man), 1);
  EXPECT_TRUE(a.hurt);
  EXPECT_TRUE(a.localDrippingParticle->activeSelf());
  EXPECT_EQ(coins(), 1);
  EXPECT_EQ(played("body_hit"), 1);
}

TEST_F(StateTest, CoinsGoThroughTheSceneCollectorWhenThereIsOne) {
  BodyPart& a = arm();
  state(a).takeDamageToBodyPart(&source<Bullet>(5), {glm::vec3(a.transform().position2(), 0), glm::vec3(1, 0, 0)});
  EXPECT_EQ(coins(), 1) << "straight into the balance without one";
  SceneObject& hudObj = engine.createObject("CoinHUD");
  auto& text = engine.createObject("Coins", &hudObj).addComponent<UiText>();
  auto& collector = hudObj.addComponent<CoinCollection>();
  collector.coinText = &text;
  state(a).takeDamageToBodyPart(&source<Bullet>(5), {glm::vec3(a.transform().position2(), 0), glm::vec3(1, 0, 0)});
  EXPECT_EQ(coins(), 2);
  EXPECT_EQ(text.text, "2");
  engine.destroy(hudObj);
  frames(1);
  EXPECT_FALSE(CoinCollection::instance);
}

TEST_F(StateTest, RubbleTakesNoMeleeHealthButStillSounds) {
  RagdollController& golem = spawn("golem", {4, 0});
  BodyPart& a = part(golem, "RightUpperArm");
  ASSERT_EQ(a.material, BodyMaterial::Rubble);
  painter(a);
  state(a).takeDamageToBodyPart(&source<Sword>(60), blow(a, a.transform().position2()));
  EXPECT_EQ(state(a).currentHealth(), 100);
  EXPECT_EQ(woundDiameter(a), -1) << "no wound";
  EXPECT_FALSE(a.hurt);
  EXPECT_EQ(coins(), 0);
  EXPECT_EQ(played("brick_crumble"), 1);
  // A damaging wall counts as melee too; a bullet does hurt stone.
  frames(10);
  state(a).takeDamageToBodyPart(&source<WallDamageBehavior>(60), blow(a, a.transform().position2()));
  EXPECT_EQ(state(a).currentHealth(), 100);
  state(a).takeDamageToBodyPart(&source<Bullet>(15), {glm::vec3(a.transform().position2(), 0), glm::vec3(1, 0, 0)});
  EXPECT_EQ(state(a).currentHealth(), 85);
}

TEST_F(StateTest, SteelHitByMeleeShowsSparksAndASmallWoundButNoBlood) {
  RagdollController& robot = spawn("robot", {4, 0});
  BodyPart& a = part(robot, "UpperTorso");
  ASSERT_EQ(a.material, BodyMaterial::Steel);
  painter(a);
  state(a).takeDamageToBodyPart(&source<MeleeAttack>(20), blow(a, a.transform().position2()));
  EXPECT_EQ(state(a).currentHealth(), 80);
  EXPECT_EQ(woundDiameter(a), 4);
  EXPECT_EQ(objectsNamed("Metal Hit"), 1) << "sparks where the blow landed";
  EXPECT_EQ(burstsShowing(robot), 0);
  EXPECT_FALSE(a.hurt) << "steel does not start bleeding";
  EXPECT_EQ(coins(), 0);
  EXPECT_EQ(played("metal_hit"), 1);
  frames(static_cast<int>(BodyPart::kHitEffectSeconds * 60) + 5);
  EXPECT_EQ(objectsNamed("Metal Hit"), 0) << "the sparks clean up after themselves";
}

TEST_F(StateTest, ALaserCutsAtTheJointAndTakesNoHealth) {
  for (bool gun : {false, true}) {
    RagdollController& c = spawn("man", {gun ? 8.0f : -8.0f, 0});
    BodyPart& a = part(c, "RightUpperLeg");
    BodyPart& hips = part(c, "LowerTorso");
    painter(a);
    TakeDamageBehavior& laser = gun ? static_cast<TakeDamageBehavior&>(source<LaserGun>(500))
                                    : static_cast<TakeDamageBehavior&>(source<LaserController>(500));
    glm::vec2 p = a.transform().position2();
    state(a).takeDamageToBodyPart(&laser, {p, glm::vec2(0, 1)});
    EXPECT_EQ(state(a).currentHealth(), 100) << gun;
    EXPECT_TRUE(in<BodyPartFullState>(a)) << gun;
    EXPECT_EQ(woundDiameter(a), 8);
    EXPECT_TRUE(in<BodyPartHurtState>(hips)) << "the hips took 100";
    frames(1);
    EXPECT_EQ(a.getComponent<HingeJoint2D>(), nullptr);
    EXPECT_FALSE(c.rightLegValid());
    EXPECT_TRUE(c.leftLegValid());
  }
  EXPECT_EQ(coins(), 2);
}

TEST_F(StateTest, BulletsWoundSmallAndSprayBackTowardsTheShooter) {
  BodyPart& a = arm();
  painter(a);
  glm::vec3 p(a.transform().position2(), 0);
  state(a).takeDamageToBodyPart(&source<TestDart>(12), {p, glm::vec3(1, 0, 0)});
  EXPECT_EQ(state(a).currentHealth(), 88);
  EXPECT_EQ(woundDiameter(a), 2);
  // The dripping follows the wound and points back along the flight.
  EXPECT_NEAR(std::fabs(a.localDrippingParticle->transform().rotation()), 180, 1e-3);
  EXPECT_EQ(coins(), 1);
}

struct BlastCase {
  float f;
  int damage;
  int healthTaken;
  int diameter;
};

class Blasts : public StateTest, public ::testing::WithParamInterface<BlastCase> {};

TEST_P(Blasts, ScaleDamageAndWoundByTheFalloff) {
  const BlastCase& b = GetParam();
  BodyPart& a = part(*man, "MiddleTorso");
  painter(a);
  state(a).takeDamageToBodyPart(&source<TestBlast>(b.damage), {b.f, a.transform().position2()});
  EXPECT_EQ(100 - state(a).currentHealth(), b.healthTaken);
  EXPECT_EQ(woundDiameter(a), b.diameter);
  EXPECT_EQ(burstsShowing(*man), 1);
}

INSTANTIATE_TEST_SUITE_P(Falloff, Blasts,
                         ::testing::Values(BlastCase{0.5f, 60, 30, 12}, BlastCase{1, 40, 40, 20},
                                           BlastCase{1.5f, 40, 60, 20}, BlastCase{-0.2f, 40, -8, 5},
                                           BlastCase{0.33f, 10, 3, 9}));

TEST_F(StateTest, ANeighboursLossHurtsBy100AtAPointWithAWoundAndDripping) {
  BodyPart& a = arm();
  painter(a);
  state(a).takeDamageToBodyPart(nullptr, {100, glm::vec2(0.1f, 0.9f), glm::vec3(0, -1, 0)});
  EXPECT_TRUE(in<BodyPartHurtState>(a));
  EXPECT_EQ(woundDiameter(a), 10);
  EXPECT_TRUE(a.hurt);
  EXPECT_NEAR(a.localDrippingParticle->transform().position().y, 0.9f, 1e-4);
  EXPECT_EQ(burstsShowing(*man), 0) << "no burst for a neighbour's loss";
  EXPECT_EQ(coins(), 0);
}

TEST_F(StateTest, OtherSourcesDoNothing) {
  BodyPart& a = arm();
  state(a).takeDamageToBodyPart(&source<TestPower>(99), {glm::vec2(0, 0)});
  state(a).takeDamageToBodyPart(&source<Explosives>(99), {1.0f, glm::vec2(0, 0)});
  state(a).takeDamageToBodyPart(&source<TestLongSword>(99), blow(a, {0, 0}));
  EXPECT_EQ(state(a).currentHealth(), 100);
  EXPECT_FALSE(a.hurt);
}

TEST_F(StateTest, AMalformedBlowIsIgnored) {
  BodyPart& a = arm();
  state(a).takeDamageToBodyPart(&source<Sword>(50), {});
  state(a).takeDamageToBodyPart(&source<Sword>(50), {glm::vec2(1, 1)});
  EXPECT_EQ(state(a).currentHealth(), 100);
}

TEST_F(StateTest, AnArrowAtExactlyZeroWaitsForTheNextBleedingTick) {
  BodyPart& a = arm();
  painter(a);
  state(a).setCurrentHealth(20);
  state(a).hitArrow(glm::vec3(a.transform().position2(), 0), {0, 0, -1}, 20);
  EXPECT_EQ(state(a).currentHealth(), 0);
  EXPECT_TRUE(in<BodyPartFullState>(a));
  EXPECT_EQ(woundDiameter(a), 1);
  EXPECT_TRUE(a.hurt);
  frames(62);
  EXPECT_TRUE(in<BodyPartHurtState>(a));
}

TEST_F(StateTest, ABiteWoundsEarnsAndKillsAtOnce) {
  BodyPart& a = arm();
  painter(a);
  state(a).setCurrentHealth(6);
  state(a).animalAttack(6, a.transform().position2(), {0, 1});
  EXPECT_TRUE(in<BodyPartHurtState>(a));
  EXPECT_EQ(woundDiameter(a), 4);
  EXPECT_EQ(coins(), 1);
}

// ---------------------------------------------------------------- death of the character

TEST_F(StateTest, CuttingAVitalSegmentKillsTheCharacterAndLeavesTheListOnce) {
  ASSERT_EQ(hud->liveCharacters(), 1);
  BodyPart& head = part(*man, "Head");
  ASSERT_TRUE(head.requireForAlive);
  state(head).takeDamageToBodyPart(&source<LaserController>(), {head.transform().position2(), glm::vec2(1, 0)});
  EXPECT_FALSE(man->isAlive);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(hud->liveCharacters(), 0);
  for (auto* b : man->object().getComponentsInChildren<Balance>(true)) EXPECT_EQ(b->currentBalanceForce, 0);
  // Cut again after death: announced again, still listed nowhere.
  BodyPart& torso = part(*man, "UpperTorso");
  state(torso).takeDamageToBodyPart(&source<LaserController>(), {torso.transform().position2(), glm::vec2(1, 0)});
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(hud->liveCharacters(), 0);
  // Destroying the character later does not change the count either.
  engine.destroy(man->object());
  frames(1);
  EXPECT_EQ(hud->liveCharacters(), 0);
}

TEST_F(StateTest, AVitalSegmentDyingInTheCutStateTakesEveryBalanceAway) {
  BodyPart& head = part(*man, "Head");
  state(head).takeDamageToBodyPart(nullptr, {1000, glm::vec2(0, 0), glm::vec3(0)});
  ASSERT_TRUE(in<BodyPartCutState>(head)) << "full and hurt in one blow; the cut state takes no overflow";
  EXPECT_EQ(state(head).currentHealth(), head.cutHealth);
  state(head).takeDamageToBodyPart(nullptr, {1000, glm::vec2(0, 0), glm::vec3(0)});
  EXPECT_TRUE(in<BodyPartPiecedState>(head));
  frames(1);
  EXPECT_TRUE(man->object().getComponentsInChildren<Balance>(true).empty());
}

TEST_F(StateTest, ACutSegmentCollidesAgainWithTheCollidersItRecorded) {
  BodyPart& arm = part(*man, "LeftUpperArm");
  Collider* own = arm.getComponent<Collider>();
  ASSERT_FALSE(arm.ignoreCollision.empty());
  PhysicsWorld& world = engine.system<PhysicsWorld>();
  for (auto& other : arm.ignoreCollision) EXPECT_TRUE(world.isCollisionIgnored(*own, *other));
  Collider* torso = part(*man, "UpperTorso").getComponent<Collider>();
  ASSERT_TRUE(world.isCollisionIgnored(*own, *torso));
  state(arm).takeDamageToBodyPart(&source<LaserGun>(), {arm.transform().position2(), glm::vec2(1, 0)});
  // The laser only detaches; the cut state is what turns the contacts back on.
  ASSERT_TRUE(in<BodyPartFullState>(arm));
  for (auto& other : arm.ignoreCollision) EXPECT_TRUE(world.isCollisionIgnored(*own, *other));
  state(arm).takeDamageToBodyPart(nullptr, {200, arm.transform().position2(), glm::vec3(0)});
  ASSERT_TRUE(in<BodyPartCutState>(arm));
  for (auto& other : arm.ignoreCollision) EXPECT_FALSE(world.isCollisionIgnored(*own, *other));
  // Colliders before it in the character recorded it; those pairs stay as they were.
  EXPECT_TRUE(world.isCollisionIgnored(*own, *torso));
}

}  // namespace
}  // namespace bb::game
