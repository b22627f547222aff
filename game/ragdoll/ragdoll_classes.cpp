/*
 * Puts the character controller, its balance, the body parts, the auto-attack switch, the weapon
 * kinds a character can hold and AddRagdoll into the one global class registry, through chained
 * adds that act on that same registry.
 */
#include "game/ragdoll/ragdoll_classes.h"

#include "engine/core/component.h"
#include "game/body/body_part.h"
#include "game/ragdoll/add_ragdoll.h"
#include "game/ragdoll/auto_attack_manager.h"
#include "game/ragdoll/balance.h"
#include "game/ragdoll/held_weapons.h"
#include "game/ragdoll/ragdoll_controller.h"

namespace bb::game {

void registerRagdollClasses() {
  ClassRegistry::global().add<RagdollController>().add<Balance>().add<BodyPart>().add<AutoAttackManager>();
  ClassRegistry::global()
      .add<RagdollSingleHandWeapon>()
      .add<RagdollDualHandWeapon>()
      .add<RagdollRangedSingleHand>()
      .add<RagdollRangedDualHandWeapon>()
      .add<RagdollTwoHandGunWeapon>()
      .add<AddRagdoll>();
}

}  // namespace bb::game
