/*
 * Flips the switch before announcing it, so subscribers that read isActive get the new value.
 */
#include "game/ragdoll/auto_attack_manager.h"

namespace bb::game {

void AutoAttackManager::declare(Fields& f) { f.field("isActive", &AutoAttackManager::isActive); }

void AutoAttackManager::toggle() {
  isActive = !isActive;
  autoAttackChanged.raise(isActive);
}

}  // namespace bb::game
