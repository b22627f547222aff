// The player's grips on melee weapons, driven by real touches in the sandbox: two-finger aiming,
// holding on after the first finger lifts, the auto-attack mode, the tap hop, the golden stick's
// stretch and the dragged saw.
#include "game/interaction/melee_grips.h"
#include "engine/physics/rigid_body_2d.h"
#include "game/interaction/interactor_controller.h"
#include "game/ragdoll/auto_attack_manager.h"
#include "game/weapons/melee_attack.h"
#include "tests/game/sandbox_fixture.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace bb::game {
namespace {

TEST(GoldenStickStretch, FollowsTheFingersBetweenHalfAndItsLongestStretch) {
  struct Case {
    float distance, maxScale, scale;
  } cases[] = {{1, 2, 0.5f}, {8, 2, 2}, {2.7f, 2, 1}, {4.05f, 2, 1.5f}, {0, 2, 0.5f}, {8, 3, 8 / 2.7f}};
  for (const Case& c : cases)
    EXPECT_NEAR(GoldenStickGrip::shaftScale(c.distance, c.maxScale), c.scale, 1e-5) << c.distance << " " << c.maxScale;
}

class GripTest : public testing::SandboxFixture {
 public:
  SceneObject* knife = nullptr;
  Rigidbody2D* rb = nullptr;
  MeleeWeaponGrip* grip = nullptr;

