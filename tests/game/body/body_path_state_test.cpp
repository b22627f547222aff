/*
 * Drives body segments through damage and checks what each kind of source does to health, wounds,
 * blood, sounds and coins. hitKindOf first sorts the source by class. TakeDamageToBodyPath then
 * reads a value list whose layout depends on that kind: point and direction for a bullet, falloff
 * and point for a blast, amount, point and direction when the source is null. A segment that runs
 * out of health moves from full to hurt, cut, pieced and destruction, and a cut also costs the
 * neighbour it hung from 100. Cutting a vital segment kills the whole character.
 */
#include "engine/audio/audio_system.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/ui_text.h"
#include "game/body/wall_damage_behavior.h"
#include "game/machines/explosives.h"
#include "game/machines/lazer_controller.h"
#include "game/monetization/coin_collection.h"
#include "game/weapons/bullet.h"
#include "game/weapons/laser_gun.h"
#include "game/weapons/melee_attack.h"
#include "tests/game/body/body_path_fixture.h"

#include <ostream>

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
// Sits directly under the type both laser sources convert to, with no weapon class between, so it
// resolves to Other.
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
  // The constant's initialiser declares the base as a side effect and yields true, so reading it
  // here confirms that the declaration has run before any kind is asked for.
  ASSERT_TRUE(kLongSwordDeclared);
  Engine engine;
  SceneObject& o = engine.createObject("sources");
  // The typed null pointers below carry only T. hitKindOf receives a real component, freshly added
  // to the one shared object.
  auto kind = [&]<class T>(T*) { return hitKindOf(&o.addComponent<T>()); };
  // No source is None, not Other: a null source stands for a neighbour's loss and still does
  // damage, while Other does none.
  EXPECT_EQ(hitKindOf(nullptr), HitKind::None);
  EXPECT_EQ(kind(static_cast<LazerController*>(nullptr)), HitKind::Laser);
  EXPECT_EQ(kind(static_cast<LaserGun*>(nullptr)), HitKind::Laser);
  EXPECT_EQ(kind(static_cast<MeleeAttack*>(nullptr)), HitKind::Melee);
  EXPECT_EQ(kind(static_cast<Sword*>(nullptr)), HitKind::Melee);
  EXPECT_EQ(kind(static_cast<TestBlade*>(nullptr)), HitKind::Melee);
  EXPECT_EQ(kind(static_cast<TestLongSword*>(nullptr)), HitKind::Other) << "its direct base is Sword";
  // This is why rubble, which shrugs off melee, also shrugs off a damaging wall.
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
  // Spawned by the constructor, so each test starts with one living man, and characters spawned
  // later come on top of him.
  RagdollController* man = nullptr;
  StateTest() { man = &spawn("man"); }
  // A flesh segment that is not vital: it can be cut and destroyed without killing the man. It
  // hangs from LeftUpperArm, which takes the loss when it comes off.
  BodyPath& arm() { return part(*man, "LeftLowerArm"); }
};

// The shortfall is kept on the segment, not in the state, so it outlives a change of state and the
// next one can subtract it.
TEST_F(StateTest, AShortfallGoesToRemainDamageAndHealthNeverGoesBelowZero) {
  BodyPath& a = arm();
  BodyPathState& s = state(a);
  EXPECT_EQ(s.curentHealth(), 100);
  s.setCurentHealth(7);
  EXPECT_EQ(a.remainDamage, 0);
  // Twelve below zero is stored as health 0 and remainDamage 12.
  s.setCurentHealth(-12);
  EXPECT_EQ(s.curentHealth(), 0);
  EXPECT_EQ(a.remainDamage, 12);
  s.setCurentHealth(40);  // a non-negative write leaves the shortfall as it was
  EXPECT_EQ(a.remainDamage, 12);
}

