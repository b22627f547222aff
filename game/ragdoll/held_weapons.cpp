/*
 * Attaches weapons to a character's hands, carries or aims them while held, and detaches them.
 * applyToRagdoll changes the holder's arm strengths or hinges, or hangs the weapon on joints;
 * between pick-up and release, updateController keeps the weapon in step with the hands and lets
 * go when a needed arm is lost. Blade attacks start a routine guarded by isOnAttack, while gun
 * attacks store the target that updateController then aims at. Holder and target are references
 * that can go empty between frames, so they are looked up and checked again before use.
 */
#include "game/ragdoll/held_weapons.h"

#include "engine/physics/joint.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/sprite_renderer.h"
#include "game/ragdoll/balance.h"
#include "game/ragdoll/firearm.h"
#include "game/ragdoll/ragdoll_controller.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace bb::game {

namespace {
constexpr float kDegrees = 57.29578f;
// The hands hold two-hand weapons this far along the lower arm from its pivot.
constexpr glm::vec2 kRightHandAnchor{-0.174f, 0}, kLeftHandAnchor{0.174f, 0};

// Angle from +x in degrees, within -180 to 180; a zero vector gives 0.
float degreesOf(glm::vec2 d) { return std::atan2(d.y, d.x) * kDegrees; }

// A segment hangs along its own -y at rotation 0, so an arm pointing along a direction of
// angle a (degrees from +x) is turned to a + 90, and a turned arm points along rotation - 90.
float armRotationFor(float directionDegrees) { return directionDegrees + 90; }

// Sets the current rate and also the full rate that playBalance ramps back to, so a later ramp
// ends at this force. At 250 and 60 frames a second the share is 250 / 60 = 4.2, clamped to 1: the
// arm is driven over its whole gap at once. At 0 it hangs limp.
void setBalanceForce(Balance* b, float force) {
  if (!b) return;
  b->balanceForce = force;
  b->currentBalanceForce = force;
}

HingeJoint2D* hingeOf(const Balance* b) { return b ? b->getComponent<HingeJoint2D>() : nullptr; }

// Ties a grip point on the weapon to a point on the hand at distance 0. Automatic anchoring is
// switched off before the hand's anchor is written, so the joint keeps the given point. Without
// fixedDistance the joint's automatic distance setting stays as it was created.
DistanceJoint2D& gripJoint(SceneObject& weapon, glm::vec2 anchor, Rigidbody2D& hand, glm::vec2 handAnchor,
                           bool fixedDistance) {
  auto& j = weapon.addComponent<DistanceJoint2D>();
  j.anchor = anchor;
  j.connectedBody = &hand;
  j.autoConfigureConnectedAnchor = false;
  j.connectedAnchor = handAnchor;
  if (fixedDistance) j.autoConfigureDistance = false;
  j.distance = 0;
  return j;
}

// Moves an existing joint to another hand instead of building a new one. Passing false for
// fixedDistance does not switch automatic distance back on if an earlier call turned it off.
void connect(DistanceJoint2D* j, Rigidbody2D* hand, glm::vec2 handAnchor, bool fixedDistance) {
  if (!j || !hand) return;
  j->connectedBody = hand;
  j->autoConfigureConnectedAnchor = false;
  j->connectedAnchor = handAnchor;
  if (fixedDistance) j->autoConfigureDistance = false;
  j->distance = 0;
}

// Clearing the reference as well makes a second release harmless, since an empty one is skipped.
void destroyJoint(Engine& e, Ref<DistanceJoint2D>& joint) {
  if (DistanceJoint2D* j = joint.get()) e.destroy(*j);
  joint = nullptr;
}

// Lifted clear of the hands that let it go.
void liftOut(Rigidbody2D* rb, SceneObject& o) {
  // With a body the move goes through the physics, otherwise straight to the transform; both raise
  // the weapon by 2 units.
  const glm::vec2 p = rb ? rb->position() : o.transform().position2();
  if (rb)
    rb->setPosition(p + glm::vec2(0, 2));
  else
    o.transform().setPosition(p + glm::vec2(0, 2));
}

// An object marked for destruction can still be reached through a reference, so it is ruled out
// here too.
bool alive(const RagdollController* c) { return c && c->isAlive && !c->object().isDestroying(); }

float frameTime(const Component& c) { return c.engine().time().deltaTime; }
}  // namespace

