#pragma once
// Shatters the object bodies it presses hard: while it touches one, every physics step whose
// contact impulse exceeds exThreshold hands that body an explosionToBodyA blow (a creature pressed
// that hard dies of it).
#include "engine/core/component.h"

namespace bb::game {

class ExplosionBody : public Component {
  BB_COMPONENT(ExplosionBody)
 public:
  float exThreshold = 300;

  static void declare(Fields& f) { f.field("exThreshold", &ExplosionBody::exThreshold); }

  // The first step of touching is the contact's begin, so both moments count.
  void onCollisionEnter(const Collision& c) override { press(c); }
  void onCollisionStay(const Collision& c) override { press(c); }

 private:
  void press(const Collision& c);
};

}  // namespace bb::game
