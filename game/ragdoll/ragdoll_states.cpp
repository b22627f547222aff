/*
 * Decides what a character does in each frame once it is fighting or fetching a weapon. On entry
 * the attack state picks an updater from the weapon held at that moment and hands each frame to
 * it, so a change of weapon needs a new attack state. The get-weapon state steers through the
 * controller's direction flags and falls back to the attack state when its goal is lost.
 */
#include "game/ragdoll/ragdoll_states.h"

#include "engine/physics/collider.h"
#include "game/ragdoll/attack_updaters.h"
#include "game/ragdoll/held_weapons.h"
#include "game/ragdoll/ragdoll_controller.h"

#include <glm/geometric.hpp>

#include <typeinfo>

namespace bb::game {

// Defined here, where RagdollAttackUpdater is a complete type, because destroying the unique_ptr
// needs it.
RagdollAttackState::RagdollAttackState() = default;
RagdollAttackState::~RagdollAttackState() = default;

namespace {
// The updater for the exact kind of weapon held; none for a kind no updater drives.
std::unique_ptr<RagdollAttackUpdater> updaterFor(const RagdollWeapon* weapon) {
  if (!weapon) return std::make_unique<FreehandUpdater>();
  // typeid matches the exact class, so a subclass of a listed weapon gets null, and so does
  // RagdollTwoHandGunWeapon.
  const std::type_info& kind = typeid(*weapon);
  if (kind == typeid(RagdollSingleHandWeapon)) return std::make_unique<SingleHandUpdater>();
  if (kind == typeid(RagdollDualHandWeapon)) return std::make_unique<DualHandUpdater>();
  if (kind == typeid(RagdollRangedDualHandWeapon)) return std::make_unique<RagdollRangedDualHandUpdater>();
  if (kind == typeid(RagdollRangedSingleHand)) return std::make_unique<RangedSingleHandUpdater>();
  return nullptr;
}
}  // namespace

void RagdollAttackState::enterState(RagdollController& controller) {
  RagdollControllerState::enterState(controller);
  attackUpdater = updaterFor(controller.currentWeapon.get());
  if (attackUpdater) attackUpdater->beginUpdate(*this);
}

void RagdollAttackState::updateState(RagdollController& controller) {
  if (attackUpdater) {
    attackUpdater->updateAttack(*this);
  } else {
    controller.stopMoving();  // a weapon no updater drives: the fighter stands
  }
}

void RagdollGetWeaponState::updateState(RagdollController& c) {
  RagdollWeapon* weapon = c.getWeapon();
  // Losing either arm ends the search as well. enterAttackState replaces this state while it runs;
  // the controller's update holds it alive until the return.
  if (!weapon || !c.leftHandValid() || !c.rightHandValid()) {
    c.stopMoving();
    c.enterAttackState();
    return;
  }
  const std::vector<Collider*> colliders = weapon->getAllObjectColliders();
  // Measures from the head to the nearest point of the weapon's first collider, not to its centre,
  // so a long weapon counts as reached at its near end.
  if (!colliders.empty() && glm::distance(c.headPosition(), colliders.front()->closestPoint(c.headPosition())) < 0.1f) {
    c.stopMoving();  // the weapon picks the character up by contact, not this state
    return;
  }
  const bool left = c.headPosition().x > weapon->transform().position2().x;
  c.moveLeft = left;
  c.moveRight = !left;
}

}  // namespace bb::game
