#include "game/body/bitmap_mask.h"

#include "engine/render/sprite_renderer.h"

#include <algorithm>
#include <cmath>

namespace bb::game {

void BitmapMask::fillColorInPosition(glm::vec2 worldPos, Color c) {
  targetColor = c;
  SpriteRenderer* sr = getComponent<SpriteRenderer>();
  if (!sr || !sr->sprite || !sr->sprite->texture) return;
  if (!ownTexture_) {
    sr->sprite = sr->sprite->withOwnTexture();
    ownTexture_ = true;
  }
  const Sprite& s = *sr->sprite;
  glm::vec2 local = transform().inverseTransformPoint(worldPos);
  if (sr->flipX) local.x = -local.x;
  if (sr->flipY) local.y = -local.y;
  const glm::vec2 px = (local - s.localMin()) * s.pixelsPerUnit;
  const float r = std::max(1, diameter) * 0.5f;
  auto to8 = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  Texture& tex = *s.texture;
  const int x0 = static_cast<int>(std::floor(px.x - r)), x1 = static_cast<int>(std::ceil(px.x + r));
  const int y0 = static_cast<int>(std::floor(px.y - r)), y1 = static_cast<int>(std::ceil(px.y + r));
  for (int y = std::max(0, y0); y < std::min(s.rect.h, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(s.rect.w, x1); ++x) {
      if (std::hypot(x + 0.5f - px.x, y + 0.5f - px.y) > r) continue;
      const Color32 old = tex.getPixel(s.rect.x + x, s.rect.y + y);
      if (old.a == 0) continue;  // paint stays on the art
      tex.setPixel(s.rect.x + x, s.rect.y + y, {to8(c.r), to8(c.g), to8(c.b), old.a});
    }
  tex.apply();
}

}  // namespace bb::game
