/*
 * Aims a held melee weapon with two fingers and lets the player drag a saw. Touch events set the
 * hold flags and, on a lift, may release the weapon; the per-frame update reads the finger
 * positions and turns the body while secondHold is set. The shared base runs this flow and calls
 * hooks through which the golden stick changes its shaft and tip. The saw handle subscribes to no
 * touch events and works by switching its body's constraints.
 */
#include "game/interaction/melee_grips.h"

#include "engine/physics/rigid_body_2d.h"
#include "game/interaction/interactor_controller.h"
#include "game/interaction/touch_event_manager.h"
#include "game/ragdoll/auto_attack_manager.h"
#include "game/weapons/melee_attack.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace bb::game {

namespace {
constexpr float kDegreesPerRadian = 57.29578f;
}

// ---------------------------------------------------------------- both grips

void MeleeGripBase::declareBase(Fields& f) { f.field("rb", &MeleeGripBase::rb); }

bool MeleeGripBase::isGrabbed() const {
  InteractorController* hand = InteractorController::existing(engine());
  return hand && hand->holdingObject && rb && hand->holdingObject.get() == rb.get();
}

float MeleeGripBase::totalMass() const {
  float total = 0;
  for (Rigidbody2D* body : object().getComponentsInChildren<Rigidbody2D>(true)) total += body->currentMass();
  return total;
}

void MeleeGripBase::onStart() {
  if (!rb) rb = getComponent<Rigidbody2D>();
  TouchEventManager* tm = TouchEventManager::instance(engine());
  if (!tm) return;
  touches_ = tm;
  Ref<MeleeGripBase> self(this);
  down1_ = tm->firstPointDown.add([self](glm::vec2) {
    if (self) self->onFirstPointDown();
  });
  down2_ = tm->secondPointDown.add([self](glm::vec2) {
    if (self) self->onSecondPointDown();
  });
  up1_ = tm->firstPointUp.add([self](glm::vec2) {
    if (self) self->onFirstPointUp();
  });
  up2_ = tm->secondPointUp.add([self](glm::vec2) {
    if (self) self->onSecondPointUp();
  });
}

void MeleeGripBase::unsubscribe() {
  if (TouchEventManager* tm = touches_.get()) {
    tm->firstPointDown.remove(down1_);
    tm->secondPointDown.remove(down2_);
    tm->firstPointUp.remove(up1_);
    tm->secondPointUp.remove(up2_);
  }
  touches_.reset();
}

void MeleeGripBase::onDestroy() { unsubscribe(); }

bool MeleeGripBase::aimsNow() const { return !AutoAttackManager::on(engine()); }

void MeleeGripBase::update() {
  // This exit skips idle() as well, but the touch handlers stay subscribed, so the hold flags go
  // on changing while aiming is off.
  if (!aimsNow()) return;
  if (TouchEventManager* tm = touches_.get()) {
    firstPoint = glm::vec2(tm->firstPointInWorldPoint());
    secondPoint = glm::vec2(tm->secondPointInWorldPoint());
  }
  if (!isGrabbed()) {
    idle();
    return;
  }
  if (secondHold) aim();
}

// Points the body's x axis from pivot to target: with the pivot at (1, 1) and the target at (1,
// 3), atan2(2, 0) gives 90 degrees. After the first finger lifts, lastArmPoint stands in for it,
// so the angle is still measured from where that finger was last seen.
void MeleeGripBase::aim() {
  glm::vec2 pivot = lastArmPoint, target = firstPoint;
  // Once the first finger has lifted, the touch manager reports the remaining one as its first.
  if (firstHold) {
    pivot = firstPoint;
    lastArmPoint = firstPoint;
    target = secondPoint;
  }
  isCutting = true;
  if (InteractorController* hand = InteractorController::existing(engine()); hand && !hand->keepHoldObject)
    hand->keepHold(rb.get());
  isLookToTarget = true;
  Rigidbody2D* body = rb.get();
  // Physics must not turn the body while its angle is set here each frame; freeTransform() lifts
  // the freeze.
  body->setConstraints(RigidbodyConstraints::FreezeRotation);
  body->setRotation(std::atan2(target.y - pivot.y, target.x - pivot.x) * kDegreesPerRadian);
  aimed(pivot, target);
}

void MeleeGripBase::beginGrab(glm::vec2) { isGrabbing = true; }

void MeleeGripBase::endGrab(glm::vec2) {
  isGrabbing = false;
  isCutting = false;
  freeTransform();
}

