#pragma once
// The laser gun as a damage source: its beam cuts a body part off at the joint without taking
// health. Aiming and firing come with the firearms.
#include "game/body/take_damage_behavior.h"

namespace bb::game {

class LaserGun : public TakeDamageBehavior {
  BB_COMPONENT(LaserGun)
 public:
  static void declare(Fields& f) { TakeDamageBehavior::declare(f); }
};

}  // namespace bb::game