TEST_F(StateTest, AHeavyBlowPassesThroughHurtStraightToCut) {
  BodyPath& a = arm();
  // Set before the blow, because the hurt state takes its starting health from this field on
  // entry.
  a.healState_1 = 40;
  state(a).setCurentHealth(30);
  auto& sword = source<Sword>(80);
  state(a).TakeDamageToBodyPath(&sword, blow(a, a.transform().position2()));
  // 30 - 80 = -50: the hurt state starts at 40 - 50, so the same call goes on to cut.
  EXPECT_TRUE(in<BodyPathCutedState>(a));
  // The hurt state ended at 40 - 50 = -10. That 10 stays in remainDamage, but the cut state starts
  // at its full healState_2 without subtracting it.
  EXPECT_EQ(state(a).curentHealth(), a.healState_2);
  EXPECT_EQ(a.remainDamage, 10);
  frames(1);
  EXPECT_EQ(a.getComponent<HingeJoint2D>(), nullptr) << "cut off at its joint";
}

TEST_F(StateTest, ABlowToExactlyZeroEndsTheStateAndTheHurtStateTakesNoOverflow) {
  BodyPath& a = arm();
  a.healState_1 = 35;
  state(a).setCurentHealth(10);
  // 10 - 10 = 0 already ends the state. With no shortfall to carry, the hurt state starts at the
  // whole 35.
  state(a).TakeDamageToBodyPath(&source<MeleeAttack>(10), blow(a, a.transform().position2()));
  EXPECT_TRUE(in<BodyPathHurtState>(a));
  EXPECT_EQ(state(a).curentHealth(), 35);
}

TEST_F(StateTest, EachStateRefillsFromTheSegmentAndPiecedDiesIntoDestruction) {
  BodyPath& a = arm();
  BodyPath& upper = part(*man, "LeftUpperArm");
  // Taken while the segment exists, so its disappearance can be checked at the end without
  // touching the destroyed object.
  Ref<SceneObject> obj(&a.object());
  // Deals exactly the health that is left, so nothing carries over and each state shows its plain
  // refill. The state is looked up on each call because the previous kill replaced it.
  auto kill = [&] { state(a).TakeDamageToBodyPath(nullptr, {state(a).curentHealth(), glm::vec2(0, 0), glm::vec3(0)}); };
  kill();
  ASSERT_TRUE(in<BodyPathHurtState>(a));
  EXPECT_EQ(state(a).curentHealth(), a.healState_1);
  kill();
  ASSERT_TRUE(in<BodyPathCutedState>(a));
  EXPECT_EQ(state(a).curentHealth(), a.healState_2);
  // The parent took 100 when its forearm came off: from full into hurt, refilled.
  EXPECT_TRUE(in<BodyPathHurtState>(upper));
  EXPECT_EQ(state(upper).curentHealth(), upper.healState_1);
  kill();
  ASSERT_TRUE(in<BodyPathPieced>(a));
  EXPECT_EQ(state(a).curentHealth(), a.healState_2);
  kill();
  // Destruction is only marked at this point; the handle goes empty after the next frame.
  EXPECT_TRUE(a.object().isDestroying());
  frames(1);
  EXPECT_FALSE(obj);
  EXPECT_TRUE(man->isalive) << "an arm is not vital";
}

TEST_F(StateTest, AWoundedSegmentBleedsTenASecondAndDiesWithinASecondAtFiveHealth) {
  BodyPath& a = arm();
  state(a).TakeDamageToBodyPath(&source<Bullet>(10), {glm::vec3(a.transform().position2(), 0), glm::vec3(1, 0, 0)});
  ASSERT_TRUE(a.hurt);
  EXPECT_EQ(state(a).curentHealth(), 90);
  // Health is written directly, so only bleeding can bring about the change of state that follows.
  state(a).setCurentHealth(5);
  // Nothing touches it: the next bleeding tick, at most a second away, ends the full state.
  for (int i = 0; i < 62 && in<BodyFullPathState>(a); ++i) frames(1);
  EXPECT_TRUE(in<BodyPathHurtState>(a));
  // The tick takes 10 from 5, leaving -5, and the hurt state subtracts that 5 from its refill.
  EXPECT_EQ(state(a).curentHealth(), a.healState_1 - 5) << "the 5 below zero were carried over";
  // And it keeps bleeding in the next state: 10 a second.
  int before = state(a).curentHealth();
  // At 60 frames a second this is just over one second: enough for one tick after the one that
  // ended the loop, too short for two.
  frames(61);
  EXPECT_EQ(state(a).curentHealth(), before - 10);
}

