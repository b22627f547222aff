#pragma once
// A ragdoll's body segment. Only what breakable objects and damaging walls need is here so far:
// the contact measure every impact rule shares, and the hook through which a wall hands a blow
// to the segment. Health, states, wounds and effects come with the body-part work.
#include "engine/physics/physics_types.h"
#include "game/body/take_damage_behavior.h"

#include <glm/vec2.hpp>

namespace bb::game {

class BodyPath : public Component {
  BB_COMPONENT(BodyPath)
 public:
  // How hard a contact was: the sum over its points of normal x normal impulse plus tangent x
  // tangent impulse, the tangent of normal (nx, ny) being (ny, -nx). A contact without points
  // gives (0, 0). Every impact threshold compares against the length of this vector.
  static glm::vec2 ComputeTotalImpulse(const Collision& collision);

  // A blow from a source, passed on to the segment's current state (the state does the damage).
  // Nothing happens yet: the states are not built.
  virtual void TakeDamageFromSource(TakeDamageBehavior& source, const DamageArgs& args);

  static void declare(Fields&) {}
};

}  // namespace bb::game
