/*
 * Binds four effect templates to their field names and gives neutral answers otherwise: earning a
 * coin does nothing, and no transform counts as inside water.
 */
#include "game/body/body_services.h"

namespace bb::game {

void BodyServices::declare(Fields& f) {
  f.field("metalHitPrefab", &BodyServices::metalHitPrefab)
      .field("fireParticlePrefab", &BodyServices::fireParticlePrefab)
      .field("acidBodyParticlePrefab", &BodyServices::acidBodyParticlePrefab)
      .field("iceBodyParticlePrefab", &BodyServices::iceBodyParticlePrefab);
}

void BodyServices::earnCoin(glm::vec2, int) {}

bool BodyServices::isInsideWater(const Transform&) const { return false; }

}  // namespace bb::game