// Firearm is a plain interface outside the component classes, hence the cast over the components;
// the first match wins.
Firearm* firearmOf(SceneObject& item) {
  for (const auto& c : item.components())
    if (auto* f = dynamic_cast<Firearm*>(c.get())) return f;
  return nullptr;
}

// ---------------------------------------------------------------- one-hand blade

void RagdollSingleHandWeapon::declare(Fields& f) {
  RagdollWeapon::declare(f);
  f.field("attackTime", &RagdollSingleHandWeapon::attackTime);
}

void RagdollSingleHandWeapon::onStart() { rb = getComponent<Rigidbody2D>(); }

void RagdollSingleHandWeapon::applyToRagdoll(RagdollController& target) {
  // Checked before the base call, so a refused pick-up changes nothing on either side.
  if (!target.upperRightHand || !target.lowerRightHand) return;
  RagdollWeapon::applyToRagdoll(target);
  setBalanceForce(target.upperRightHand.get(), 250);
  upperHingeJoint = hingeOf(target.upperRightHand.get());
  // The swing angles run from -90 to 360, beyond what a limited shoulder may allow. With limits
  // off, Balance also finds no limit to press into and does not start going the long way round.
  if (HingeJoint2D* h = upperHingeJoint.get()) h->useLimits = false;
  // Covers a pick-up that comes before onStart has fetched the body.
  if (!rb) rb = getComponent<Rigidbody2D>();
  // While held, the blade is placed at the grip by updateController, so gravity must not pull it
  // away between moves.
  if (Rigidbody2D* body = rb.get()) body->setGravityScale(0);
}

void RagdollSingleHandWeapon::releaseWeapon() {
  // The holder's arm is dealt with before the base release runs. Both arm balances drop to 0,
  // which leaves the arm hanging until something sets a rate again.
  if (RagdollController* holder = currentController.get()) {
    holder->limitHand();
    setBalanceForce(holder->upperRightHand.get(), 0);
    setBalanceForce(holder->lowerRightHand.get(), 0);
  }
  RagdollWeapon::releaseWeapon();
  isOnAttack = false;
  if (Rigidbody2D* body = rb.get()) body->setGravityScale(1);
}

void RagdollSingleHandWeapon::updateController() {
  RagdollWeapon::updateController();
  RagdollController* holder = currentController.get();
  if (!holder) return;
  // A blade is not left stuck to an arm that fell off.
  if (!holder->rightHandValid()) {
    releaseWeapon();
    return;
  }
  SceneObject* grip = holder->firstHandGrabTransform.get();
  Rigidbody2D* body = rb.get();
  if (!grip || !body || !holder->firstHand) return;
  // The blade stands a quarter turn from the grip's right axis: an axis pointing along +x (0
  // degrees) puts it at 90.
  const glm::vec2 r = grip->transform().right();
  body->movePosition(grip->transform().position2());
  body->moveRotation(degreesOf(r) + 90);
}

void RagdollSingleHandWeapon::attack(SceneObject& targetHead) {
  RagdollController* holder = currentController.get();
  // A swing in progress is left to finish; further calls meanwhile do nothing.
  if (isOnAttack || !holder) return;
  startRoutine(swing(holder->targetDirection(targetHead) <= 0));
}

// t rises from 0 to 1 in the wind-up and falls from 1 to 0 afterwards. A left swing goes from 90
// to -90, then from 45 back to -90; a right one goes from 160 to 360, then from 45 to 360. The
// clamp absorbs the last frame's overshoot of t.
float RagdollSingleHandWeapon::swingAngle(bool left, bool windUp, float t) {
  const float c = std::clamp(t, 0.0f, 1.0f);
  if (left) return windUp ? 90 - 180 * c : -90 + 135 * c;
  return windUp ? 160 + 200 * c : 360 - 315 * c;
}

