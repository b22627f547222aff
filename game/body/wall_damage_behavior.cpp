#include "game/body/wall_damage_behavior.h"

#include "engine/physics/collider.h"
#include "game/body/body_part.h"
#include "game/body/creature_target.h"

#include <glm/geometric.hpp>

namespace bb::game {

void WallDamageBehavior::onCollisionEnter(const Collision& c) {
  if (!c.collider) return;
  const float impulse = glm::length(BodyPart::computeTotalImpulse(c));
  if (impulse < impulseDamage) return;
  BodyPart* part = c.collider->object().getComponent<BodyPart>();
  CreatureTarget* creature = part ? nullptr : creatureTargetOf(c.collider->object());
  if (!part && !creature) return;
  // A body part treats the wall exactly like a blade's blow; so does a creature, which dies of it.
  Hit blow = hit(HitKind::Melee);
  blow.contact = &c;
  blow.strength = impulse;
  if (!c.contacts.empty()) {
    blow.point = c.contacts.front().point;
    blow.direction = c.contacts.front().normal;
  }
  if (part)
    part->takeHit(blow);
  else
    creature->takeHit(blow);
}

}  // namespace bb::game
