// Bleeding by the setting: one light cut on an arm, then nothing but time. Until destroyed (the
// default) the arm weakens through every state, drips faster and darkens as it goes, and its end
// takes the body with it; until hurt the bleeding stops where the arm is hurt; off, the cut only
// takes its health.
#include "engine/render/particle_emitter.h"
#include "engine/render/sprite_renderer.h"
#include "game/body/bleeding_setting.h"
#include "tests/game/body/body_part_fixture.h"

namespace bb::game {
namespace {

using testing::CharacterFixture;

struct Bleeding : CharacterFixture {
  RagdollController* man = nullptr;
  float armShade = 1;  // the arm's own tint (the far arm is drawn darker)
  void start(BleedingMode mode) {
    BleedingSetting::of(engine).setMode(mode);
    man = &spawn("man");
    BodyPart& arm = part(*man, "LeftUpperArm");
    armShade = arm.getComponent<SpriteRenderer>()->color.r;
    state(arm).takeDamageToBodyPart(blow(arm, 10, arm.transform().position2() + glm::vec2(0, -0.1f)));
    ASSERT_EQ(state(arm).currentHealth(), 90);
  }
  // Seconds of play, in tenths of a second (bleeding goes by frame time).
  void seconds(float s) { frames(static_cast<int>(s * 10), 0.1f); }
  static ParticleEmitter& drip(BodyPart& p) {
    return *p.localDrippingParticle->getComponentsInChildren<ParticleEmitter>(true).front();
  }
  // The share of its own colour the segment shows.
  float brightness(BodyPart& p) { return p.getComponent<SpriteRenderer>()->color.r / armShade; }
  int segmentsLeft() { return static_cast<int>(man->object().getComponentsInChildren<BodyPart>().size()); }
};

TEST_F(Bleeding, UntilDestroyedOneLightCutEndsWithTheWholeBodyCrumbling) {
  start(BleedingMode::UntilDestroyed);
  BodyPart& arm = part(*man, "LeftUpperArm");
  Ref<BodyPart> armRef(&arm);
  ASSERT_TRUE(arm.hurt);
  const float rate = drip(arm).rateOverTime;
  seconds(9.5f);
  EXPECT_TRUE(in<BodyPartHurtState>(arm)) << "90 health at 10 a second";
  float lastRate = drip(arm).rateOverTime, lastBright = brightness(arm);
  EXPECT_GT(lastRate, rate);
  EXPECT_LT(lastBright, 1);
  // Weaker in every later state: more drips, darker.
  for (int i = 0; i < 2 && armRef; ++i) {
    auto stateOf = [&arm]() -> const std::type_info& {
      const BodyPartState& state = *arm.currentState;
      return typeid(state);
    };
    const std::type_info& was = stateOf();
    while (armRef && stateOf() == was) seconds(1);
    if (!armRef) break;
    EXPECT_GT(drip(arm).rateOverTime, lastRate);
    EXPECT_LT(brightness(arm), lastBright);
    lastRate = drip(arm).rateOverTime;
    lastBright = brightness(arm);
  }
  EXPECT_LE(lastRate, rate * BodyPart::kMostDripping + 1e-3f);
  EXPECT_GE(lastBright, BodyPart::kDarkest - 1e-3f);
  seconds(120);
  EXPECT_FALSE(armRef) << "bled until destroyed";
  EXPECT_FALSE(man->isAlive);
  EXPECT_EQ(segmentsLeft(), 0) << "every segment went, one after the other";
}

TEST_F(Bleeding, UntilHurtItStopsWhereTheArmIsHurt) {
  start(BleedingMode::UntilHurt);
  BodyPart& arm = part(*man, "LeftUpperArm");
  ASSERT_TRUE(arm.hurt);
  ASSERT_TRUE(drip(arm).isPlaying());
  seconds(9.5f);
  ASSERT_TRUE(in<BodyPartHurtState>(arm));
  seconds(60);
  EXPECT_TRUE(in<BodyPartHurtState>(arm));
  EXPECT_EQ(state(arm).currentHealth(), arm.hurtHealth) << "no more bleeding once hurt";
  EXPECT_FALSE(drip(arm).isPlaying()) << "and no more dripping";
  EXPECT_TRUE(man->isAlive);
  EXPECT_EQ(segmentsLeft(), 12);
  // A new wound on the hurt arm does not start it again; one on an unhurt segment does.
  state(arm).takeDamageToBodyPart(blow(arm, 5, arm.transform().position2()));
  frames(5);
  EXPECT_FALSE(drip(arm).isPlaying());
  BodyPart& leg = part(*man, "RightLowerLeg");
  state(leg).takeDamageToBodyPart(blow(leg, 5, leg.transform().position2()));
  EXPECT_TRUE(leg.hurt);
  seconds(3.5f);
  EXPECT_EQ(state(leg).currentHealth(), 65);
}

TEST_F(Bleeding, OffACutOnlyTakesItsHealth) {
  start(BleedingMode::Off);
  BodyPart& arm = part(*man, "LeftUpperArm");
  EXPECT_GT(burstsShowing(*man), 0) << "the blow still sprays its blood";
  EXPECT_FALSE(arm.hurt);
  EXPECT_FALSE(arm.localDrippingParticle->activeSelf());
  seconds(30);
  EXPECT_TRUE(in<BodyPartFullState>(arm));
  EXPECT_EQ(state(arm).currentHealth(), 90);
  EXPECT_FLOAT_EQ(brightness(arm), 1);
  EXPECT_EQ(segmentsLeft(), 12);
}

TEST_F(Bleeding, DarkeningKeepsAColourThePlayerGave) {
  BodyPart& arm = part(spawn("man"), "LeftUpperArm");
  arm.getComponent<SpriteRenderer>()->color = Color{0.2f, 0.8f, 0.4f, 1};
  state(arm).takeDamageToBodyPart(blow(arm, 10, arm.transform().position2()));
  state(arm).takeDamageToBodyPart(neighbourLoss(90 + arm.hurtHealth / 2));
  ASSERT_TRUE(in<BodyPartHurtState>(arm));
  frames(1);
  const Color c = arm.getComponent<SpriteRenderer>()->color;
  const float k = 1 - (1 - BodyPart::kDarkest) * arm.weakness();
  EXPECT_NEAR(c.r, 0.2f * k, 1e-3f);
  EXPECT_NEAR(c.g, 0.8f * k, 1e-3f);
  EXPECT_NEAR(c.b, 0.4f * k, 1e-3f);
  EXPECT_FLOAT_EQ(c.a, 1);
}

}  // namespace
}  // namespace bb::game