void MeleeGripBase::onFirstPointDown() {
  if (isGrabbed()) firstHold = true;
}

void MeleeGripBase::onSecondPointDown() {
  if (isGrabbed()) secondHold = true;
}

void MeleeGripBase::onFirstPointUp() {
  if (!isGrabbed()) return;
  firstHold = false;
  if (isCutting) return;  // still aimed by the remaining finger
  if (InteractorController* hand = InteractorController::existing(engine())) hand->unhold(rb.get());
  freeTransform();
}

// With the first finger still down the weapon stays in the hand as a plain drag; otherwise the
// second finger was all that kept it there, so it is let go.
void MeleeGripBase::onSecondPointUp() {
  if (!isGrabbed()) return;
  secondHold = false;
  isCutting = false;
  freeTransform();
  if (firstHold) return;
  if (InteractorController* hand = InteractorController::existing(engine())) hand->unhold(rb.get());
}

void MeleeGripBase::freeTransform() {
  if (Rigidbody2D* body = rb.get()) body->setConstraints(RigidbodyConstraints::None);
}

// ---------------------------------------------------------------- the player's blade

void MeleeWeaponGrip::onClick(glm::vec2) {
  // The force acts on rb alone but is sized by every body of the weapon: 3 kg in total gives 600.
  if (Rigidbody2D* body = rb.get()) body->addForce({0, kHop * totalMass()});
}

// ---------------------------------------------------------------- the golden stick

void GoldenStickGrip::declare(Fields& f) {
  declareBase(f);
  f.field("childStick", &GoldenStickGrip::childStick)
      .field("maxScale", &GoldenStickGrip::maxScale)
      .field("childAttack", &GoldenStickGrip::childAttack);
}

float GoldenStickGrip::shaftScale(float distance, float maxScale) {
  // At the default maxScale of 2, a distance of 4.05 gives 1.5, a distance of 1 is raised to 0.5
  // and 8.1 is cut to 2. The inner max keeps the upper bound from falling below the lower one,
  // which std::clamp does not allow.
  return std::clamp(distance / kShaftLength, kShortestScale, std::max(kShortestScale, maxScale));
}

void GoldenStickGrip::setStretch(float s) {
  if (SceneObject* shaft = childStick.get()) shaft->transform().setLocalScale({s, 1, 1});
}

void GoldenStickGrip::aimed(glm::vec2 pivot, glm::vec2 target) {
  setStretch(shaftScale(glm::length(target - pivot), maxScale));
  if (MeleeAttack* tip = childAttack.get()) tip->impulseDamage = kStretchedImpulseDamage;
}

void GoldenStickGrip::idle() { setStretch(1); }

// endGrab() and the finger lifts reach this through the virtual call, so the shaft and the tip's
// threshold go back to rest along with the body's constraints.
void GoldenStickGrip::freeTransform() {
  MeleeGripBase::freeTransform();
  setStretch(1);
  if (MeleeAttack* tip = childAttack.get()) tip->impulseDamage = kRestingImpulseDamage;
}

// ---------------------------------------------------------------- the dragged saw

void SawDrag::declare(Fields& f) {
  f.field("rb", &SawDrag::rb).field("rotateModule", &SawDrag::rotateModule).field("rotateSpeed", &SawDrag::rotateSpeed);
}

void SawDrag::onStart() {
  if (!rb) rb = getComponent<Rigidbody2D>();
}

void SawDrag::update() {
  if (SceneObject* blade = rotateModule.get()) {
    Transform& t = blade->transform();
    // At 40 degrees per second a 0.02 s frame adds 0.8 degrees. fmod keeps the stored angle from
    // growing without limit; a negative speed gives angles between -360 and 0.
    t.setLocalRotation(std::fmod(t.localRotation() + rotateSpeed * engine().time().deltaTime, 360.0f));
  }
}

void SawDrag::onDestroy() {
  if (SceneObject* blade = rotateModule.get()) engine().destroy(*blade);
}

void SawDrag::beginGrab(glm::vec2) {
  if (Rigidbody2D* body = rb.get()) body->setConstraints(RigidbodyConstraints::FreezeRotation);
}

// This class sets no constraints before the first grab, so until then the body keeps the ones it
// came with.
void SawDrag::endGrab(glm::vec2) {
  if (Rigidbody2D* body = rb.get()) body->setConstraints(RigidbodyConstraints::FreezeAll);
}

}  // namespace bb::game
