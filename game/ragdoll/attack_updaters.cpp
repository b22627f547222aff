/*
 * Drives a fighter's attack frame by frame, with one updater for each way of fighting. While the
 * enemy's head is out of reach the fighter walks towards it; within reach, time gathers in
 * deltaAttack until it passes attackDuration, and the blow or shot falls. Reaching stopMoving at
 * the end is what ends a walk, so an early return leaves the last movement wish standing. The
 * timers live in the updater, so fighters sharing one would share its rhythm.
 */
#include "game/ragdoll/attack_updaters.h"

#include "engine/physics/rigid_body_2d.h"
#include "game/ragdoll/behaviour_pause.h"
#include "game/ragdoll/firearm.h"
#include "game/ragdoll/held_weapons.h"
#include "game/ragdoll/ragdoll_controller.h"
#include "game/ragdoll/ragdoll_states.h"

#include <glm/geometric.hpp>

namespace bb::game {

void RagdollAttackUpdater::updateAttack(RagdollAttackState& attack) {
  // The overrides below call this first, so the name is recorded even for a dead fighter.
  if (attack.ownerController) attack.ownerController->attackUpdater = name();
}

namespace {
float headDistance(const RagdollController& a, const RagdollController& b) {
  return glm::distance(a.headPosition(), b.headPosition());
}
}  // namespace

// ---------------------------------------------------------------- bare hands

void FreehandUpdater::updateAttack(RagdollAttackState& attack) {
  RagdollAttackUpdater::updateAttack(attack);
  RagdollController* fighter = attack.ownerController;
  if (!fighter || !fighter->isAlive) return;
  // A weapon in range comes first, for a fighter with both arms to take it (the get-weapon
  // state sends a fighter without them straight back, which would keep it from ever striking).
  if (!fighter->currentWeapon && fighter->leftHandValid() && fighter->rightHandValid() && fighter->getWeapon()) {
    fighter->changeState(std::make_shared<RagdollGetWeaponState>());
    return;
  }
  if (RagdollController* enemy = fighter->getEnemy()) {
    // The time gathered so far is kept during a chase, so a fighter that closes in again goes on
    // from there instead of waiting anew.
    if (headDistance(*fighter, *enemy) >= attackDistance) {
      fighter->moveToTarget(enemy->headObject());
      return;
    }
    deltaAttack += fighter->engine().time().deltaTime;
    if (deltaAttack <= attackDuration) return;  // keeps its walking wish until the blow
    deltaAttack = 0;
    Random& random = fighter->engine().random();
    attackDuration = random.range(0.5f, 1.5f);
    strike(*fighter, *enemy, random.range(0, 99));
  }
  fighter->stopMoving();
}

void FreehandUpdater::strike(RagdollController& fighter, RagdollController& enemy, int draw) {
  SceneObject* head = enemy.headObject();
  if (!head) return;
  // The sign of dir also turns the push towards the enemy. Zero counts as left when the limb is
  // chosen but gives a push of zero.
  const float dir = fighter.targetDirection(*head);
  const bool toLeft = dir <= 0;
  // The limb on the enemy's side: right hand and foot towards the left, left ones to the right.
  Rigidbody2D* hand = toLeft ? fighter.firstHand.get() : fighter.secondHand.get();
  Rigidbody2D* foot = toLeft ? fighter.firstFoot.get() : fighter.secondFoot.get();
  const bool armValid = toLeft ? fighter.rightHandValid() : fighter.leftHandValid();
  const bool legValid = toLeft ? fighter.rightLegValid() : fighter.leftLegValid();
  const glm::vec2 push{fighter.attackForce * dir, 0};
  // The draw picks the blow: 75 and up does nothing, 51 to 74 punches and jumps, 50 and below
  // kicks. That is roughly a quarter, a quarter and a half of the draws. The jump comes even when
  // the arm is lost.
  if (draw > 74) return;
  if (draw > 50) {
    if (hand && armValid) hand->addForce(push);
    fighter.jump();
    return;
  }
  if (foot && legValid) foot->addForce(push);
}

// ---------------------------------------------------------------- blades

void MeleeUpdater::updateAttack(RagdollAttackState& attack) {
  RagdollAttackUpdater::updateAttack(attack);
  RagdollController* fighter = attack.ownerController;
  if (!fighter || !fighter->isAlive) return;
  if (RagdollController* enemy = fighter->getEnemy()) {
    if (headDistance(*fighter, *enemy) >= attackDistance) {
      fighter->moveToTarget(enemy->headObject());
      return;
    }
    deltaAttack += fighter->engine().time().deltaTime;
    if (deltaAttack <= attackDuration) return;
    deltaAttack = 0;
    // The next wait is settled before the weapon is looked up, so it is drawn even when the weapon
    // or the enemy's head is missing.
    swung(fighter->engine().random());
    if (RagdollWeapon* weapon = fighter->currentWeapon.get())
      if (SceneObject* head = enemy->headObject()) weapon->attack(*head);
  }
  fighter->stopMoving();
}

void DualHandUpdater::swung(Random& random) { attackDuration = random.range(0.5f, 1.5f); }

// ---------------------------------------------------------------- guns

void RangedUpdater::beginUpdate(RagdollAttackState& attack) {
  // Adds to the distance rather than setting it, so this must run once for an updater; a second
  // call would lengthen the reach again.
  if (RagdollController* fighter = attack.ownerController)
    attackDistance += fighter->engine().random().range(0.0f, 5.0f);
}

void RagdollRangedDualHandUpdater::beginUpdate(RagdollAttackState& attack) {
  RangedUpdater::beginUpdate(attack);
  RagdollController* fighter = attack.ownerController;
  RagdollWeapon* weapon = fighter ? fighter->currentWeapon.get() : nullptr;
  if (Firearm* gun = weapon ? firearmOf(weapon->object()) : nullptr) attackDuration = gun->currentFireDuration();
  // Starts with the wait already full, so the first shot can fall on the first frame within reach:
  // at a duration of 0.5, any time step takes it past 0.5. Without a gun the duration keeps its
  // earlier value.
  deltaAttack = attackDuration;
}

void RangedUpdater::updateAttack(RagdollAttackState& attack) {
  RagdollAttackUpdater::updateAttack(attack);
  RagdollController* fighter = attack.ownerController;
  if (!fighter) return;
  const float dt = fighter->engine().time().deltaTime;
  // Counted down before the checks below, so the rest after a burst also runs out while behaviour
  // is paused.
  if (deltaWaiting > 0) deltaWaiting -= dt;
  if (!fighter->isAlive || BehaviourPause::active(fighter->engine())) return;
  if (RagdollController* enemy = fighter->getEnemy()) {
    const float r = headDistance(*fighter, *enemy);
    if (isMoving) {
      // A walk ends one unit inside the reach: with an attackDistance of 10 it begins at 10 and
      // ends at 9. The gap keeps an enemy at the border from switching the fighter between walking
      // and shooting on every frame.
      if (r > attackDistance - 1) {
        fighter->moveToTarget(enemy->headObject());
        return;
      }
      isMoving = false;
    }
    if (r >= attackDistance) {
      isMoving = true;
      return;
    }
    deltaAttack += dt;
    // deltaAttack goes on growing during the rest, so a shot can follow as soon as deltaWaiting
    // has run out.
    if (deltaAttack <= attackDuration || deltaWaiting > 0) return;
    deltaAttack = 0;
    if (RagdollWeapon* weapon = fighter->currentWeapon.get()) weapon->attack(*enemy);
    ++shotCount;
    Random& random = fighter->engine().random();
    if (random.range(0, 99) > 80) fighter->jump();
    // The comparison is strict, so a delayCount of 3 allows a burst of four shots before the rest
    // of 1 to 3 seconds.
    if (shotCount > delayCount) {
      shotCount = 0;
      deltaWaiting = random.range(1.0f, 3.0f);
      delayCount = random.range(2, 5);
    }
  }
  fighter->stopMoving();
}

}  // namespace bb::game
