/*
 * Registers the two damage numbers; subclasses call this from their own declare.
 */
#include "game/body/take_damage_behavior.h"

namespace bb::game {

void TakeDamageBehavior::declare(Fields& f) {
  f.field("impulseDamage", &TakeDamageBehavior::impulseDamage).field("damage", &TakeDamageBehavior::damage);
}

}  // namespace bb::game
