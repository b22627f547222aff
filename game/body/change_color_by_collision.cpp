/*
 * Handles a collision's contacts one by one, looking up the mask once beforehand; without a
 * BitmapMask nothing is painted, but each point is still logged.
 */
#include "game/body/change_color_by_collision.h"

#include "engine/core/log.h"
#include "engine/physics/physics_types.h"
#include "game/body/bitmap_mask.h"

namespace bb::game {

void ChangeColorByCollision::onCollisionEnter(const Collision& c) {
  BitmapMask* mask = getComponent<BitmapMask>();
  for (const ContactPoint2D& p : c.contacts) {
    if (mask) mask->fillColorInPosition(p.point, Color{1, 0, 0, 1});
    log::info("({:.2f}, {:.2f})", p.point.x, p.point.y);
  }
}

}  // namespace bb::game
