#pragma once
// The laser trap as a damage source: its beam cuts a body part off at the joint without taking
// health. The trap's beam and cycle come with the trap machines.
#include "game/body/take_damage_behavior.h"

namespace bb::game {

class LaserController : public TakeDamageBehavior {
  BB_COMPONENT(LaserController)
 public:
  static void declare(Fields& f) { TakeDamageBehavior::declare(f); }
};

}  // namespace bb::game