TEST_F(StateTest, AnUnwoundedSegmentDoesNotBleed) {
  BodyPath& a = arm();
  // Two and a half seconds, so at least two bleeding ticks would have shown.
  frames(150);
  EXPECT_EQ(state(a).curentHealth(), 100);
  EXPECT_FALSE(a.hurt);
}

// ---------------------------------------------------------------- the reactions

TEST_F(StateTest, FleshHitByMeleeLosesHealthBleedsAndEarnsACoin) {
  BodyPath& a = arm();
  // The painter is set up before the blow in each test that reads a wound; the zero below is the
  // baseline for the stamped pixels.
  painter(a);
  ASSERT_EQ(woundPixels(a), 0);
  glm::vec2 p = a.transform().position2() + glm::vec2(0, -0.1f);
  state(a).TakeDamageToBodyPath(&source<Axe>(25), blow(a, p, {0, 1}));
  EXPECT_EQ(state(a).curentHealth(), 75);
  EXPECT_EQ(woundDiameter(a), 8);
  EXPECT_GT(woundPixels(a), 0) << "a cut is stamped into the arm's own picture";
  EXPECT_EQ(burstsShowing(*man), 1);
  EXPECT_TRUE(a.hurt);
  EXPECT_TRUE(a.localDripingParticle->activeSelf());
  EXPECT_EQ(coins(), 1);
  EXPECT_EQ(played("body_hit"), 1);
}

TEST_F(StateTest, CoinsGoThroughTheSceneCollectorWhenThereIsOne) {
  BodyPath& a = arm();
  state(a).TakeDamageToBodyPath(&source<Bullet>(5), {glm::vec3(a.transform().position2(), 0), glm::vec3(1, 0, 0)});
  EXPECT_EQ(coins(), 1) << "straight into the balance without one";
  SceneObject& hudObj = engine.createObject("CoinHUD");
  auto& text = engine.createObject("Coins", &hudObj).addComponent<UiText>();
  auto& collector = hudObj.addComponent<CoinCollection>();
  // Connected before the next coin arrives, since the collector writes the balance into this text.
  collector.textMeshPro = &text;
  state(a).TakeDamageToBodyPath(&source<Bullet>(5), {glm::vec3(a.transform().position2(), 0), glm::vec3(1, 0, 0)});
  EXPECT_EQ(coins(), 2);
  // The text shows the whole balance, including the coin earned before the collector existed.
  EXPECT_EQ(text.text, "2");
  engine.destroy(hudObj);
  frames(1);
  // The static handle must let go with its object, or later coins would be sent to a collector
  // that is gone.
  EXPECT_FALSE(CoinCollection::Instance);
}

TEST_F(StateTest, RubbleTakesNoMeleeHealthButStillSounds) {
  RagdollController& golem = spawn("golem", {4, 0});
  BodyPath& a = part(golem, "RightUpperArm");
  ASSERT_EQ(a.body_Material, body_material::rubble);
  painter(a);
  state(a).TakeDamageToBodyPath(&source<Sword>(60), blow(a, a.transform().position2()));
  EXPECT_EQ(state(a).curentHealth(), 100);
  EXPECT_EQ(woundDiameter(a), -1) << "no wound";
  EXPECT_FALSE(a.hurt);
  EXPECT_EQ(coins(), 0);
  EXPECT_EQ(played("brick_crumble"), 1);
  // A damaging wall counts as melee too; a bullet does hurt stone.
  frames(10);
  state(a).TakeDamageToBodyPath(&source<WallDamageBehavior>(60), blow(a, a.transform().position2()));
  EXPECT_EQ(state(a).curentHealth(), 100);
  // Only the melee kind is turned away by rubble: the bullet takes its full 15, from 100 to 85.
  state(a).TakeDamageToBodyPath(&source<Bullet>(15), {glm::vec3(a.transform().position2(), 0), glm::vec3(1, 0, 0)});
  EXPECT_EQ(state(a).curentHealth(), 85);
}

