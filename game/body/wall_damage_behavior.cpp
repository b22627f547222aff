#include "game/body/wall_damage_behavior.h"

#include "engine/physics/collider.h"
#include "game/body/body_path.h"

#include <glm/geometric.hpp>

namespace bb::game {

void WallDamageBehavior::onCollisionEnter(const Collision& c) {
  if (!c.collider) return;
  if (glm::length(BodyPath::ComputeTotalImpulse(c)) < implusDamage) return;
  if (BodyPath* part = c.collider->object().getComponent<BodyPath>()) part->TakeDamageFromSource(*this, {c});
}

}  // namespace bb::game
