/*
 * Ties a weapon to the character holding it, from pick-up by contact to release. checkAutoAttack
 * vets the touched character, applyToRagdoll links both sides and mutes contacts between them, and
 * releaseWeapon undoes this. update watches for a holder that has died or vanished.
 */
#include "game/ragdoll/ragdoll_weapon.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/physics_world.h"
#include "game/body/body_part.h"
#include "game/ragdoll/auto_attack_manager.h"
#include "game/ragdoll/ragdoll_controller.h"

#include <algorithm>

namespace bb::game {

void RagdollWeapon::declare(Fields& f) { f.field("hasPicked", &RagdollWeapon::hasPicked); }

std::vector<Collider*> RagdollWeapon::getAllObjectColliders() const {
  return object().getComponentsInChildren<Collider>(true);
}

// Covers each pairing of a holder's collider with a weapon's, so the same call with false restores
// what true switched off.
void RagdollWeapon::ignoreHolder(RagdollController& holder, bool ignore) {
  PhysicsWorld& world = engine().system<PhysicsWorld>();
  const std::vector<Collider*> mine = getAllObjectColliders();
  for (Collider* theirs : holder.getColliders())
    for (Collider* c : mine) world.ignoreCollision(*theirs, *c, ignore);
}

void RagdollWeapon::applyToRagdoll(RagdollController& target) {
  currentController = &target;
  hasPicked = true;
  target.currentWeapon = this;
  // Each weapon once: a character that drops a weapon and takes it up again took no new one.
  if (std::find(target.weaponsTaken.begin(), target.weaponsTaken.end(), object().name()) == target.weaponsTaken.end())
    target.weaponsTaken.push_back(object().name());
  ignoreHolder(target, true);
}

void RagdollWeapon::releaseWeapon() {
  hasPicked = false;
  currentTargetController = nullptr;
  if (RagdollController* holder = currentController.get()) {
    // Cleared before enterAttackState, which picks its updater from currentWeapon; otherwise the
    // character would go on fighting as if armed.
    holder->currentWeapon = nullptr;
    ignoreHolder(*holder, false);
    holder->enterAttackState();
  }
  currentController = nullptr;
}

void RagdollWeapon::updateController() {
  if (!hasPicked) return;
  RagdollController* holder = currentController.get();
  // A vanished holder leaves hasPicked set with a null reference; releasing then just frees the
  // weapon for others.
  if (!holder || holder->object().isDestroying() || !holder->alive()) releaseWeapon();
}

bool RagdollWeapon::checkAutoAttack(const Collision& contact) {
  if (hasPicked || !contact.object || !AutoAttackManager::on(engine())) return false;
  BodyPart* part = contact.object->getComponent<BodyPart>();
  if (!part) return false;
  auto* character = dynamic_cast<RagdollController*>(part->character());
  if (!character || character->currentWeapon || !character->alive() || character->object().isDestroying()) return false;
  // The right arm is needed for every kind, the left one just for kinds that need both.
  if (!character->rightHandValid() || (needsBothArms() && !character->leftHandValid())) return false;
  applyToRagdoll(*character);
  if (!hasPicked) return false;  // the kind refused the holder
  // Comes after applyToRagdoll so that the new attack state sees this weapon and picks the
  // matching updater.
  character->enterAttackState();
  return true;
}

void RagdollWeapon::onDestroy() {
  // Without this the holder would stay in an attack state made for a weapon that is gone.
  if (hasPicked || currentController) releaseWeapon();
}

void RagdollWeapon::update() {
  if (currentController.get() || hasPicked) updateController();
}

}  // namespace bb::game