TEST_F(StateTest, SteelHitByMeleeShowsSparksAndASmallWoundButNoBlood) {
  RagdollController& robot = spawn("robot", {4, 0});
  BodyPath& a = part(robot, "UpperTorso");
  ASSERT_EQ(a.body_Material, body_material::steal);
  painter(a);
  state(a).TakeDamageToBodyPath(&source<MeleeAttack>(20), blow(a, a.transform().position2()));
  EXPECT_EQ(state(a).curentHealth(), 80);
  // Half the diameter an axe leaves in flesh.
  EXPECT_EQ(woundDiameter(a), 4);
  EXPECT_EQ(objectsNamed("Metal Hit"), 1) << "sparks where the blow landed";
  EXPECT_EQ(burstsShowing(robot), 0);
  EXPECT_FALSE(a.hurt) << "steel does not start bleeding";
  EXPECT_EQ(coins(), 0);
  EXPECT_EQ(played("metal_hit"), 1);
  // The effect's lifetime in frames at 60 a second, plus a few to spare so that rounding cannot
  // fail the check.
  frames(static_cast<int>(BodyPath::kHitEffectSeconds * 60) + 5);
  EXPECT_EQ(objectsNamed("Metal Hit"), 0) << "the sparks clean up after themselves";
}

TEST_F(StateTest, ALaserCutsAtTheJointAndTakesNoHealth) {
  // One man for each laser class, 16 units apart, so cutting one leaves the other alone.
  for (bool gun : {false, true}) {
    RagdollController& c = spawn("man", {gun ? 8.0f : -8.0f, 0});
    BodyPath& a = part(c, "RightUpperLeg");
    BodyPath& hips = part(c, "LowerTorso");
    painter(a);
    // Both branches are cast to the common base because the conditional needs a single type. The
    // 500 is there to be ignored: a laser detaches and never reads it as health.
    TakeDamageBehavior& laser = gun ? static_cast<TakeDamageBehavior&>(source<LaserGun>(500))
                                    : static_cast<TakeDamageBehavior&>(source<LazerController>(500));
    glm::vec2 p = a.transform().position2();
    state(a).TakeDamageToBodyPath(&laser, {p, glm::vec2(0, 1)});
    EXPECT_EQ(state(a).curentHealth(), 100) << gun;
    EXPECT_TRUE(in<BodyFullPathState>(a)) << gun;
    EXPECT_EQ(woundDiameter(a), 8);
    // The loss goes to the segment the leg hung from. Its 100 health falls to exactly zero, while
    // the severed leg keeps all of its own.
    EXPECT_TRUE(in<BodyPathHurtState>(hips)) << "the hips took 100";
    frames(1);
    EXPECT_EQ(a.getComponent<HingeJoint2D>(), nullptr);
    EXPECT_FALSE(c.RightLegValid());
    EXPECT_TRUE(c.LeftLegValid());
  }
  EXPECT_EQ(coins(), 2);
}

TEST_F(StateTest, BulletsWoundSmallAndSprayBackTowardsTheShooter) {
  BodyPath& a = arm();
  painter(a);
  glm::vec3 p(a.transform().position2(), 0);
  // The dart counts as a bullet through its direct base. It flies along +x, so back towards the
  // shooter is 180 degrees; the check below takes the absolute value because -180 is the same
  // direction.
  state(a).TakeDamageToBodyPath(&source<TestDart>(12), {p, glm::vec3(1, 0, 0)});
  EXPECT_EQ(state(a).curentHealth(), 88);
  EXPECT_EQ(woundDiameter(a), 2);
  // The dripping follows the wound and points back along the flight.
  EXPECT_NEAR(std::fabs(a.localDripingParticle->transform().rotation()), 180, 1e-3);
  EXPECT_EQ(coins(), 1);
}

struct BlastCase {
  // Scales both damage and wound size, and may lie outside 0 to 1.
  float f;
  int damage;
  int healthTaken;
  int diameter;
};
// Found by the test framework through the argument's type, so a failing case is reported by its
// numbers and not as raw bytes.
void PrintTo(const BlastCase& c, std::ostream* os) { *os << "falloff " << c.f << ", damage " << c.damage; }

class Blasts : public StateTest, public ::testing::WithParamInterface<BlastCase> {};

