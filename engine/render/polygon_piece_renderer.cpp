#include "engine/render/polygon_piece_renderer.h"

#include <algorithm>
#include <cmath>

namespace bb {

void PolygonPieceRenderer::declare(Fields& f) {
  Drawable::declare(f);
  f.field("sprite", &PolygonPieceRenderer::sprite)
      .field("color", &PolygonPieceRenderer::color)
      .field("points", &PolygonPieceRenderer::points)
      .field("uvs", &PolygonPieceRenderer::uvs);
}

void PolygonPieceRenderer::setFromSprite(SpritePtr source, const std::vector<glm::vec2>& spriteLocalPoints,
                                         glm::vec2 origin) {
  sprite = std::move(source);
  points.clear();
  uvs.clear();
  for (glm::vec2 p : spriteLocalPoints) {
    points.push_back(p - origin);
    uvs.push_back(sprite ? sprite->uvOf(p) : glm::vec2(0));
  }
}

void PolygonPieceRenderer::draw(DrawList& list) {
  const std::size_t n = points.size();
  if (n < 3 || n > 4096) return;
  const bool textured = sprite && sprite->texture && uvs.size() == n;
  const Pose2D pose = Pose2D::of(transform());
  // A piece wholly outside the view costs only this test: after a big break most pieces may lie
  // beyond the screen's edges.
  float reach = 0;
  for (glm::vec2 p : points) reach = std::max(reach, p.x * p.x + p.y * p.y);
  reach = std::sqrt(reach) * std::max(std::fabs(pose.scale.x), std::fabs(pose.scale.y));
  const glm::vec2 half = list.view().worldHalfExtents(), off = pose.position - list.view().center;
  if (!(std::fabs(off.x) <= half.x + reach && std::fabs(off.y) <= half.y + reach)) return;
  const SDL_Color c = toSdlColor(color);
  if (textured && n == 4) {
    // A four-point piece is drawn exactly as a sprite's quad is, so a piece showing a whole
    // rectangle of texels lands on the very pixels the sprite gave them.
    const glm::vec2 w[4] = {pose.apply(points[0]), pose.apply(points[1]), pose.apply(points[2]), pose.apply(points[3])};
    const glm::vec2 uv[4] = {uvs[0], uvs[1], uvs[2], uvs[3]};
    list.quad(sprite->texture.get(), w, uv, c);
    return;
  }
  // Pieces have a few corners (Box2D's polygons at most eight): no allocation for those.
  glm::vec2 few[16];
  std::vector<glm::vec2> many(n > 16 ? n : 0);
  glm::vec2* world = n > 16 ? many.data() : few;
  for (std::size_t i = 0; i < n; ++i) world[i] = pose.apply(points[i]);
  list.convexPolygon(textured ? sprite->texture.get() : nullptr, world, textured ? uvs.data() : nullptr,
                     static_cast<int>(n), c);
}

}  // namespace bb
