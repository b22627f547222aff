/*
 * Chains the melee components, from MeleeAttack to SpringGloveHead, into the one global
 * ClassRegistry, so a new melee component needs its own add call in this chain.
 */
#include "game/weapons/melee_classes.h"

#include "game/weapons/melee_attack.h"
#include "game/weapons/melee_spring_glove.h"

namespace bb::game {

void registerMeleeClasses() {
  ClassRegistry::global()
      .add<MeleeAttack>()
      .add<Sword>()
      .add<Axe>()
      .add<IceSword>()
      .add<StableWood>()
      .add<PowerHammer>()
      .add<DrillBit>()
      .add<CrossbowArrowHead>()
      .add<ChainSaw>()
      .add<ChainSawMachine>()
      .add<Shaver>()
      .add<Matchstick>()
      .add<SpringGlove>()
      .add<SpringGloveHead>();
}

}  // namespace bb::game
