// The headless output fills turned sprites and sliced pieces itself; these compare its pixels
// with SDL's own software triangle filler on the same scenes.
#include "engine/render/software_polygon.h"
#include "engine/render/polygon_piece_renderer.h"
#include "render_test_support.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace bb::test {
namespace {

// 16 x 12 texels, every one a different colour, so a texel read from the wrong place shows.
// With `alpha`, columns fade from opaque to under a third and one column is fully transparent.
TexturePtr distinctTexels(bool alpha = false) {
  auto t = Texture::create(16, 12);
  std::vector<Color32> px;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) {
      const uint8_t a = !alpha ? 255 : x == 5 ? 0 : static_cast<uint8_t>(255 - x * 12);
      px.push_back(Color32{static_cast<uint8_t>(40 + x * 13), static_cast<uint8_t>(30 + y * 17), 200, a});
    }
  t->setPixels(px);
  return t;
}

// 4 x 3 units: 80 x 60 pixels, five pixels a texel.
SpritePtr distinctSprite(bool alpha = false) { return Sprite::create(distinctTexels(alpha), {0.5f, 0.5f}, 4); }

struct Comparison {
  int covered = 0;   // pixels the drawing changed (in the reference image)
  int edge = 0;      // differing pixels next to the drawing's outline
  int interior = 0;  // differing pixels anywhere else
  int outline = 0;   // covered pixels along the outline: the most edge differences allowed
};

struct SoftwareFills : DrawFixture {
  std::vector<SceneObject*> drawn;  // what the scene draws over its backdrop

  PixelImage render(bool direct) {
    engine.system<Renderer>().setDirectPolygonFills(direct);
    return frame();
  }
  // The scene with what it draws hidden.
  PixelImage backdrop() {
    for (SceneObject* o : drawn) o->setActive(false);
    PixelImage back = render(false);
    for (SceneObject* o : drawn) o->setActive(true);
    return back;
  }
  void clear() {
    for (SceneObject* o : engine.roots())
      if (o->getComponent<Camera>() == nullptr) engine.destroy(*o);
    engine.runFrame(0);
    drawn.clear();
  }

  // Our image against a reference; the backdrop tells which pixels the drawing covers, and so
  // where its outline runs.
  static Comparison compare(const PixelImage& reference, const PixelImage& ours, const PixelImage& back) {
    Comparison c;
    auto coveredIn = [&](const PixelImage& img, int x, int y) {
      return x >= 0 && y >= 0 && x < img.width && y < img.height && img.at(x, y) != back.at(x, y);
    };
    for (int y = 0; y < reference.height; ++y)
      for (int x = 0; x < reference.width; ++x) {
        const bool in = coveredIn(reference, x, y);
        c.covered += in;
        bool nearOutline = false, onOutline = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            nearOutline |= coveredIn(reference, x + dx, y + dy) != in || coveredIn(ours, x + dx, y + dy) != in;
            onOutline |= in && !coveredIn(reference, x + dx, y + dy);
          }
        c.outline += onOutline;
        if (reference.at(x, y) == ours.at(x, y)) continue;
        ++(nearOutline ? c.edge : c.interior);
      }
    return c;
  }

  SpriteRenderer& turned(SpritePtr s, glm::vec2 pos, float degrees) {
    SpriteRenderer& sr = sprite("turned", std::move(s), pos);
    sr.object().transform().setRotation(degrees);
    drawn.push_back(&sr.object());
    return sr;
  }

  PolygonPieceRenderer& piece(SpritePtr s, const std::vector<glm::vec2>& spritePoints, glm::vec2 pos, float degrees) {
    auto& o = engine.createObject("piece");
    o.transform().setPositionAndRotation(pos, degrees);
    auto& p = o.addComponent<PolygonPieceRenderer>();
    p.setFromSprite(std::move(s), spritePoints);
    drawn.push_back(&o);
    return p;
  }
};