Routine RagdollSingleHandWeapon::swing(bool left) {
  isOnAttack = true;
  // The routine lives across frames in which the holder may be destroyed, so it keeps a reference
  // and asks it again after each wait.
  Ref<RagdollController> holder = currentController;
  if (RagdollController* h = holder.get()) h->jump();
  if (!holder || !holder->rightHandValid()) {
    isOnAttack = false;
    co_return;
  }
  // Ends at once when the holder or its upper arm is gone, or the blade was let go.
  auto arm = [&]() -> Balance* {
    RagdollController* h = holder.get();
    return h && currentController.get() == h ? h->upperRightHand.get() : nullptr;
  };
  float t = 0;
  while (t < 1) {
    Balance* b = arm();
    if (!b) break;
    // With attackTime 0.5 and 60 frames a second t grows by 1/30 a frame, so each half takes about
    // 30 frames. attackTime must be above 0.
    t += frameTime(*this) / attackTime;
    b->targetRotation = swingAngle(left, true, t);
    co_await WaitEndOfFrame{};
  }
  // When the wind-up broke off, arm() is still empty here, so this half is skipped and the swing
  // ends.
  while (t > 0 && arm()) {
    t -= frameTime(*this) / attackTime;
    arm()->targetRotation = swingAngle(left, false, t);
    co_await WaitEndOfFrame{};
  }
  isOnAttack = false;
}

// ---------------------------------------------------------------- two-hand blade

void RagdollDualHandWeapon::declare(Fields& f) {
  RagdollWeapon::declare(f);
  f.field("firstGrab", &RagdollDualHandWeapon::firstGrab)
      .field("secondGrab", &RagdollDualHandWeapon::secondGrab)
      .field("attackTime", &RagdollDualHandWeapon::attackTime);
}

void RagdollDualHandWeapon::applyToRagdoll(RagdollController& target) {
  RagdollWeapon::applyToRagdoll(target);
  // Each hand gets its own joint, and a missing hand simply leaves its joint empty.
  if (Rigidbody2D* hand = target.firstHand.get())
    firstJoint = &gripJoint(object(), firstGrab, *hand, kRightHandAnchor, true);
  if (Rigidbody2D* hand = target.secondHand.get())
    secondJoint = &gripJoint(object(), secondGrab, *hand, kLeftHandAnchor, true);
  hasPicked = true;
}

void RagdollDualHandWeapon::releaseWeapon() {
  // The joints go before the weapon is lifted, otherwise they would pull the hands along with it.
  destroyJoint(engine(), firstJoint);
  destroyJoint(engine(), secondJoint);
  RagdollWeapon::releaseWeapon();
  isOnAttack = false;
  liftOut(getComponent<Rigidbody2D>(), object());
}

void RagdollDualHandWeapon::updateController() {
  RagdollWeapon::updateController();
  RagdollController* holder = currentController.get();
  // A blade is not left hanging from an arm that fell off.
  if (holder && (!holder->rightHandValid() || !holder->leftHandValid())) releaseWeapon();
}

float RagdollDualHandWeapon::swingAngle(bool right, float t) {
  // Both directions cross the same middle: at t = 0.5 the angle is 52.5 either way. Past t = 1 the
  // clamp holds the end angle.
  const float c = std::clamp(t, 0.0f, 1.0f);
  return right ? 150 - 195 * c : -45 + 195 * c;
}

void RagdollDualHandWeapon::attack(SceneObject& targetHead) {
  RagdollController* holder = currentController.get();
  // Besides blocking overlapping swings, this refuses an attack by a blade nobody holds.
  if (isOnAttack || !holder) return;
  // The swing goes by the head of the character that owns the one aimed at.
  const SceneObject* head = &targetHead;
  if (auto* owner = targetHead.getComponentInParent<RagdollController>(true))
    if (SceneObject* h = owner->headObject()) head = h;
  startRoutine(swing(holder->targetDirection(*head) > 0));
}

