#include "render_test_support.h"

namespace bb::test {
namespace {

// A disc of radius 4 pixels in an 8 x 8 texture.
SpritePtr disc(float ppu) {
  auto t = Texture::create(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const float dx = x + 0.5f - 4, dy = y + 0.5f - 4;
      if (dx * dx + dy * dy <= 16) t->setPixel(x, y, Color32::white());
    }
  t->apply();
  return Sprite::create(t, {0.5f, 0.5f}, ppu);
}

using Masking = DrawFixture;

TEST_F(Masking, MaskedSpritesShowOnlyInsideOrOnlyOutsideTheShape) {
  // A 2 x 2 red square clipped to a disc of diameter 2 on a parent object.
  auto& holder = engine.createObject("limb");
  holder.addComponent<SpriteMask>().sprite = disc(4);
  auto& stainObj = engine.createObject("stain", &holder);
  auto& stain = stainObj.addComponent<SpriteRenderer>();
  stain.sprite = solidSprite(kRed, 8, 8, 4);
  stain.maskInteraction = MaskInteraction::VisibleInsideMask;
  PixelImage img = frame();
  EXPECT_EQ(at(img, *camera, {0, 0}), kRed);
  EXPECT_EQ(at(img, *camera, {0.6f, 0.6f}), kRed);
  EXPECT_EQ(at(img, *camera, {0.9f, 0.9f}), kBackground);  // the square's corner is outside the disc
  stain.maskInteraction = MaskInteraction::VisibleOutsideMask;
  img = frame();
  EXPECT_EQ(at(img, *camera, {0, 0}), kBackground);
  EXPECT_EQ(at(img, *camera, {0.9f, 0.9f}), kRed);
  stain.maskInteraction = MaskInteraction::None;
  img = frame();
  EXPECT_EQ(at(img, *camera, {0, 0}), kRed);
  EXPECT_EQ(at(img, *camera, {0.9f, 0.9f}), kRed);
  EXPECT_EQ(stain.maskedTexture(), nullptr);
}

TEST_F(Masking, TheClipFollowsTheMasksPoseAndIsCachedWhileStill) {
  auto& maskObj = engine.createObject("mask");
  auto& mask = maskObj.addComponent<SpriteMask>();
  mask.sprite = disc(8);                                    // radius half a unit
  auto& sr = sprite("square", solidSprite(kRed, 8, 8, 2));  // 4 x 4 units
  sr.maskInteraction = MaskInteraction::VisibleInsideMask;
  sr.mask = &mask;
  PixelImage img = frame();
  EXPECT_EQ(at(img, *camera, {0, 0}), kRed);
  EXPECT_EQ(at(img, *camera, {1, 0}), kBackground);
  const Texture* cached = sr.maskedTexture();
  ASSERT_NE(cached, nullptr);
  const uint64_t version = cached->version();
  frame();
  EXPECT_EQ(sr.maskedTexture()->version(), version);  // nothing moved: not composed again
  maskObj.transform().setPosition(glm::vec2(1, 0));
  img = frame();
  EXPECT_EQ(at(img, *camera, {1, 0}), kRed);
  EXPECT_EQ(at(img, *camera, {0, 0}), kBackground);
  EXPECT_GT(sr.maskedTexture()->version(), version);
  // The sprite's own paint shows through the mask after apply.
  sr.sprite = sr.sprite->withOwnTexture();
  sr.sprite->texture->fill(kBlue);
  sr.sprite->texture->apply();
  EXPECT_EQ(at(frame(), *camera, {1, 0}), kBlue);
  // No mask at all: inside-only shows nothing.
  mask.setEnabled(false);
  img = frame();
  EXPECT_EQ(at(img, *camera, {1, 0}), kBackground);
}

TEST(SpriteMaskShape, ContainsFollowsOpaquePixelsAndTheCutoff) {
  Engine engine;
  auto& o = engine.createObject("m");
  o.transform().setPosition(glm::vec2(10, 0));
  auto& m = o.addComponent<SpriteMask>();
  auto t = Texture::create(2, 1);
  t->setPixels({Color32{0, 0, 0, 255}, Color32{0, 0, 0, 100}});
  m.sprite = Sprite::create(t, {0.5f, 0.5f}, 1);
  EXPECT_TRUE(m.contains({9.5f, 0}));
  EXPECT_FALSE(m.contains({10.5f, 0}));  // alpha 100 is under the 0.5 cutoff
  m.alphaCutoff = 0.3f;
  EXPECT_TRUE(m.contains({10.5f, 0}));
  EXPECT_FALSE(m.contains({11.5f, 0}));
  EXPECT_FALSE(m.contains({10, 0.6f}));
}

}  // namespace
}  // namespace bb::test
