#pragma once
// The base of every damage source: bullets, explosives, melee weapons, firearms, traps, powers,
// creatures and damaging walls. It carries the two numbers a body part reads from whatever hit
// it; the body part picks its reaction by the source's class.
#include "engine/core/component.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <any>
#include <vector>

namespace bb::game {

// The argument of every damage entry point (takeDamageToBodyPart, attackToBody, shootToBody,
// explosionToBody, Shoot, Explosion): boxed values whose layout each entry point fixes, built
// by every caller the same way.
using DamageArgs = std::vector<std::any>;

// Abstract: only its subclasses are components.
class TakeDamageBehavior : public Component {
 public:
  float impulseDamage = 100;  // least contact impulse at which a contact-driven source counts as a blow
  int damage = 10;            // health one blow takes; also the strength passed to attackToBody

  static void declare(Fields& f);
};

// Reads args[i] as T; nullptr when it is missing or holds something else. Vectors of the other
// dimension are accepted (a 3D point with z = 0 is the same point), as are the other number
// types, so a caller that boxes a float where an int is expected still gets its hit.
const std::any* damageArg(const DamageArgs& args, std::size_t i);
bool readArg(const DamageArgs& args, std::size_t i, glm::vec2& out);
bool readArg(const DamageArgs& args, std::size_t i, glm::vec3& out);
bool readArg(const DamageArgs& args, std::size_t i, float& out);

}  // namespace bb::game
