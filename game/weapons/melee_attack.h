#pragma once
// Melee damage components: the blade of a weapon. Only the class family and the two inherited
// numbers exist so far, which is what breakable weapon bodies copy onto their pieces; the blow
// rule, the swing sound and each kind's own behaviour come with the melee weapons.
#include "game/body/take_damage_behavior.h"

namespace bb::game {

class MeleeAttack : public TakeDamageBehavior {
  BB_COMPONENT(MeleeAttack)
 public:
  static void declare(Fields& f) { TakeDamageBehavior::declare(f); }
};

class Sword : public MeleeAttack {
  BB_COMPONENT(Sword)
 public:
  static void declare(Fields& f) { MeleeAttack::declare(f); }
};

class StableWood : public MeleeAttack {
  BB_COMPONENT(StableWood)
 public:
  static void declare(Fields& f) { MeleeAttack::declare(f); }
};

class Axe : public MeleeAttack {
  BB_COMPONENT(Axe)
 public:
  static void declare(Fields& f) { MeleeAttack::declare(f); }
};

class ChainSaw : public MeleeAttack {
  BB_COMPONENT(ChainSaw)
 public:
  static void declare(Fields& f) { MeleeAttack::declare(f); }
};

}  // namespace bb::game