// Turns the weapon itself and lets the joints drag the arms along, unlike the one-hand swing,
// which turns the arm. It is a single pass without a return, and it stops early once there is no
// holder.
Routine RagdollDualHandWeapon::swing(bool right) {
  isOnAttack = true;
  float t = 0;
  while (t < 1 && currentController) {
    t += frameTime(*this) / attackTime;
    if (Rigidbody2D* body = getComponent<Rigidbody2D>()) body->moveRotation(swingAngle(right, t));
    co_await WaitEndOfFrame{};
  }
  isOnAttack = false;
}

// ---------------------------------------------------------------- one-hand gun

void RagdollRangedSingleHand::declare(Fields& f) { RagdollWeapon::declare(f); }

void RagdollRangedSingleHand::onCollisionEnter(const Collision& c) {
  // A gun already in someone's hands ignores what it bumps into.
  if (!hasPicked) checkAutoAttack(c);
}

void RagdollRangedSingleHand::applyToRagdoll(RagdollController& target) {
  if (!target.upperRightHand || !target.lowerRightHand) return;
  RagdollWeapon::applyToRagdoll(target);
  setBalanceForce(target.upperRightHand.get(), 250);
  setBalanceForce(target.lowerRightHand.get(), 250);
  rb = getComponent<Rigidbody2D>();
  if (Rigidbody2D* body = rb.get()) body->setGravityScale(0);
  // Setting both hinge limits to 0 locks the lower arm in line with the upper one, so the two aim
  // as one. The old limits are saved first for releaseWeapon; applying twice without a release
  // between would save the zeros instead.
  if (target.rightHandValid())
    if (HingeJoint2D* hand = hingeOf(target.lowerRightHand.get())) {
      lastJoint = {hand->lowerAngle, hand->upperAngle};
      hand->lowerAngle = hand->upperAngle = 0;
    }
}

void RagdollRangedSingleHand::releaseWeapon() {
  if (RagdollController* holder = currentController.get()) {
    holder->limitHand();
    setBalanceForce(holder->upperRightHand.get(), 0);
    setBalanceForce(holder->lowerRightHand.get(), 0);
    // The limits go back only onto a hand that is still valid; on a lost arm the hinge is left
    // alone.
    if (holder->rightHandValid())
      if (HingeJoint2D* hand = hingeOf(holder->lowerRightHand.get())) {
        hand->lowerAngle = lastJoint.x;
        hand->upperAngle = lastJoint.y;
      }
  }
  // Cleared here so that the next updateController does not run freeAttack for a gun that was let
  // go.
  handLock = false;
  RagdollWeapon::releaseWeapon();
  if (Rigidbody2D* body = rb.get()) body->setGravityScale(1);
}

// Stiffens the shoulder for aiming; updateController calls it once when a living target appears,
// and handLock keeps it from repeating.
void RagdollRangedSingleHand::hasAttack() {
  if (RagdollController* holder = currentController.get()) {
    if (Balance* b = holder->upperRightHand.get()) setBalanceForce(b, 250);
    holder->freeHand();
  }
  handLock = true;
}

// The counterpart of hasAttack: the shoulder goes limp once the target or holder is gone. The
// lower arm's rate is not touched.
void RagdollRangedSingleHand::freeAttack() {
  if (RagdollController* holder = currentController.get()) {
    if (Balance* b = holder->upperRightHand.get()) setBalanceForce(b, 0);
    holder->limitHand();
  }
  handLock = false;
}

void RagdollRangedSingleHand::attack(RagdollController& target) {
  // The target is stored even when no shot follows. On a first attack handLock is still false, so
  // the call just names the target; updateController then raises the arm, and later calls fire.
  currentTargetController = &target;
  if (!handLock) return;
  if (Firearm* gun = firearmOf(object())) gun->singleShoot();
}