TEST_P(Blasts, ScaleDamageAndWoundByTheFalloff) {
  const BlastCase& b = GetParam();
  BodyPath& a = part(*man, "MiddleTorso");
  painter(a);
  state(a).TakeDamageToBodyPath(&source<TestBlast>(b.damage), {b.f, a.transform().position2()});
  // Written as health lost, so a negative falloff gives a negative number.
  EXPECT_EQ(100 - state(a).curentHealth(), b.healthTaken);
  EXPECT_EQ(woundDiameter(a), b.diameter);
  EXPECT_EQ(burstsShowing(*man), 1);
}

INSTANTIATE_TEST_SUITE_P(Falloff, Blasts,
                         ::testing::Values(BlastCase{0.5f, 60, 30, 12}, BlastCase{1, 40, 40, 20},
                                           BlastCase{1.5f, 40, 60, 20}, BlastCase{-0.2f, 40, -8, 5},
                                           BlastCase{0.33f, 10, 3, 9}));

TEST_F(StateTest, ANeighboursLossHurtsBy100AtAPointWithAWoundAndDripping) {
  BodyPath& a = arm();
  painter(a);
  state(a).TakeDamageToBodyPath(nullptr, {100, glm::vec2(0.1f, 0.9f), glm::vec3(0, -1, 0)});
  EXPECT_TRUE(in<BodyPathHurtState>(a));
  EXPECT_EQ(woundDiameter(a), 10);
  EXPECT_TRUE(a.hurt);
  // The dripping moves to the point passed in, not to the segment's centre.
  EXPECT_NEAR(a.localDripingParticle->transform().position().y, 0.9f, 1e-4);
  EXPECT_EQ(burstsShowing(*man), 0) << "no burst for a neighbour's loss";
  EXPECT_EQ(coins(), 0);
}

TEST_F(StateTest, OtherSourcesDoNothing) {
  BodyPath& a = arm();
  state(a).TakeDamageToBodyPath(&source<TestPower>(99), {glm::vec2(0, 0)});
  // The values have the layout a blast expects, so it is the source's kind alone that stops it.
  state(a).TakeDamageToBodyPath(&source<Explosives>(99), {1.0f, glm::vec2(0, 0)});
  state(a).TakeDamageToBodyPath(&source<TestLongSword>(99), blow(a, {0, 0}));
  EXPECT_EQ(state(a).curentHealth(), 100);
  EXPECT_FALSE(a.hurt);
}

TEST_F(StateTest, AMalformedBlowIsIgnored) {
  BodyPath& a = arm();
  // An empty list, then a point with no direction: both are too short for a melee blow and must be
  // dropped before any health is taken.
  state(a).TakeDamageToBodyPath(&source<Sword>(50), {});
  state(a).TakeDamageToBodyPath(&source<Sword>(50), {glm::vec2(1, 1)});
  EXPECT_EQ(state(a).curentHealth(), 100);
}

TEST_F(StateTest, AnArrowAtExactlyZeroWaitsForTheNextBleedingTick) {
  BodyPath& a = arm();
  painter(a);
  state(a).setCurentHealth(20);
  // Unlike a blow or a bite, an arrow takes health without ending the state. The segment stays
  // full at zero health until the wound's bleeding tick notices.
  state(a).HitArrow(glm::vec3(a.transform().position2(), 0), {0, 0, -1}, 20);
  EXPECT_EQ(state(a).curentHealth(), 0);
  EXPECT_TRUE(in<BodyFullPathState>(a));
  EXPECT_EQ(woundDiameter(a), 1);
  EXPECT_TRUE(a.hurt);
  frames(62);
  EXPECT_TRUE(in<BodyPathHurtState>(a));
}

TEST_F(StateTest, ABiteWoundsEarnsAndKillsAtOnce) {
  BodyPath& a = arm();
  painter(a);
  state(a).setCurentHealth(6);
  // 6 - 6 = 0 ends the state within the same call.
  state(a).AnimalAttack(6, a.transform().position2(), {0, 1});
  EXPECT_TRUE(in<BodyPathHurtState>(a));
  EXPECT_EQ(woundDiameter(a), 4);
  EXPECT_EQ(coins(), 1);
}

