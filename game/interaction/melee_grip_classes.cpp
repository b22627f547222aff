/*
 * Adds both two-finger grips and the saw handle to the global class registry.
 */
#include "game/interaction/melee_grip_classes.h"

#include "game/interaction/melee_grips.h"

namespace bb::game {

void registerMeleeGripClasses() {
  ClassRegistry::global().add<MeleeWeaponGrip>().add<GoldenStickGrip>().add<SawDrag>();
}

}  // namespace bb::game