void RagdollRangedSingleHand::updateController() {
  RagdollController* holder = currentController.get();
  if (holder && !holder->rightHandValid()) {
    releaseWeapon();
    // The gun has just been let go, so the aiming and carrying below must be skipped for this
    // frame.
    holder = nullptr;
  }
  RagdollController* target = currentTargetController.get();
  SceneObject* targetHead = alive(target) ? target->headObject() : nullptr;
  if (holder && targetHead) {
    if (!handLock) hasAttack();
    const glm::vec3 scale = transform().localScale();
    // Mirrors the gun across its barrel to keep it upright when facing left. Taking the absolute
    // value first stops the sign from flipping back each frame: with direction -1, a y scale of 1
    // or -1 both become -1.
    transform().setLocalScale({1, holder->targetDirection(*targetHead) * std::fabs(scale.y), scale.z});
  } else if (handLock) {
    freeAttack();
  }
  Rigidbody2D* body = rb.get();
  if (holder && body)
    if (SceneObject* grip = holder->firstHandGrabTransform.get()) {
      body->movePosition(grip->transform().position2());
      // The gun's barrel lies along the hand's axis, which points along its rotation - 90.
      body->moveRotation(grip->transform().rotation() - 90);
    }
  if (holder && targetHead) {
    Firearm* gun = firearmOf(object());
    // Aiming starts at the muzzle, or at the weapon's own position when it has no firearm
    // component.
    const glm::vec2 from = gun ? gun->shootPoint() : transform().position2();
    // The arm points from the target's head back through the muzzle, turned round.
    const float a = armRotationFor(degreesOf(targetHead->transform().position2() - from));
    // Both segments get the same angle because the elbow is locked. For a target level on the
    // right the direction is 0 and the arm's target 90; a grip at 90 then puts the barrel at 90 -
    // 90 = 0, pointing at it.
    if (Balance* b = holder->upperRightHand.get()) b->targetRotation = a;
    if (Balance* b = holder->lowerRightHand.get()) b->targetRotation = a;
  }
  RagdollWeapon::updateController();
}

// ---------------------------------------------------------------- two-hand gun

void RagdollRangedDualHandWeapon::declare(Fields& f) {
  RagdollWeapon::declare(f);
  f.field("firstGrab", &RagdollRangedDualHandWeapon::firstGrab)
      .field("secondGrab", &RagdollRangedDualHandWeapon::secondGrab);
}

void RagdollRangedDualHandWeapon::onCollisionEnter(const Collision& c) {
  if (!hasPicked) checkAutoAttack(c);
}

void RagdollRangedDualHandWeapon::applyToRagdoll(RagdollController& target) {
  rb = getComponent<Rigidbody2D>();
  target.freeHand();
  if (Rigidbody2D* hand = target.firstHand.get())
    firstJoint = &gripJoint(object(), firstGrab, *hand, kRightHandAnchor, false);
  if (Rigidbody2D* hand = target.secondHand.get())
    secondJoint = &gripJoint(object(), secondGrab, *hand, kLeftHandAnchor, false);
  // Matches the joints just made, first grip in the first hand, so that updateController swaps
  // them when the target is on the left.
  armLeft = false;
  RagdollWeapon::applyToRagdoll(target);
}

void RagdollRangedDualHandWeapon::releaseWeapon() {
  if (RagdollController* holder = currentController.get()) holder->limitHand();
  destroyJoint(engine(), firstJoint);
  destroyJoint(engine(), secondJoint);
  liftOut(rb.get(), object());
  RagdollWeapon::releaseWeapon();
}

void RagdollRangedDualHandWeapon::attack(RagdollController& target) {
  currentTargetController = &target;
  // Fires at once, without waiting for the gun to be turned towards the target.
  if (Firearm* gun = firearmOf(object())) gun->singleShoot();
}

// Swaps which hand holds which grip when the holder turns to the left. The anchors follow the
// hands, not the joints. armLeft is set even if a hand or joint is missing, so the swap is not
// tried again each frame.
void RagdollRangedDualHandWeapon::armLeftSide() {
  armLeft = true;
  RagdollController* h = currentController.get();
  if (!h || !h->firstHand || !h->secondHand || !firstJoint || !secondJoint) return;
  connect(secondJoint.get(), h->firstHand.get(), kRightHandAnchor, true);
  connect(firstJoint.get(), h->secondHand.get(), kLeftHandAnchor, false);
}