  // The knife is spawned here, so each test begins with it already dropped and left for 60 frames.
  // Tests press on its current position rather than the spawn point.
  GripTest() {
    loadSandbox(0);
    knife = spawnItem("Knife", {2.5f, 2});
    rb = knife->getComponent<Rigidbody2D>();
    grip = knife->getComponent<MeleeWeaponGrip>();
  }
  // Works only for items whose root object has the item's own name, and once per item in a test,
  // since a second one would break the count of 1. That check does not stop the test; with nothing
  // found the result is null.
  SceneObject* spawnItem(const std::string& item, glm::vec2 at) {
    choose(item);
    tapWorld(at);
    frames(60);
    std::vector<SceneObject*> found = rootsNamed(item);
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? nullptr : found.back();
  }
  InteractorController& hand() { return *InteractorController::existing(engine); }
  bool held() { return hand().holdingObject.get() == rb; }
  // The knife picked up and lifted to (1.5, 1).
  void pickUp() {
    const glm::vec2 at = screenOf(rb->position());
    down(at);
    // Moves the finger in 20 equal steps, then gives the body 10 frames to catch up before the
    // grip is checked.
    for (int i = 1; i <= 20; ++i) move(at + (screenOf({1.5f, 1}) - at) * (static_cast<float>(i) / 20));
    frames(10);
    ASSERT_TRUE(held());
  }
  // Brings the rotation into -180 to 180 degrees: 450 becomes 90. Half a turn can come out with
  // either sign, 180 staying 180 but 540 becoming -180, so a blade pointing left is compared by
  // absolute value.
  float heading() { return std::remainder(rb->rotation(), 360.0f); }
};

TEST_F(GripTest, TwoFingersAimTheBladeAndItStaysHeldAndAimedAfterTheFirstLifts) {
  pickUp();
  EXPECT_FALSE(rb->isFrozen(RigidbodyConstraints::FreezeRotation)) << "one finger drags it loosely";
  down(screenOf({-3, 1}), 1);
  frames(5);
  EXPECT_TRUE(grip->isCutting);
  EXPECT_TRUE(rb->isFrozen(RigidbodyConstraints::FreezeRotation));
  EXPECT_NEAR(std::abs(heading()), 180, 3) << "points from the first finger towards the second, to the left";
  EXPECT_TRUE(hand().keepHoldObject);

  // The first finger lifts: still held, now pointing from where it was towards the remaining one.
  up(screenOf({1.5f, 1}));
  frames(2);
  // Read after the lift, since the blade now turns about this stored point. Placing the other
  // finger 3 units straight above it makes the expected heading 90.
  const glm::vec2 pivot = grip->lastArmPoint;
  move(screenOf({pivot.x, pivot.y + 3}), 1);  // the remaining finger is now the touch manager's first
  frames(3);
  EXPECT_TRUE(held());
  EXPECT_TRUE(grip->isCutting);
  EXPECT_NEAR(heading(), 90, 3) << "straight up from the last arm point";

  // The second lifts too: let go, free to turn.
  up(screenOf({pivot.x, pivot.y + 3}), 1);
  frames(2);
  EXPECT_FALSE(held());
  EXPECT_FALSE(grip->isCutting);
  EXPECT_FALSE(rb->isFrozen(RigidbodyConstraints::FreezeRotation));
}

TEST_F(GripTest, LiftingTheSecondFingerFreesTheBladeButTheFirstStillHoldsIt) {
  pickUp();
  down(screenOf({-3, 1}), 1);
  frames(3);
  // The fingers lift in the opposite order to the test above: the second goes first, which ends
  // the aiming but not the hold.
  up(screenOf({-3, 1}), 1);
  frames(2);
  EXPECT_TRUE(held());
  EXPECT_FALSE(grip->isCutting);
  EXPECT_FALSE(rb->isFrozen(RigidbodyConstraints::FreezeRotation));
  up(screenOf({1.5f, 1}));
  frames(2);
  EXPECT_FALSE(held());
}

TEST_F(GripTest, NothingAimsWhileAutoAttackIsOnOrWhenTheBladeIsNotHeld) {
  // A second finger with nothing held changes nothing.
  down(screenOf({-3, 3}));
  down(screenOf({3, 3}), 1);
  frames(3);
  EXPECT_FALSE(grip->secondHold);
  EXPECT_FALSE(grip->isCutting);
  up(screenOf({3, 3}), 1);
  up(screenOf({-3, 3}));
  frames(30);

  // The sandbox's own switch, turned on.
  AutoAttackManager* attack = AutoAttackManager::existing(engine);
  ASSERT_NE(attack, nullptr);
  // Switched on before the second finger lands, so aiming is refused from its first frame.
  attack->isActive = true;
  pickUp();
  down(screenOf({-3, 1}), 1);
  frames(5);
  EXPECT_FALSE(grip->isCutting) << "the characters fight in auto-attack mode, not the player";
  EXPECT_FALSE(rb->isFrozen(RigidbodyConstraints::FreezeRotation));
}

TEST_F(GripTest, ATapMakesAnyBladeHopTheSame) {
  SceneObject* hammer = spawnItem("Power hammer", {-2.5f, 2});
  for (SceneObject* o : {knife, hammer}) {
    SCOPED_TRACE(o->name());
    auto* body = o->getComponent<Rigidbody2D>();
    ASSERT_GT(body->currentMass(), 0);
    o->getComponent<MeleeWeaponGrip>()->onClick({0, 0});
    engine.runFrame(0.02f);  // one physics step
    // After one step of 0.02 s the speed is kHop times 0.02 less gravity's 0.196. Mass does not
    // appear in the sum, so knife and hammer must match.
    EXPECT_NEAR(body->velocity().y, MeleeWeaponGrip::kHop * 0.02f - 9.81f * 0.02f, 0.5f);
    frames(120);
  }
}

TEST_F(GripTest, TheGoldenStickStretchesWithTheFingersEvenInAutoAttackAndShrinksWhenLetGo) {
  // The sandbox's own switch, turned on.
  AutoAttackManager* attack = AutoAttackManager::existing(engine);
  ASSERT_NE(attack, nullptr);
  attack->isActive = true;
  SceneObject* stick = spawnItem("Golden stick", {-2.5f, 2});
  auto* stickGrip = stick->getComponent<GoldenStickGrip>();
  auto* body = stick->getComponent<Rigidbody2D>();
  ASSERT_NE(stickGrip->childStick.get(), nullptr);
  const glm::vec2 at = screenOf(body->position());
  down(at);
  frames(20);
  // The difference of two screen points turns 8 world units into a pixel offset, wherever the
  // stick lies. Since 8 / 2.7 is about 2.96, the shaft stops at its limit of 2.
  down(at + (screenOf({8, 0}) - screenOf({0, 0})), 1);  // 8 units to the right
  frames(5);
  EXPECT_NEAR(stickGrip->childStick->transform().localScale().x, 2, 1e-4);
  EXPECT_FLOAT_EQ(stickGrip->childAttack->impulseDamage, GoldenStickGrip::kStretchedImpulseDamage);
  up(at + (screenOf({8, 0}) - screenOf({0, 0})), 1);
  frames(2);
  EXPECT_FLOAT_EQ(stickGrip->childStick->transform().localScale().x, 1);
  EXPECT_FLOAT_EQ(stickGrip->childAttack->impulseDamage, GoldenStickGrip::kRestingImpulseDamage);
  up(at);
}

TEST_F(GripTest, TheDraggedSawSlidesWithoutTurningAndStaysWhereItIsDropped) {
  SceneObject* saw = spawnItem("Dragged saw", {-2.5f, 2});
  auto* body = saw->getComponent<Rigidbody2D>();
  auto* drag = saw->getComponent<SawDrag>();
  const float disc = drag->rotateModule->transform().localRotation();
  const glm::vec2 from = screenOf(body->position());
  down(from);
  EXPECT_TRUE(body->isFrozen(RigidbodyConstraints::FreezeRotation));
  EXPECT_FALSE(body->isFrozen(RigidbodyConstraints::FreezePosition));
  const glm::vec2 to = screenOf({-2.5f, 3});
  for (int i = 1; i <= 20; ++i) move(from + (to - from) * (static_cast<float>(i) / 20));
  frames(20);
  up(to);
  EXPECT_TRUE(body->isFrozen(RigidbodyConstraints::FreezeAll));
  const glm::vec2 dropped = body->position();
  frames(60);
  EXPECT_NEAR(glm::distance(body->position(), dropped), 0, 1e-3) << "it hangs where it was dropped";
  // Guards the check above: a saw that was never lifted would also stay still, lying on the floor.
  EXPECT_GT(dropped.y, 1.5f);
  EXPECT_NE(drag->rotateModule->transform().localRotation(), disc) << "the disc spins";
  engine.destroy(*saw);
  Ref<SceneObject> blade = drag->rotateModule;
  frames(2);
  EXPECT_FALSE(blade);
}

}  // namespace
}  // namespace bb::game
