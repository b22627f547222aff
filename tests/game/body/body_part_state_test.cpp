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

#include <ostream>

namespace bb::game {

namespace {

using testing::CharacterFixture;

// ---------------------------------------------------------------- health and transitions

struct StateTest : CharacterFixture {
  RagdollController* man = nullptr;
  StateTest() { man = &spawn("man"); }
  BodyPart& arm() { return part(*man, "LeftLowerArm"); }
};

// The kind a sender puts in its hit decides the reaction; the sender's class plays no part.
TEST_F(StateTest, TheHitsKindDecidesNotTheSendersClass) {
  BodyPart& a = arm();
  painter(a);
  Hit h = source<Bullet>(25).hit(HitKind::Melee);  // a bullet component sending a blade's blow
  Hit b = blow(a, 0, a.transform().position2());
  h.contact = b.contact;
  state(a).takeDamageToBodyPart(h);
  EXPECT_EQ(state(a).currentHealth(), 75);
  EXPECT_EQ(woundDiameter(a), 8) << "a blade's wound, not a bullet's";

  BodyPart& leg = part(*man, "RightUpperLeg");
  leg.takeHit(source<Sword>(99).hit(HitKind::Laser));
  EXPECT_EQ(state(leg).currentHealth(), 100);
  frames(1);
  EXPECT_EQ(leg.getComponent<HingeJoint2D>(), nullptr) << "a sword's laser hit cuts like any laser";
}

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
  state(a).takeDamageToBodyPart(blow(a, 80, a.transform().position2()));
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
  state(a).takeDamageToBodyPart(blow(a, 10, a.transform().position2()));
  EXPECT_TRUE(in<BodyPartHurtState>(a));
  EXPECT_EQ(state(a).currentHealth(), 35);
}

TEST_F(StateTest, EachStateRefillsFromTheSegmentAndPiecedDiesIntoDestruction) {
  BodyPart& a = arm();
  BodyPart& upper = part(*man, "LeftUpperArm");
  Ref<SceneObject> obj(&a.object());
  auto kill = [&] { state(a).takeDamageToBodyPart(neighbourLoss(state(a).currentHealth())); };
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
  state(a).takeDamageToBodyPart(bullet(10, a.transform().position2()));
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

// A melee blow by the segment's material: flesh loses health, is cut, bleeds and earns a coin;
// steel loses health, is scraped and sparks (the sparks clean up after themselves), no blood;
// stone takes nothing. Each sounds its own hit.
struct MaterialBlow {
  const char* name;
  const char* character;
  const char* segment;
  BodyMaterial material;
  int healthAfter;    // of 100, after a blow of 25
  int woundDiameter;  // -1: no wound
  int bursts;         // blood bursts showing
  bool bleeds;
  int coins;
  int sparks;  // "Metal Hit" effects
  const char* sound;
};

void PrintTo(const MaterialBlow& m, std::ostream* os) { *os << m.name; }

class MeleeByMaterial : public StateTest, public ::testing::WithParamInterface<MaterialBlow> {};

TEST_P(MeleeByMaterial, TakesWoundsAndBleedsAsTheMaterialSays) {
  const MaterialBlow& want = GetParam();
  RagdollController& who = std::string(want.character) == "man" ? *man : spawn(want.character, {4, 0});
  BodyPart& a = part(who, want.segment);
  ASSERT_EQ(a.material, want.material);
  painter(a);
  const int woundPixelsBefore = woundPixels(a);  // stone's own art has a few of the colours
  state(a).takeDamageToBodyPart(blow(a, 25, a.getComponent<Collider>()->bounds().center(), {0, 1}));
  EXPECT_EQ(state(a).currentHealth(), want.healthAfter);
  EXPECT_EQ(woundDiameter(a), want.woundDiameter);
  EXPECT_EQ(woundPixels(a) > woundPixelsBefore, want.woundDiameter > 0)
      << "the wound is stamped into the segment's own picture";
  EXPECT_EQ(burstsShowing(who), want.bursts);
  EXPECT_EQ(a.hurt, want.bleeds);
  EXPECT_EQ(a.localDrippingParticle->activeSelf(), want.bleeds);
  EXPECT_EQ(coins(), want.coins);
  EXPECT_EQ(objectsNamed("Metal Hit"), want.sparks);
  EXPECT_EQ(played(want.sound), 1);
  frames(static_cast<int>(BodyPart::kHitEffectSeconds * 60) + 5);
  EXPECT_EQ(objectsNamed("Metal Hit"), 0) << "effects clean up after themselves";
}

INSTANTIATE_TEST_SUITE_P(Materials, MeleeByMaterial,
                         ::testing::Values(MaterialBlow{"Flesh", "man", "LeftLowerArm", BodyMaterial::Human, 75, 8, 1,
                                                        true, 1, 0, "body_hit"},
                                           MaterialBlow{"Steel", "robot", "UpperTorso", BodyMaterial::Steel, 75, 4, 0,
                                                        false, 0, 1, "metal_hit"},
                                           MaterialBlow{"Stone", "golem", "RightUpperArm", BodyMaterial::Rubble, 100,
                                                        -1, 0, false, 0, 0, "brick_crumble"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StateTest, StoneTakesNoBlowsButBulletsHurtIt) {
  RagdollController& golem = spawn("golem", {4, 0});
  BodyPart& a = part(golem, "RightUpperArm");
  ASSERT_EQ(a.material, BodyMaterial::Rubble);
  for (int i = 0; i < 3; ++i) {
    state(a).takeDamageToBodyPart(blow(a, 60, a.transform().position2()));
    frames(10);
  }
  EXPECT_EQ(state(a).currentHealth(), 100);
  state(a).takeDamageToBodyPart(bullet(15, a.transform().position2()));
  EXPECT_EQ(state(a).currentHealth(), 85);
}

TEST_F(StateTest, CoinsGoThroughTheSceneCollectorWhenThereIsOne) {
  BodyPart& a = arm();
  state(a).takeDamageToBodyPart(bullet(5, a.transform().position2()));
  EXPECT_EQ(coins(), 1) << "straight into the balance without one";
  SceneObject& hudObj = engine.createObject("CoinHUD");
  auto& text = engine.createObject("Coins", &hudObj).addComponent<UiText>();
  auto& collector = hudObj.addComponent<CoinCollection>();
  collector.coinText = &text;
  state(a).takeDamageToBodyPart(bullet(5, a.transform().position2()));
  EXPECT_EQ(coins(), 2);
  EXPECT_EQ(text.text, "2");
  engine.destroy(hudObj);
  frames(1);
  EXPECT_FALSE(CoinCollection::existing(engine));
}

// A laser hit reaches the segment through its own entry point and cuts it off at once, whatever
// its health and state, without taking any.
TEST_F(StateTest, ALaserHitCutsTheSegmentOffAtOnceAndTakesNoHealth) {
  struct Case {
    const char* sender;
    bool hurtFirst;
  };
  float x = -8;
  for (const Case& k : {Case{"laser trap", false}, Case{"laser gun", true}}) {
    SCOPED_TRACE(k.sender);
    RagdollController& c = spawn("man", {x += 8, 0});
    BodyPart& a = part(c, "RightUpperLeg");
    BodyPart& hips = part(c, "LowerTorso");
    if (k.hurtFirst) {
      state(a).takeDamageToBodyPart(neighbourLoss(100));
      ASSERT_TRUE(in<BodyPartHurtState>(a));
    }
    const int health = state(a).currentHealth();
    painter(a);
    TakeDamageBehavior& sender = k.hurtFirst ? static_cast<TakeDamageBehavior&>(source<LaserGun>(500))
                                             : static_cast<TakeDamageBehavior&>(source<LaserController>(500));
    Hit beam = sender.hit(HitKind::Laser);
    beam.point = a.transform().position2();
    beam.direction = {0, 1};
    a.takeHit(beam);
    EXPECT_EQ(state(a).currentHealth(), health);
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
  state(a).takeDamageToBodyPart(bullet(12, glm::vec2(p)));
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
void PrintTo(const BlastCase& c, std::ostream* os) { *os << "falloff " << c.f << ", damage " << c.damage; }

class Blasts : public StateTest, public ::testing::WithParamInterface<BlastCase> {};

TEST_P(Blasts, ScaleDamageAndWoundByTheFalloff) {
  const BlastCase& b = GetParam();
  BodyPart& a = part(*man, "MiddleTorso");
  painter(a);
  state(a).takeDamageToBodyPart(blast(b.damage, b.f, a.transform().position2()));
  EXPECT_EQ(100 - state(a).currentHealth(), b.healthTaken);
  EXPECT_EQ(woundDiameter(a), b.diameter);
  EXPECT_EQ(burstsShowing(*man), 1);
}

INSTANTIATE_TEST_SUITE_P(Falloff, Blasts,
                         ::testing::Values(BlastCase{0.5f, 60, 30, 12}, BlastCase{1, 40, 40, 20},
                                           BlastCase{1.5f, 40, 60, 20}, BlastCase{-0.2f, 40, 0, 5},
                                           BlastCase{0.33f, 10, 3, 9}));

TEST_F(StateTest, ANeighboursLossHurtsBy100AtAPointWithAWoundAndDripping) {
  BodyPart& a = arm();
  painter(a);
  state(a).takeDamageToBodyPart(neighbourLoss(100, {0.1f, 0.9f}, {0, -1}));
  EXPECT_TRUE(in<BodyPartHurtState>(a));
  EXPECT_EQ(woundDiameter(a), 10);
  EXPECT_TRUE(a.hurt);
  EXPECT_NEAR(a.localDrippingParticle->transform().position().y, 0.9f, 1e-4);
  EXPECT_EQ(burstsShowing(*man), 0) << "no burst for a neighbour's loss";
  EXPECT_EQ(coins(), 0);
}

// Fire, ice, acid and paint act on the segment itself; its health state ignores them.
TEST_F(StateTest, EffectKindsTakeNoHealthInTheState) {
  BodyPart& a = arm();
  for (HitKind kind : {HitKind::Fire, HitKind::Ice, HitKind::Acid, HitKind::Paint})
    state(a).takeDamageToBodyPart(hitOf(kind, 99, a.transform().position2()));
  EXPECT_EQ(state(a).currentHealth(), 100);
  EXPECT_FALSE(a.hurt);
}

TEST_F(StateTest, AMeleeHitWithoutAContactIsIgnored) {
  BodyPart& a = arm();
  state(a).takeDamageToBodyPart(hitOf(HitKind::Melee, 50, a.transform().position2()));
  EXPECT_EQ(state(a).currentHealth(), 100);
}

TEST_F(StateTest, AnArrowAtExactlyZeroWaitsForTheNextBleedingTick) {
  BodyPart& a = arm();
  painter(a);
  state(a).setCurrentHealth(20);
  state(a).takeDamageToBodyPart(hitOf(HitKind::Arrow, 20, a.transform().position2()));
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
  state(a).takeDamageToBodyPart(hitOf(HitKind::Animal, 6, a.transform().position2(), {0, 1}));
  EXPECT_TRUE(in<BodyPartHurtState>(a));
  EXPECT_EQ(woundDiameter(a), 4);
  EXPECT_EQ(coins(), 1);
}

// ---------------------------------------------------------------- death of the character

TEST_F(StateTest, CuttingAVitalSegmentKillsTheCharacterAndLeavesTheListOnce) {
  ASSERT_EQ(hud->liveCharacters(), 1);
  BodyPart& head = part(*man, "Head");
  ASSERT_TRUE(head.requireForAlive);
  state(head).takeDamageToBodyPart(laser(head.transform().position2()));
  EXPECT_FALSE(man->isAlive);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(hud->liveCharacters(), 0);
  for (auto* b : man->object().getComponentsInChildren<Balance>(true)) EXPECT_EQ(b->currentBalanceForce, 0);
  // Cut again after death: announced again, still listed nowhere.
  BodyPart& torso = part(*man, "UpperTorso");
  state(torso).takeDamageToBodyPart(laser(torso.transform().position2()));
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(hud->liveCharacters(), 0);
  // Destroying the character later does not change the count either.
  engine.destroy(man->object());
  frames(1);
  EXPECT_EQ(hud->liveCharacters(), 0);
}

TEST_F(StateTest, AVitalSegmentDyingInTheCutStateTakesEveryBalanceAway) {
  BodyPart& head = part(*man, "Head");
  state(head).takeDamageToBodyPart(neighbourLoss(1000));
  ASSERT_TRUE(in<BodyPartCutState>(head)) << "full and hurt in one blow; the cut state takes no overflow";
  EXPECT_EQ(state(head).currentHealth(), head.cutHealth);
  state(head).takeDamageToBodyPart(neighbourLoss(1000));
  EXPECT_TRUE(in<BodyPartPiecedState>(head));
  frames(1);
  EXPECT_TRUE(man->object().getComponentsInChildren<Balance>(true).empty());
}

// A limb that falls off, by a laser or beaten down to the cut state, collides with the body it
// left: at once with the head and torso (it used to keep passing through those, which come before
// it in the character), with the other limbs once it is clear of them (in a side view they lie in
// the same place). Its own lower segment, still hinged to it, does not collide with it.
TEST_F(StateTest, ALimbCutOffCollidesWithTheBodyItLeft) {
  PhysicsWorld& world = engine.system<PhysicsWorld>();
  struct Cut {
    const char* how;
    void (*cut)(StateTest&, BodyPart&);
  };
  const Cut cuts[] = {
      {"laser", [](StateTest&, BodyPart& a) { state(a).takeDamageToBodyPart(laser(a.transform().position2())); }},
      {"beaten down", [](StateTest&, BodyPart& a) { state(a).takeDamageToBodyPart(neighbourLoss(1000)); }},
  };
  float x = 3;
  for (const Cut& c : cuts) {
    SCOPED_TRACE(c.how);
    RagdollController& who = spawn("man", {x, 0});
    x += 3;
    auto collider = [&](const char* segment) { return part(who, segment).getComponent<Collider>(); };
    Collider* upper = collider("LeftUpperArm");
    Collider* lower = collider("LeftLowerArm");
    const char* trunk[] = {"Head", "UpperTorso", "MiddleTorso", "LowerTorso"};
    for (const char* t : trunk) ASSERT_TRUE(world.isCollisionIgnored(*upper, *collider(t))) << t;
    c.cut(*this, part(who, "LeftUpperArm"));
    ASSERT_FALSE(who.leftHandValid());
    for (const char* t : trunk) {
      EXPECT_FALSE(world.isCollisionIgnored(*upper, *collider(t))) << t;
      EXPECT_FALSE(world.isCollisionIgnored(*lower, *collider(t))) << "the lower arm goes with it: " << t;
    }
    EXPECT_TRUE(world.isCollisionIgnored(*upper, *lower));
    // The other arm lies over it: not yet; moved clear of it, from the next frame on.
    Collider* otherArm = collider("RightUpperArm");
    EXPECT_TRUE(world.isCollisionIgnored(*upper, *otherArm));
    frames(1);
    EXPECT_TRUE(world.isCollisionIgnored(*upper, *otherArm));
    for (const char* s : {"LeftUpperArm", "LeftLowerArm"}) {
      auto* rb = part(who, s).getComponent<Rigidbody2D>();
      rb->setPosition(rb->position() + glm::vec2(0, 2));
    }
    frames(1);
    EXPECT_FALSE(world.isCollisionIgnored(*upper, *otherArm));
    EXPECT_FALSE(world.isCollisionIgnored(*lower, *otherArm));
    // The rest of the body still ignores itself.
    EXPECT_TRUE(world.isCollisionIgnored(*collider("UpperTorso"), *collider("RightUpperArm")));
  }
}

}  // namespace
}  // namespace bb::game
