/*
 * Bakes clothing into a segment's picture: each body pixel is paired with the cloth pixel over it
 * once the pivots coincide, the two are blended by alpha, and the result becomes a new sprite. The
 * input sprites are only read.
 */
#include "game/body/cloth_sprite_data.h"

#include <cmath>

namespace bb::game {

namespace {
Color32 over(Color32 top, Color32 bottom) {
  if (top.a == 255 || bottom.a == 0) return top.a == 0 ? bottom : top;
  if (top.a == 0) return bottom;
  float ta = top.a / 255.0f, ba = bottom.a / 255.0f;
  // Colours are not premultiplied, so the mix is divided by the combined alpha, which is above 0
  // after the early returns. Alpha 128 over 128 gives 0.502 + 0.502 * 0.498 = 0.752, stored as
  // 192.
  float a = ta + ba * (1 - ta);
  auto mix = [&](uint8_t t, uint8_t b) { return static_cast<uint8_t>(std::lround((t * ta + b * ba * (1 - ta)) / a)); };
  return Color32{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b),
                 static_cast<uint8_t>(std::lround(a * 255))};
}
}  // namespace

SpritePtr dressedSprite(const Sprite& body, const Sprite& cloth) {
  const int w = body.rect.w, h = body.rect.h;
  // Pixel offset from the body's rectangle to the cloth's, through the two pivots.
  int dx = static_cast<int>(std::lround(cloth.pivot.x * cloth.rect.w - body.pivot.x * w));
  // With both pivots at 0.5, cloth 30 wide on a body 20 wide gives dx = 15 - 10 = 5, so body
  // column 0 shows cloth column 5.
  int dy = static_cast<int>(std::lround(cloth.pivot.y * cloth.rect.h - body.pivot.y * h));
  std::vector<Color32> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Color32 b = body.texture ? body.texture->getPixel(body.rect.x + x, body.rect.y + y) : Color32::transparent();
      Color32 c = Color32::transparent();
      int cx = x + dx, cy = y + dy;
      if (cloth.texture && cx >= 0 && cy >= 0 && cx < cloth.rect.w && cy < cloth.rect.h)
        c = cloth.texture->getPixel(cloth.rect.x + cx, cloth.rect.y + cy);
      px[static_cast<size_t>(y) * w + x] = over(c, b);
    }
  auto t = Texture::create(w, h);
  t->setPixels(px);
  t->apply();
  return Sprite::create(std::move(t), PixelRect{0, 0, w, h}, body.pivot, body.pixelsPerUnit, cloth.name);
}

}  // namespace bb::game
