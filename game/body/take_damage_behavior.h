#pragma once
// The base of every damage source: bullets, explosives, melee weapons, firearms, traps, powers,
// creatures and damaging walls. It carries the two numbers its hits are filled from; the kind of
// each hit is the source's to say (hit.h).
#include "engine/core/component.h"
#include "game/body/hit.h"

namespace bb::game {

// Abstract: only its subclasses are components.
class TakeDamageBehavior : public Component {
 public:
  float impulseDamage = 100;  // least contact impulse at which a contact-driven source counts as a blow
  int damage = 10;            // health one blow takes; also the strength passed to attackToBody

  static void declare(Fields& f);

  // A hit of this source: its kind, its damage, and the source itself.
  Hit hit(HitKind kind) {
    Hit h;
    h.kind = kind;
    h.damage = damage;
    h.source = this;
    return h;
  }
};

}  // namespace bb::game
