#pragma once
// A surface that hurts body parts hitting it hard (a spiked wall): a contact whose impulse
// reaches impulseDamage is handed to the body part it hit, which treats the wall like a melee
// blow of `damage`.
#include "game/body/take_damage_behavior.h"

namespace bb::game {

class WallDamageBehavior : public TakeDamageBehavior {
  BB_COMPONENT(WallDamageBehavior)
 public:
  static void declare(Fields& f) { TakeDamageBehavior::declare(f); }

  // The body part (or the creature, creature_target.h) gets a melee hit carrying the contact.
  void onCollisionEnter(const Collision& c) override;
};

}  // namespace bb::game
