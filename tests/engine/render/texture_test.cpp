#include "render_test_support.h"

#include <stdexcept>

namespace bb::test {
namespace {

TEST(Texture, KeepsAYUpCpuCopyAndRejectsWrongSizes) {
  auto t = Texture::create(3, 2, kBlue);
  EXPECT_EQ(t->getPixel(2, 1), kBlue);
  t->setPixels({kRed, kGreen, kBlue, kGreen, kBlue, kRed});
  EXPECT_EQ(t->getPixel(0, 0), kRed);                    // first colour: bottom-left
  EXPECT_EQ(t->getPixel(2, 1), kRed);                    // last colour: top-right
  EXPECT_EQ(t->getPixel(3, 0), Color32::transparent());  // outside reads transparent
  t->setPixel(-1, 0, kGreen);                            // outside writes are ignored (a stamp at an edge clips)
  t->setPixel(1, 2, kGreen);
  EXPECT_EQ(t->pixels()[1], kGreen);
  EXPECT_THROW(t->setPixels(std::vector<Color32>(5)), std::invalid_argument);
  EXPECT_THROW(t->setPixels(0, 0, 2, 2, std::vector<Color32>(3)), std::invalid_argument);
  EXPECT_EQ(t->getPixel(0, 0), kRed);  // a rejected write changes nothing
  EXPECT_THROW(Texture::create(0, 4), std::invalid_argument);
  EXPECT_THROW(Texture::create(4, Texture::kMaxSide + 1), std::invalid_argument);
  // A block is clipped to the texture.
  t->setPixels(2, 1, 2, 2, {kBlue, kBlue, kBlue, kBlue});
  EXPECT_EQ(t->getPixel(2, 1), kBlue);
  EXPECT_EQ(t->getPixel(1, 1), kBlue);  // from the earlier row: untouched
}

TEST(Texture, CloneIsIndependentAndApplyBumpsTheVersionOnlyOnChange) {
  auto t = Texture::create(2, 2, kRed);
  auto c = t->clone();
  c->setPixel(0, 0, kGreen);
  EXPECT_EQ(t->getPixel(0, 0), kRed);
  const uint64_t v = t->version();
  t->apply();
  EXPECT_EQ(t->version(), v);  // nothing changed
  t->setPixel(1, 1, kBlue);
  EXPECT_TRUE(t->hasPendingChanges());
  t->apply();
  EXPECT_GT(t->version(), v);
  EXPECT_FALSE(t->hasPendingChanges());
}

using TextureUpdates = DrawFixture;

TEST_F(TextureUpdates, ApplyUploadsPaintedPixelsInPlace) {
  // A 4 x 4 texture at 1 pixel per unit: each texel is 20 x 20 screen pixels, centred on the origin.
  auto tex = Texture::create(4, 4, kRed);
  sprite("canvas", Sprite::create(tex, {0.5f, 0.5f}, 1));
  PixelImage img = frame();
  EXPECT_EQ(at(img, *camera, {-1.5f, -1.5f}), kRed);
  ASSERT_EQ(tex->gpuCreations(), 1);

  // A stamp painted into the CPU copy shows only after apply, and the GPU texture is reused.
  tex->setPixel(0, 0, kGreen);
  tex->setPixels(2, 2, 2, 2, {kBlue, kBlue, kBlue, kBlue});
  img = frame();
  EXPECT_EQ(at(img, *camera, {-1.5f, -1.5f}), kRed);
  tex->apply();
  img = frame();
  EXPECT_EQ(at(img, *camera, {-1.5f, -1.5f}), kGreen);  // bottom-left texel
  EXPECT_EQ(at(img, *camera, {1.5f, 1.5f}), kBlue);     // top-right block
  EXPECT_EQ(at(img, *camera, {0.5f, 0.5f}), kBlue);
  EXPECT_EQ(at(img, *camera, {-0.5f, 0.5f}), kRed);
  EXPECT_EQ(tex->gpuCreations(), 1);

  // A whole new picture from a colour array.
  std::vector<Color32> all(16, kGreen);
  all[15] = kRed;
  tex->setPixels(all);
  tex->apply();
  img = frame();
  EXPECT_EQ(at(img, *camera, {-1.5f, -1.5f}), kGreen);
  EXPECT_EQ(at(img, *camera, {1.5f, 1.5f}), kRed);
  EXPECT_EQ(tex->gpuCreations(), 1);
}

TEST_F(TextureUpdates, EdgeTexelsAreNotCutShortAndSurviveEdgeRepaints) {
  // The right column and bottom row are where an off-by-one in the texture mapping would show.
  auto tex = Texture::create(3, 1, kRed);
  tex->setPixel(2, 0, kGreen);
  sprite("strip", Sprite::create(tex, {0.5f, 0.5f}, 1));
  PixelImage img = frame();
  EXPECT_EQ(at(img, *camera, {-1.4f, 0}), kRed);
  EXPECT_EQ(at(img, *camera, {0.6f, 0}), kGreen);
  EXPECT_EQ(at(img, *camera, {1.45f, 0.45f}), kGreen);
  EXPECT_EQ(at(img, *camera, {1.45f, -0.45f}), kGreen);
  EXPECT_EQ(at(img, *camera, {1.55f, 0}), kBackground);
  tex->setPixel(2, 0, kBlue);
  tex->apply();
  img = frame();
  EXPECT_EQ(at(img, *camera, {1.45f, -0.45f}), kBlue);
  EXPECT_EQ(at(img, *camera, {0.4f, 0}), kRed);
}

TEST_F(TextureUpdates, SpritesWithTheirOwnTexturePaintAlone) {
  SpritePtr shared = solidSprite(kRed, 4, 4, 4);
  auto& a = sprite("a", shared, {-2, 0});
  auto& b = sprite("b", shared, {2, 0});
  a.sprite = shared->withOwnTexture();
  a.sprite->texture->fill(kGreen);
  a.sprite->texture->apply();
  PixelImage img = frame();
  EXPECT_EQ(at(img, *camera, {-2, 0}), kGreen);
  EXPECT_EQ(at(img, *camera, {2, 0}), kRed);
  EXPECT_EQ(b.sprite, shared);
}

TEST_F(TextureUpdates, ReattachingMakesNewGpuCopies) {
  auto tex = Texture::create(2, 2, kRed);
  sprite("s", Sprite::create(tex, {0.5f, 0.5f}, 1));
  frame();
  EXPECT_EQ(tex->gpuCreations(), 1);
  ASSERT_TRUE(target.resize(100, 50));
  EXPECT_EQ(engine.system<Renderer>().width(), 100);
  PixelImage img = frame();
  EXPECT_EQ(img.width, 100);
  EXPECT_EQ(tex->gpuCreations(), 2);
  EXPECT_EQ(at(img, *camera, {0.5f, 0.5f}), kRed);
}

}  // namespace
}  // namespace bb::test