// Restores the grip order set at pick-up, with the first joint back on the first hand.
void RagdollRangedDualHandWeapon::armRightSide() {
  armLeft = false;
  RagdollController* h = currentController.get();
  if (!h || !h->firstHand || !h->secondHand || !firstJoint || !secondJoint) return;
  connect(firstJoint.get(), h->firstHand.get(), kRightHandAnchor, true);
  connect(secondJoint.get(), h->secondHand.get(), kLeftHandAnchor, false);
}

void RagdollRangedDualHandWeapon::updateController() {
  RagdollController* holder = currentController.get();
  RagdollController* target = currentTargetController.get();
  SceneObject* targetHead = alive(target) ? target->headObject() : nullptr;
  if (holder && targetHead) {
    // The middle torso, or the head when that segment is gone.
    SceneObject* aim = targetHead;
    if (target->bodies.size() > 1)
      if (HingeJoint2D* middle = target->bodies[1].get(); middle && !middle->object().isDestroying())
        aim = &middle->object();
    SceneObject* grip = holder->secondHandGrabTransform.get();
    glm::vec2 d = aim->transform().position2() - (grip ? grip->transform().position2() : transform().position2());
    const float length = glm::length(d);
    // Normalising a near-zero vector would divide by zero; the zero vector gives angle 0 instead.
    d = length <= 1e-5f ? glm::vec2(0, 0) : d / length;
    angle = degreesOf(d);
    if (Rigidbody2D* body = rb.get()) {
      // The barrel lies along the weapon's own +x, so the angle needs no quarter-turn offset: a
      // target straight above gives 90.
      body->moveRotation(angle);
      lastAngle = body->rotation();
    }
    // Anything below 1 counts as left. Comparing with armLeft reconnects the joints just on a
    // change of side.
    const bool toLeft = holder->targetDirection(*targetHead) < 1;
    if (toLeft && !armLeft) armLeftSide();
    if (!toLeft && armLeft) armRightSide();
  }
  if (holder && (!holder->rightHandValid() || !holder->leftHandValid())) releaseWeapon();
  RagdollWeapon::updateController();
}

// ---------------------------------------------------------------- a gun given in the scene

void RagdollTwoHandGunWeapon::declare(Fields& f) {
  RagdollWeapon::declare(f);
  f.field("firstGrab", &RagdollTwoHandGunWeapon::firstGrab)
      .field("secondGrab", &RagdollTwoHandGunWeapon::secondGrab)
      .field("debugRagdoll", &RagdollTwoHandGunWeapon::debugRagdoll);
}

void RagdollTwoHandGunWeapon::onStart() {
  // Without a chosen character the gun stays unheld.
  if (RagdollController* c = debugRagdoll.get()) applyToRagdoll(*c);
}

void RagdollTwoHandGunWeapon::applyToRagdoll(RagdollController& target) {
  RagdollWeapon::applyToRagdoll(target);
  const auto* mine = getComponent<SpriteRenderer>();
  if (Rigidbody2D* hand = target.firstHand.get()) {
    firstPoint = &gripJoint(object(), firstGrab, *hand, {-0.1f, 0}, true);
    // Puts the hand one step above the gun in drawing order, for example 6 over a gun at 5, so the
    // fingers cover the grip. A gun without a sprite leaves the hand's order alone.
    if (auto* r = hand->getComponent<SpriteRenderer>(); r && mine) r->sortingOrder = mine->sortingOrder + 1;
  }
  if (Rigidbody2D* hand = target.secondHand.get()) {
    secondPoint = &gripJoint(object(), secondGrab, *hand, {0.1f, 0}, true);
    if (auto* r = hand->getComponent<SpriteRenderer>(); r && mine) r->sortingOrder = mine->sortingOrder + 1;
  }
}

}  // namespace bb::game
