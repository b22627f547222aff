#pragma once
// The base of everything that blows up. Its blasts are explosion hits, scaled by the falloff
// factor each carries; the blasts, the
// timers and the kinds themselves come with the explosives.
#include "game/body/take_damage_behavior.h"

namespace bb::game {

class Explosives : public TakeDamageBehavior {
  BB_COMPONENT(Explosives)
 public:
  static void declare(Fields& f) { TakeDamageBehavior::declare(f); }
};

}  // namespace bb::game
