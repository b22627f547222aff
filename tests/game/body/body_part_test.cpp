/*
 * Drives a segment through its own entry points, such as burning, freezing, acid, detaching,
 * destroying, grabbing and tapping, and checks what reaches its neighbours and its character. The
 * fixture spawns a man before each test, and the tests then pick segments from him by name. Health
 * states, wounds and death counts are checked straight after the call that causes them. Components
 * and objects go away only when a frame runs, so checks that something is gone come after
 * frames(1).
 */
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/sprite_renderer.h"
#include "game/body/body_texture_handle.h"
#include "game/weapons/melee_attack.h"
#include "tests/game/body/body_part_fixture.h"

#include <glm/geometric.hpp>

namespace bb::game {
namespace {

using testing::CharacterFixture;

struct PartTest : CharacterFixture {
  RagdollController* man = nullptr;
  PartTest() {
    // Nothing runs fire or acid to its end in these tests; the effects need no templates.
    BodyTextureHandle::waterTest = [](const SceneObject&) { return false; };
    man = &spawn("man");
  }
  // The hook is static, so without this reset the lambda would stay installed for tests that run
  // later in the same process.
  ~PartTest() override { BodyTextureHandle::waterTest = nullptr; }
  bool hasBalance(const char* segment) { return part(*man, segment).getComponent<Balance>() != nullptr; }
};

TEST_F(PartTest, BurningOrFreezingAVitalSegmentKillsOnlyALivingCharacter) {
  BodyPart& arm = part(*man, "RightUpperArm");
  arm.affectHot();
  EXPECT_TRUE(arm.textureHandle->isFiring);
  EXPECT_TRUE(man->isAlive) << "an arm only burns";
  BodyPart& head = part(*man, "Head");
  head.affectIce();
  EXPECT_TRUE(head.textureHandle->iceBodyProcessing);
  EXPECT_FALSE(man->isAlive);
  EXPECT_EQ(deaths, 1);
  // The upper torso is vital too, so the count staying at 1 comes from the character being dead
  // already, not from the choice of segment.
  part(*man, "UpperTorso").affectHot();
  EXPECT_EQ(deaths, 1) << "a dead character is not killed again by fire";
}

TEST_F(PartTest, AcidTakesTheBalanceAwayButDoesNotKill) {
  BodyPart& leg = part(*man, "LeftUpperLeg");
  ASSERT_TRUE(hasBalance("LeftUpperLeg"));
  leg.acidAttack();
  EXPECT_TRUE(leg.textureHandle->acidApplied);
  frames(1);
  EXPECT_FALSE(hasBalance("LeftUpperLeg"));
  EXPECT_TRUE(hasBalance("RightUpperLeg"));
  // The head would end the character by fire or ice; acid on the same segment leaves it alive.
  part(*man, "Head").acidAttack();
  EXPECT_TRUE(man->isAlive);
}

TEST_F(PartTest, DetachingHurtsTheParentAtItsNearestPointAndForgetsIt) {
  BodyPart& fore = part(*man, "RightLowerArm");
  BodyPart& upper = part(*man, "RightUpperArm");
  // With the upper arm as the only entry, the whole loss goes to one known neighbour.
  fore.connectedBodies = {&upper};
  painter(upper);
  fore.destroyHingeJoint();
  EXPECT_TRUE(fore.connectedBodies.empty());
  // A full segment has 100 health, so a loss of 100 leaves exactly 0, which is enough to end the
  // full state.
  EXPECT_TRUE(in<BodyPartHurtState>(upper)) << "100 taken";
  EXPECT_EQ(woundDiameter(upper), 10);
  // No frame has run since the detachment, so both segments are still where they were and the
  // nearest point can be worked out afterwards.
  glm::vec2 expected = upper.getComponent<Collider>()->closestPoint(fore.transform().position2());
  EXPECT_NEAR(glm::distance(upper.localDrippingParticle->transform().position2(), expected), 0, 1e-4);
  frames(1);
  EXPECT_EQ(fore.getComponent<HingeJoint2D>(), nullptr);
  EXPECT_FALSE(man->rightHandValid());
  EXPECT_TRUE(man->leftHandValid());
  EXPECT_TRUE(man->isAlive);
}

TEST_F(PartTest, ASegmentWithoutAJointOnlyAppliesTheVitalRule) {
  BodyPart& hips = part(*man, "LowerTorso");
  ASSERT_EQ(hips.getComponent<HingeJoint2D>(), nullptr);
  hips.destroyHingeJoint();
  EXPECT_FALSE(man->isAlive);
  hips.destroyHingeJoint();  // dead already: announced again
  EXPECT_EQ(deaths, 2);
  for (const char* s : {"MiddleTorso", "LeftUpperLeg", "RightUpperLeg"})
    EXPECT_TRUE(in<BodyPartFullState>(part(*man, s))) << s << " was not hurt";
}

TEST_F(PartTest, DestroyingHurtsEveryNeighbourOnceAndEndsEvenWhenTheyDieToo) {
  BodyPart& torso = part(*man, "UpperTorso");
  std::vector<BodyPart*> neighbours;
  for (auto& n : torso.connectedBodies) neighbours.push_back(n.get());
  ASSERT_EQ(neighbours.size(), 4u);
  // Every neighbour is on its last health in the pieced state, so each dies of the blow and
  // destroys itself, hurting this segment back: that must not go round for ever.
  for (BodyPart* n : neighbours) {
    // Slicing skips the hurt and cut states, and health 1 makes the coming loss of 100 fatal in
    // the last state.
    n->slicePart();
    state(*n).setCurrentHealth(1);
  }
  // The reference turns empty once the object is gone, whereas `torso` must not be touched after
  // the next frame.
  Ref<SceneObject> self(&torso.object());
  torso.destroyBodyPart();
  // The raw pointers are still valid here because destruction waits for the frame; this check has
  // to stay before it.
  for (BodyPart* n : neighbours) EXPECT_TRUE(n->isBeingDestroyed()) << n->name();
  frames(1);
  EXPECT_FALSE(self);
  // Their own neighbours further out took 100 each.
  EXPECT_TRUE(in<BodyPartHurtState>(part(*man, "LowerTorso")));
  EXPECT_TRUE(in<BodyPartHurtState>(part(*man, "RightLowerArm")));
}

TEST_F(PartTest, TheDrippingStartsOnceAndFollowsTheLatestWound) {
  BodyPart& leg = part(*man, "LeftLowerLeg");
  SceneObject& drip = *leg.localDrippingParticle;
  EXPECT_FALSE(drip.activeSelf());
  EXPECT_FALSE(leg.hurt);
  leg.addLocalDripping(leg.transform().position2() + glm::vec2(0, -0.1f), {0, -1, 0});
  EXPECT_TRUE(leg.hurt);
  EXPECT_TRUE(drip.activeInHierarchy());
  // The rotation is the angle of the direction in degrees: (0, -1) gives -90, and (1, 0) further
  // down gives 0.
  EXPECT_NEAR(drip.transform().rotation(), -90, 1e-3);
  drip.setActive(false);  // if a later wound switched it on again, this would show it
  glm::vec2 later = leg.transform().position2() + glm::vec2(0.03f, -0.2f);
  leg.addLocalDripping(later, {1, 0, 0});
  EXPECT_FALSE(drip.activeSelf()) << "activated only once";
  EXPECT_NEAR(glm::distance(drip.transform().position2(), later), 0, 1e-4);
  EXPECT_NEAR(drip.transform().rotation(), 0, 1e-3);
  // It moves with the leg.
  for (auto* b : man->object().getComponentsInChildren<Rigidbody2D>()) b->setVelocity({2, 0});
  glm::vec2 before = drip.transform().position2();
  frames(10);
  // Ten frames at 60 a second and 2 units a second make about 0.33, so 0.2 leaves room for physics
  // steps that don't line up with frames.
  EXPECT_GT(drip.transform().position2().x, before.x + 0.2f);
}

TEST_F(PartTest, PaintingGoesThroughThePainter) {
  BodyPart& torso = part(*man, "UpperTorso");
  BodyTextureHandle& h = *torso.textureHandle;
  torso.takePaint(torso.transform().position2() + glm::vec2(0, 0.1f), 5, Color{0, 0, 1, 1});
  EXPECT_EQ(h.targetColor, (Color{0, 0, 1, 1}));
  int blue = 0;
  for (Color32 c : torso.getComponent<SpriteRenderer>()->sprite->texture->pixels())
    blue += c == Color32{0, 0, 255, 255};
  EXPECT_GT(blue, 8);
}

TEST_F(PartTest, ASegmentWithoutAPainterStillTakesItsHits) {
  BodyPart& arm = part(*man, "LeftUpperArm");
  engine.destroy(*arm.textureHandle);
  // The component goes away during this frame, after which the segment's reference to it reads as
  // empty.
  frames(1);
  ASSERT_FALSE(arm.textureHandle);
  arm.addBloodToBody({0, 1, 0}, 8);
  arm.takePaint({0, 1}, 5, Color::red());
  arm.affectHot();
  state(arm).takeDamageToBodyPart(blow(arm, 30, arm.transform().position2()));
  // 100 - 30 = 70: the loss of health does not depend on there being a painter to draw the wound.
  EXPECT_EQ(state(arm).currentHealth(), 70);
}

TEST_F(PartTest, SlicingGoesStraightToPieced) {
  BodyPart& arm = part(*man, "LeftUpperArm");
  arm.slicePart({0, 0}, {1, 0});
  EXPECT_TRUE(in<BodyPartPiecedState>(arm));
  // The pieced state fills up from cutHealth, as the cut state does; no damage is carried into it.
  EXPECT_EQ(state(arm).currentHealth(), arm.cutHealth);
}

TEST_F(PartTest, EnablingAgainStartsFull) {
  BodyPart& arm = part(*man, "LeftUpperArm");
  arm.slicePart();
  arm.setEnabled(false);
  arm.setEnabled(true);
  EXPECT_TRUE(in<BodyPartFullState>(arm));
  EXPECT_EQ(state(arm).currentHealth(), 100);
}

TEST_F(PartTest, GrabbingStopsTheBalanceAndLettingGoStartsTheRamp) {
  BodyPart& arm = part(*man, "LeftLowerArm");
  arm.beginGrab({0, 1});
  EXPECT_TRUE(man->isHolding);
  // One forearm is held, yet the balance force drops to zero across the whole body.
  for (auto* b : man->object().getComponentsInChildren<Balance>()) EXPECT_EQ(b->currentBalanceForce, 0);
  arm.endGrab({0, 1});
  EXPECT_FALSE(man->isHolding);
  for (auto* b : man->object().getComponentsInChildren<Balance>()) EXPECT_TRUE(b->waitingForPlayBalance);
  // A loose body part without a character is grabbed like anything else.
  SceneObject& loose = engine.createObject("Loose");
  auto& p = loose.addComponent<BodyPart>();
  frames(1);
  ASSERT_EQ(p.character(), nullptr);
  p.beginGrab({0, 0});
  EXPECT_FALSE(man->isHolding) << "no character is held";
  p.endGrab({0, 0});
  // The flags set by the man's own release are still up, so letting go of the loose part did not
  // disturb them.
  for (auto* b : man->object().getComponentsInChildren<Balance>()) EXPECT_TRUE(b->waitingForPlayBalance);
}

// Kicks a character through one of its segments in empty space and returns the change of the
// velocity of its centre of mass.
float kick(CharacterFixture& f, RagdollController& c, const char* segment) {
  // The mass-weighted mean velocity is momentum over total mass. Forces between jointed segments
  // cancel out in it, so only the kick from outside shows.
  auto centre = [&] {
    glm::vec2 p(0, 0);
    float m = 0;
    for (Rigidbody2D* b : c.object().getComponentsInChildren<Rigidbody2D>()) {
      p += b->mass.get() * b->velocity();
      m += b->mass;
    }
    return p / m;
  };
  glm::vec2 before = centre();
  CharacterFixture::part(c, segment).onClick({0, 0});
  // One frame of 1/60 s is shorter than a 0.02 s physics step and may contain none; two frames
  // last 0.033 s and contain at least one.
  f.frames(2);  // the force acts for the one step that follows
  glm::vec2 d = centre() - before;
  // Being a strict comparison with a non-negative left side, this also fails if the kick does not
  // go upwards.
  EXPECT_LT(std::fabs(d.x), 0.21f * d.y) << "at most a fifth to the side";
  return d.y;
}

TEST_F(PartTest, ATapKicksLightAndHeavyCharactersAlike) {
  RagdollController& robot = spawn("robot", {5, 0});
  float total = 0;
  for (auto* b : robot.object().getComponentsInChildren<Rigidbody2D>()) total += b->mass;
  // Makes sure the robot really is heavy, since otherwise equal kicks would say nothing about
  // independence from mass.
  ASSERT_GT(total, 40);
  // 50 x the whole mass for one 0.02 s step: one metre a second, whatever the mass.
  EXPECT_NEAR(kick(*this, *man, "LeftLowerArm"), 1, 0.02);
  EXPECT_NEAR(kick(*this, robot, "Head"), 1, 0.02);
}

}  // namespace
}  // namespace bb::game
