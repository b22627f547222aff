/*
 * Captures the segment's sprite once, then shows repainted pixels in a texture this component
 * owns. Both painters end in show(), which runs prepare() itself, so they also work before
 * onStart(). The mask, image and size fields keep their first captured values whatever is shown
 * later.
 */
#include "game/body/body_texture.h"

#include "engine/render/sprite_renderer.h"
#include "game/body/body_texture_handle.h"

namespace bb::game {

void BodyTexture::declare(Fields& f) {
  f.field("diameter", &BodyTexture::diameter)
      .field("fireColors", &BodyTexture::fireColors)
      .field("hurtColors", &BodyTexture::hurtColors);
}

Texture* BodyTexture::spriteTexture() const {
  return spriteRenderer && spriteRenderer->sprite ? spriteRenderer->sprite->texture.get() : nullptr;
}

void BodyTexture::onStart() { prepare(); }

// Without a sprite ready_ stays false, so a later call tries again.
bool BodyTexture::prepare() {
  if (ready_) return true;
  auto* renderer = getComponent<SpriteRenderer>();
  if (!renderer || !renderer->sprite) return false;
  spriteRenderer = renderer;
  maskedTexture = renderer->sprite->texture;
  maskColors = maskedTexture->pixels();
  ppu = renderer->sprite->pixelsPerUnit;
  image = Sprite::create(maskedTexture, {0.5f, 0.5f}, ppu);
  width = image->size().x * ppu;
  height = image->size().y * ppu;
  ready_ = true;
  return true;
}

void BodyTexture::show(const std::vector<Color32>& pixels, int w, int h) {
  if (!prepare() || !spriteRenderer || !spriteRenderer->sprite) return;
  const SpritePtr& now = spriteRenderer->sprite;
  // Writing in place requires our own sprite to be still on the renderer; if another has replaced
  // it, a new texture is made and that sprite's pixels stay untouched.
  if (own_ && now == own_ && own_->texture->width() == w && own_->texture->height() == h) {
    own_->texture->setPixels(pixels);
    own_->texture->apply();
    return;
  }
  // A picture of another size than the one shown: it gets a texture of its own once, keeping
  // the shown sprite's pivot so the segment does not jump.
  auto tex = Texture::create(w, h);
  tex->setPixels(pixels);
  tex->apply();
  own_ = Sprite::create(std::move(tex), PixelRect{0, 0, w, h}, now->pivot, ppu);
  spriteRenderer->sprite = own_;
}

void BodyTexture::cutToBody() {
  Texture* tex = prepare() ? spriteTexture() : nullptr;
  if (!tex) return;
  // Copied because show() may write into the very texture these pixels come from.
  const std::vector<Color32> copy = tex->pixels();
  show(copy, tex->width(), tex->height());
}

Routine BodyTexture::fireToBody(TexturePtr source) {
  if (!source) co_return;
  std::vector<Color32> work = source->pixels();
  std::vector<bool> marked(work.size(), false);
  const int w = source->width(), h = source->height();
  Random& random = engine().random();
  for (int pass = 0; pass < 100; ++pass) {
    // Rebuilt each pass, so edits to fireColors take effect while burning. After ten passes about
    // 0.9^10 = 35% of the pixels are still unmarked.
    const std::vector<Color32> palette = painting::toPixels(fireColors);
    for (std::size_t i = 0; i < work.size(); ++i) {
      // Burn marks accumulate and never move.
      if (random.range(0, 100) >= 10 || marked[i] || palette.empty()) continue;
      work[i] = palette[random.range(0, static_cast<int>(palette.size()))];
      marked[i] = true;
    }
    show(work, w, h);
    co_await WaitSeconds{0.25f};
  }
}

}  // namespace bb::game