// ---------------------------------------------------------------- death of the character

TEST_F(StateTest, CuttingAVitalSegmentKillsTheCharacterAndLeavesTheListOnce) {
  ASSERT_EQ(hud->liveCharacters(), 1);
  BodyPath& head = part(*man, "Head");
  ASSERT_TRUE(head.requireForAlive);
  // Losing the joint is what kills here, as a laser takes no health from the head.
  state(head).TakeDamageToBodyPath(&source<LazerController>(), {head.transform().position2(), glm::vec2(1, 0)});
  EXPECT_FALSE(man->isalive);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(hud->liveCharacters(), 0);
  // The balances are still present but hold nothing up. They are removed only when the segment
  // dies in the cut state.
  for (auto* b : man->object().getComponentsInChildren<Balance>(true)) EXPECT_EQ(b->currentBalanceForce, 0);
  // Cut again after death: announced again, still listed nowhere.
  BodyPath& torso = part(*man, "UpperTorso");
  state(torso).TakeDamageToBodyPath(&source<LazerController>(), {torso.transform().position2(), glm::vec2(1, 0)});
  // The death announcement repeats for each vital segment cut, so whoever listens must cope with
  // hearing it twice; the live list drops the man just once.
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(hud->liveCharacters(), 0);
  // Destroying the character later does not change the count either.
  engine.destroy(man->object());
  frames(1);
  EXPECT_EQ(hud->liveCharacters(), 0);
}

TEST_F(StateTest, AVitalSegmentDyingInTheCutStateTakesEveryBalanceAway) {
  BodyPath& head = part(*man, "Head");
  // 100 - 1000 leaves 900 over, which uses up the hurt state as well. The cut state starts whole,
  // so a second blow is needed to end it.
  state(head).TakeDamageToBodyPath(nullptr, {1000, glm::vec2(0, 0), glm::vec3(0)});
  ASSERT_TRUE(in<BodyPathCutedState>(head)) << "full and hurt in one blow; the cut state takes no overflow";
  EXPECT_EQ(state(head).curentHealth(), head.healState_2);
  state(head).TakeDamageToBodyPath(nullptr, {1000, glm::vec2(0, 0), glm::vec3(0)});
  EXPECT_TRUE(in<BodyPathPieced>(head));
  frames(1);
  EXPECT_TRUE(man->object().getComponentsInChildren<Balance>(true).empty());
}

TEST_F(StateTest, ACutSegmentCollidesAgainWithTheCollidersItRecorded) {
  // This is the upper arm, and the local name hides the arm() helper, which returns the lower one.
  BodyPath& arm = part(*man, "LeftUpperArm");
  Collider* own = arm.getComponent<Collider>();
  // Without this, the loops below would pass on an empty list and prove nothing.
  ASSERT_FALSE(arm.igroneCollision.empty());
  PhysicsWorld& world = engine.system<PhysicsWorld>();
  for (auto& other : arm.igroneCollision) EXPECT_TRUE(world.isCollisionIgnored(*own, *other));
  Collider* torso = part(*man, "UpperTorso").getComponent<Collider>();
  ASSERT_TRUE(world.isCollisionIgnored(*own, *torso));
  state(arm).TakeDamageToBodyPath(&source<LaserGun>(), {arm.transform().position2(), glm::vec2(1, 0)});
  // The laser only detaches; the cut state is what turns the contacts back on.
  ASSERT_TRUE(in<BodyFullPathState>(arm));
  for (auto& other : arm.igroneCollision) EXPECT_TRUE(world.isCollisionIgnored(*own, *other));
  // 200 empties the full state and carries 100 into the hurt state, enough to finish that too and
  // reach the cut.
  state(arm).TakeDamageToBodyPath(nullptr, {200, arm.transform().position2(), glm::vec3(0)});
  ASSERT_TRUE(in<BodyPathCutedState>(arm));
  for (auto& other : arm.igroneCollision) EXPECT_FALSE(world.isCollisionIgnored(*own, *other));
  // Colliders before it in the character recorded it; those pairs stay as they were.
  EXPECT_TRUE(world.isCollisionIgnored(*own, *torso));
}

}  // namespace
}  // namespace bb::game