TEST_F(SoftwareFills, DrawTurnedSpritesPixelForPixelAsSdlsTriangleFiller) {
  struct Case {
    const char* name;
    std::function<void(SoftwareFills&)> build;
  };
  const Case cases[] = {
      {"turned",
       [](SoftwareFills& f) {
         f.turned(distinctSprite(), {0, 0}, 30);
       }},
      {"turned back past a quarter and tinted",
       [](SoftwareFills& f) {
         f.turned(distinctSprite(), {-0.4f, 0.3f}, -118).color = Color{0.5f, 1, 0.8f, 0.7f};
       }},
      {"nearly upright",
       [](SoftwareFills& f) {
         f.turned(distinctSprite(), {0.3f, 0.1f}, 2.5f);
       }},
      {"a quarter turn and a bit",
       [](SoftwareFills& f) {
         f.turned(distinctSprite(), {-0.2f, 0}, 93);
       }},
      {"flipped both ways",
       [](SoftwareFills& f) {
         SpriteRenderer& s = f.turned(distinctSprite(), {0, 0}, -50);
         s.flipX = true;
         s.flipY = true;
       }},
      {"mirrored and squashed by the scale",
       [](SoftwareFills& f) {
         f.turned(distinctSprite(), {0, 0}, 140).object().transform().setLocalScale({-1, 0.7f, 1});
       }},
      {"tinted and half transparent",
       [](SoftwareFills& f) {
         f.sprite("backdrop", solidSprite(kGreen, 8, 8, 1.6f));
         f.turned(distinctSprite(), {0, 0}, 25).color = Color{0.9f, 0.4f, 0.7f, 0.55f};
       }},
      {"translucent texels over a translucent backdrop",
       [](SoftwareFills& f) {
         f.sprite("backdrop", solidSprite(Color32{200, 60, 10, 160}, 8, 8, 1.6f));
         f.turned(distinctSprite(true), {0, 0}, -35);
       }},
      {"partly off the right and bottom",
       [](SoftwareFills& f) {
         f.turned(distinctSprite(), {4.4f, -2.0f}, 60);
       }},
      {"partly off the left and top",
       [](SoftwareFills& f) {
         f.turned(distinctSprite(), {-4.6f, 2.2f}, 200);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.build(*this);
    const PixelImage sdl = render(false), ours = render(true);
    const Comparison r = compare(sdl, ours, backdrop());
    EXPECT_GT(r.covered, 1000);
    EXPECT_EQ(r.edge + r.interior, 0) << r.edge << " along the outline, " << r.interior << " inside";
    clear();
  }
}

// Pieces cut from a picture (here with texture coordinates anywhere inside it) show the very
// pixels the whole picture showed. SDL's own filler cannot: it rounds each corner's texture
// coordinates to whole texels, so its pieces' pictures slide by up to a texel.
TEST_F(SoftwareFills, PiecesOfATurnedSpriteShowWhatTheWholeSpriteShowed) {
  // Three convex pieces that tile the 4 x 3 sprite: a five-cornered one (one corner on the left
  // side's straight line) and two triangles.
  const std::vector<std::vector<glm::vec2>> pieces{
      {{-2, -1.5f}, {0.37f, -1.5f}, {-0.61f, 1.5f}, {-2, 1.5f}, {-2, 0.2f}},
      {{0.37f, -1.5f}, {2, -1.5f}, {2, 1.5f}},
      {{0.37f, -1.5f}, {2, 1.5f}, {-0.61f, 1.5f}}};
  struct Case {
    const char* name;
    glm::vec2 position;
    float degrees;
    Color tint;
  };
  const Case cases[] = {
      {"turned", {0.1f, -0.2f}, 33, Color::white()},
      {"turned the other way and tinted", {-0.4f, 0.3f}, -118, Color{0.5f, 1, 0.8f, 0.7f}},
      {"partly off screen", {-4.3f, -1.2f}, 71, Color::white()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SpritePtr art = distinctSprite();
    turned(art, c.position, c.degrees).color = c.tint;
    const PixelImage whole = render(false);
    const PixelImage back = backdrop();
    clear();
    for (const auto& points : pieces) piece(art, points, c.position, c.degrees).color = c.tint;
    const PixelImage cut = render(true);
    const Comparison r = compare(whole, cut, back);
    EXPECT_GT(r.covered, 1000);
    EXPECT_EQ(r.interior, 0);
    // Corners that are not the sprite's own are placed on the pixel grid independently, which
    // may move the outline by a pixel where they sit.
    EXPECT_LE(r.edge, r.outline / 10) << "of " << r.outline << " along the outline";
    clear();
  }
}

// What is drawn is what the texture last applied, as on SDL's own copy: paint waits for apply().
TEST_F(SoftwareFills, PaintShowsOnceAppliedAsOnSdlsCopy) {
  const SpritePtr art = distinctSprite();
  turned(art, {0, 0}, 40);
  const PixelImage before = render(true);
  for (int y = 3; y < 9; ++y)
    for (int x = 4; x < 12; ++x) art->texture->setPixel(x, y, kRed);
  const PixelImage pending = render(true);
  EXPECT_EQ(compare(before, pending, backdrop()).interior, 0);
  art->texture->apply();
  const PixelImage sdl = render(false), ours = render(true);
  EXPECT_EQ(at(ours, *camera, {0, 0}), kRed);
  const Comparison r = compare(sdl, ours, backdrop());
  EXPECT_EQ(r.edge + r.interior, 0);
}

}  // namespace
}  // namespace bb::test
