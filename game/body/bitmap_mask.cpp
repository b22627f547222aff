/*
 * Paints and erases discs on a sprite by keeping a mask beside the picture. changePixels marks the
 * mask, then getMaskedSprite rebuilds the whole texture from original_, giving targetColor to each
 * pixel whose mask is white. Because original_ is never painted on, erasing only needs a black
 * mark in the mask. prepare() must succeed first, so the painting methods call it themselves and
 * it tries again until the sprite is there.
 */
#include "game/body/bitmap_mask.h"

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "game/body/body_texture_handle.h"

namespace bb::game {

void BitmapMask::onStart() { prepare(); }

bool BitmapMask::prepare() {
  if (ready_) return true;
  auto* renderer = getComponent<SpriteRenderer>();
  if (!renderer || !renderer->sprite) return false;
  spriteRenderer = renderer;
  spriteTexture = renderer->sprite->texture;
  maskedTexture = spriteTexture;
  ppu = renderer->sprite->pixelsPerUnit;
  own_.reset();
  painting::adoptSprite(*renderer, own_);
  original_ = own_->texture->pixels();
  maskColors = original_;  // the picture's own pure white pixels count as painted
  maskWidth_ = own_->texture->width();
  width = static_cast<float>(own_->rect.w);
  height = static_cast<float>(own_->rect.h);
  // Must be set before getMaskedSprite(), which calls prepare() again and would otherwise recurse
  // without end.
  ready_ = true;
  getMaskedSprite();
  return true;
}

glm::ivec2 BitmapMask::pixelOf(glm::vec2 world) const {
  return spriteRenderer ? painting::pixelOf(*spriteRenderer, world) : glm::ivec2(0, 0);
}

void BitmapMask::getMaskedSprite() {
  if (!prepare() || !spriteRenderer) return;
  if (!painting::adoptSprite(*spriteRenderer, own_)) return;
  Texture& tex = *own_->texture;
  const Color32 target = painting::toPixel(targetColor);
  tempColors = original_;
  const std::size_t n = std::min(maskColors.size(), tempColors.size());
  // Any mask value but pure white shows the original pixel, so black acts as an eraser, not a
  // colour.
  for (std::size_t i = 0; i < n; ++i)
    if (maskColors[i] == Color32::white()) tempColors[i] = target;
  if (tempColors.size() != tex.pixels().size()) return;  // someone put a sprite of another size on
  tex.setPixels(tempColors);
  tex.apply();
  image = own_;
}

void BitmapMask::changePixels(int centreX, int centreY, int discDiameter, Color color) {
  if (!prepare()) return;
  painting::markDisc(maskColors, maskWidth_, width, height, centreX, centreY, discDiameter, painting::toPixel(color));
  getMaskedSprite();
}

void BitmapMask::fillColorInPosition(glm::vec2 affectPos, Color c) {
  // One colour serves the whole mask, so this also recolours discs painted earlier: red marks turn
  // blue after a call with blue. The colour is kept even if prepare() fails.
  targetColor = c;
  if (!prepare()) return;
  const glm::ivec2 p = pixelOf(affectPos);
  changePixels(p.x, p.y, diameter, Color::white());
}

void BitmapMask::update() {
  Input* input = engine().findSystem<Input>();
  Camera* camera = Camera::main(engine());
  if (!input || !camera || !prepare()) return;
  bool primary = false, secondary = false;
  for (const Touch& t : input->touches()) {
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
    primary = primary || t.fingerId == 0;
    secondary = secondary || t.fingerId == 1;
  }
  if (!primary && !secondary) return;
  const glm::vec2 world = camera->screenToWorldPoint(input->pointerPosition());
  const glm::ivec2 p = pixelOf(world);
  // Erasing comes first, so with both fingers down the same disc ends up painted.
  if (primary) changePixels(p.x, p.y, diameter, Color::black());
  if (secondary) {
    // These two vectors feed only the log line; the disc is placed by p.
    const glm::vec2 scaled = world * ppu;
    const glm::vec2 half = spriteRenderer && spriteRenderer->sprite
                               ? spriteRenderer->sprite->size() * 0.5f * spriteRenderer->sprite->pixelsPerUnit
                               : glm::vec2(0);
    log::info("({:.2f}, {:.2f}) + ({:.2f}, {:.2f})=>({}, {})", scaled.x, scaled.y, half.x, half.y, p.x, p.y);
    changePixels(p.x, p.y, diameter, Color::white());
  }
}

}  // namespace bb::game
