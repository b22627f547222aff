// The headless output fills turned sprites and sliced pieces itself; these compare its pixels
// with SDL's own software triangle filler on the same scenes.
#include "engine/render/polygon_piece_renderer.h"
#include "engine/render/software_polygon.h"
#include "render_test_support.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace bb::test {
namespace {

// 16 x 12 texels, every one a different colour, so a texel read from the wrong place shows.
// With `alpha`, columns fade from opaque to a quarter and one column is fully transparent.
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
  int covered = 0;   // pixels the drawing changed (in SDL's image)
  int edge = 0;      // differing pixels next to the drawing's outline
  int interior = 0;  // differing pixels anywhere else
  int outline = 0;   // pixels along the outline: the most edge differences allowed
};

struct SoftwareFills : DrawFixture {
  std::vector<SceneObject*> drawn;  // what a case draws over its backdrop

  PixelImage render(bool direct) {
    engine.system<Renderer>().setDirectPolygonFills(direct);
    return frame();
  }

  // SDL's image against ours; the backdrop (the case with its drawing hidden) tells which pixels
  // the drawing covers, and so where its outline runs.
  Comparison compare() {
    const PixelImage sdl = render(false), ours = render(true);
    for (SceneObject* o : drawn) o->setActive(false);
    const PixelImage back = render(false);
    for (SceneObject* o : drawn) o->setActive(true);
    Comparison c;
    auto coveredIn = [&](const PixelImage& img, int x, int y) {
      return x >= 0 && y >= 0 && x < img.width && y < img.height && img.at(x, y) != back.at(x, y);
    };
    for (int y = 0; y < sdl.height; ++y)
      for (int x = 0; x < sdl.width; ++x) {
        const bool in = coveredIn(sdl, x, y);
        c.covered += in;
        bool nearOutline = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            nearOutline |= coveredIn(sdl, x + dx, y + dy) != in || coveredIn(ours, x + dx, y + dy) != in;
          }
        if (in && nearOutline && !coveredIn(sdl, x - 1, y) + !coveredIn(sdl, x + 1, y) + !coveredIn(sdl, x, y - 1) +
                                         !coveredIn(sdl, x, y + 1) > 0)
          ++c.outline;
        if (sdl.at(x, y) == ours.at(x, y)) continue;
        if (nearOutline) {
          ++c.edge;
        } else {
          ++c.interior;
          if (getenv("DUMP")) { Color32 p = sdl.at(x, y), q = ours.at(x, y); std::printf("  at %d,%d sdl %d,%d ours %d,%d  %s %s\n", x, y, (p.r - 40) / 13, (p.g - 30) / 17, (q.r - 40) / 13, (q.g - 30) / 17, str(p).c_str(), str(q).c_str()); }
        }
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

TEST_F(SoftwareFills, MatchSdlsTriangleFillerInsideAndWithinAPixelAlongEdges) {
  struct Case {
    const char* name;
    std::function<void(SoftwareFills&)> build;
  };
  const std::vector<glm::vec2> pentagon{{-1.8f, -1.2f}, {1.5f, -1.4f}, {1.9f, 0.3f}, {0.2f, 1.4f}, {-1.6f, 0.9f}};
  const Case cases[] = {
      {"turned sprite", [](SoftwareFills& f) { f.turned(distinctSprite(), {0, 0}, 30); }},
      {"nearly upright", [](SoftwareFills& f) { f.turned(distinctSprite(), {0.3f, 0.1f}, 2.5f); }},
      {"a quarter turn and a bit", [](SoftwareFills& f) { f.turned(distinctSprite(), {-0.2f, 0}, 93); }},
      {"flipped both ways",
       [](SoftwareFills& f) {
         SpriteRenderer& s = f.turned(distinctSprite(), {0, 0}, -50);
         s.flipX = true;
         s.flipY = true;
       }},
      {"mirrored by a negative scale",
       [](SoftwareFills& f) { f.turned(distinctSprite(), {0, 0}, 140).object().transform().setLocalScale({-1, 0.7f, 1}); }},
      {"tinted and half transparent",
       [](SoftwareFills& f) {
         f.sprite("backdrop", solidSprite(kGreen, 8, 8, 1.6f));
         f.turned(distinctSprite(), {0, 0}, 25).color = Color{0.9f, 0.4f, 0.7f, 0.55f};
       }},
      {"translucent texels over a backdrop",
       [](SoftwareFills& f) {
         f.sprite("backdrop", solidSprite(Color32{200, 60, 10, 160}, 8, 8, 1.6f));
         f.turned(distinctSprite(true), {0, 0}, -35);
       }},
      {"partly off screen", [](SoftwareFills& f) { f.turned(distinctSprite(), {4.4f, -2.0f}, 60); }},
      {"off the left and top", [](SoftwareFills& f) { f.turned(distinctSprite(), {-4.6f, 2.2f}, 200); }},
      {"a five-cornered piece", [&](SoftwareFills& f) { f.piece(distinctSprite(), pentagon, {0.2f, -0.1f}, 37); }},
      {"a tinted triangle piece off the edge",
       [](SoftwareFills& f) {
         f.piece(distinctSprite(), {{-2, -1.5f}, {2, -1.5f}, {0.5f, 1.5f}}, {-4.3f, -1.2f}, 71).color =
             Color{1, 0.5f, 0.5f, 0.8f};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drawn.clear();
    const std::vector<SceneObject*> before = engine.roots();
    c.build(*this);
    const Comparison r = compare();
    EXPECT_GT(r.covered, 500);
    EXPECT_EQ(r.interior, 0);
    EXPECT_LE(r.edge, r.outline);
    std::printf("%-40s covered %5d outline %4d edge %4d interior %d\n", c.name, r.covered, r.outline, r.edge, r.interior);
    for (SceneObject* o : engine.roots())
      if (std::find(before.begin(), before.end(), o) == before.end()) engine.destroy(*o);
    engine.runFrame(0);
  }
}

}  // namespace
}  // namespace bb::test
