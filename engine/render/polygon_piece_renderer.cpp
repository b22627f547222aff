#include "engine/render/polygon_piece_renderer.h"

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
  const SDL_Color c = toSdlColor(color);
  if (textured && n == 4) {
    // A four-point piece is drawn exactly as a sprite's quad is, so a piece showing a whole
    // rectangle of texels lands on the very pixels the sprite gave them.
    const glm::vec2 w[4] = {pose.apply(points[0]), pose.apply(points[1]), pose.apply(points[2]), pose.apply(points[3])};
    const glm::vec2 uv[4] = {uvs[0], uvs[1], uvs[2], uvs[3]};
    list.quad(sprite->texture.get(), w, uv, c);
    return;
  }
  std::vector<glm::vec2> world(n);
  for (std::size_t i = 0; i < n; ++i) world[i] = pose.apply(points[i]);
  list.convexPolygon(textured ? sprite->texture.get() : nullptr, world.data(), textured ? uvs.data() : nullptr,
                     static_cast<int>(n), c);
}

}  // namespace bb
