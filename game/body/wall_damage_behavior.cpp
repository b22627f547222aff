#include "game/body/wall_damage_behavior.h"

#include "engine/physics/collider.h"
#include "game/body/body_part.h"

#include <glm/geometric.hpp>

namespace bb::game {

void WallDamageBehavior::onCollisionEnter(const Collision& c) {
  if (!c.collider) return;
  if (glm::length(BodyPart::computeTotalImpulse(c)) < impulseDamage) return;
  if (BodyPart* part = c.collider->object().getComponent<BodyPart>()) part->takeDamageFromSource(*this, {c});
}

}  // namespace bb::game
