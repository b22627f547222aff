#include "game/body/body_path.h"

namespace bb::game {

glm::vec2 BodyPath::ComputeTotalImpulse(const Collision& collision) {
  glm::vec2 total(0, 0);
  for (const ContactPoint2D& c : collision.contacts) {
    const glm::vec2 n = c.normal;
    total += n * c.normalImpulse + glm::vec2(n.y, -n.x) * c.tangentImpulse;
  }
  return total;
}

void BodyPath::TakeDamageFromSource(TakeDamageBehavior&, const DamageArgs&) {}

}  // namespace bb::game
