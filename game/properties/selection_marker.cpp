/*
 * Builds the frame that shows an object as selected: it paints a bordered texture around the
 * marked sprite's size, wraps it in a sprite aligned by its pivot, and puts that and four traced
 * lines on a new child object, which the caller gets as a plain pointer.
 */
#include "game/properties/selection_marker.h"

#include "engine/render/mesh_lines.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"

#include <algorithm>

namespace bb::game {

namespace {

// Over every sprite of the scene, so that a neighbouring segment never hides it.
constexpr int kMarkerOrder = 400;
constexpr float kLinePixels = 2;

Color32 toColor32(Color c) {
  // Adding 0.5 makes the cast round: 0.25 gives 63.75 and so 64, while 1 gives 255.5 and stays
  // 255.
  auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return Color32{byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

}  // namespace

SpritePtr selectionFrameSprite(const Sprite& marked, Color color) {
  // An empty rectangle counts as one texel, giving a 3 x 3 texture with a clear middle.
  const int w = std::max(1, marked.rect.w), h = std::max(1, marked.rect.h);
  auto texture = Texture::create(w + 2, h + 2, Color32::transparent());
  const Color32 c = toColor32(color);
  for (int x = 0; x < w + 2; ++x) {
    texture->setPixel(x, 0, c);
    texture->setPixel(x, h + 1, c);
  }
  for (int y = 0; y < h + 2; ++y) {
    texture->setPixel(0, y, c);
    texture->setPixel(w + 1, y, c);
  }
  texture->apply();
  // The marked sprite's pivot, one texel further in from each edge.
  const glm::vec2 pivot{(marked.pivot.x * static_cast<float>(w) + 1) / static_cast<float>(w + 2),
                        (marked.pivot.y * static_cast<float>(h) + 1) / static_cast<float>(h + 2)};
  // For a width of 10, a pivot of 0 becomes 1 / 12, one texel in from the frame's edge, so the
  // marked sprite fits just inside the border.
  return Sprite::create(texture, pivot, marked.pixelsPerUnit);
}

SceneObject* createSelectionMarker(SpriteRenderer& marked, Color color) {
  if (!marked.sprite) return nullptr;
  SceneObject& marker = marked.engine().createObject("SelectionMarker", &marked.object());
  marker.setLayer(2);  // never in the way of a tap or a query
  marker.transform().setLocalPosition(glm::vec3(0, 0, 0));
  marker.transform().setLocalRotation(0);
  auto& frame = marker.addComponent<SpriteRenderer>();
  frame.sprite = selectionFrameSprite(*marked.sprite, color);
  frame.sortingLayer = marked.sortingLayer;
  frame.sortingOrder = kMarkerOrder;
  // The size of a texel in local units, 0.01 at 100 pixels per unit; the lines then run 0.005
  // inside the outer edge.
  const glm::vec2 texel(1.0f / marked.sprite->pixelsPerUnit);
  const glm::vec2 lo = frame.sprite->localMin(), hi = frame.sprite->localMax();
  auto& line = marker.addComponent<MeshLines>();
  line.widthInPixels = true;
  line.width = kLinePixels;
  line.color = color;
  line.sortingLayer = marked.sortingLayer;
  line.sortingOrder = kMarkerOrder;
  // Along the middle of the frame's texels.
  const glm::vec2 a = lo + texel * 0.5f, b = hi - texel * 0.5f;
  line.add(a, {b.x, a.y});
  line.add({b.x, a.y}, b);
  line.add(b, {a.x, b.y});
  line.add({a.x, b.y}, a);
  return &marker;
}

}  // namespace bb::game
