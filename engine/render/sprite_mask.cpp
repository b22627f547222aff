/*
 * Tests points against a sprite's pixels: a world point becomes local, then a pixel of the
 * rectangle, whose alpha decides.
 */
#include "engine/render/sprite_mask.h"

#include "engine/core/math.h"

#include <algorithm>
#include <cmath>

namespace bb {

bool SpriteMask::containsLocal(glm::vec2 local) const {
  if (!sprite || !sprite->texture) return false;
  const glm::vec2 p = (local - sprite->localMin()) * sprite->pixelsPerUnit;
  const int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
  if (x < 0 || y < 0 || x >= sprite->rect.w || y >= sprite->rect.h) return false;
  // A cutoff of 0.5 becomes 128; 0 becomes 1, so a fully transparent pixel never counts as inside.
  const uint8_t cutoff = static_cast<uint8_t>(std::max(1.0f, clamp01(alphaCutoff) * 255.0f + 0.5f));
  return sprite->texture->getPixel(sprite->rect.x + x, sprite->rect.y + y).a >= cutoff;
}

bool SpriteMask::contains(glm::vec2 world) const { return containsLocal(transform().inverseTransformPoint(world)); }

}  // namespace bb
