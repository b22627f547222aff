#include "engine/physics/collider.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_lines.h"
#include "engine/render/polygon_piece_renderer.h"
#include "render_test_support.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>
#include <map>

namespace bb::test {
namespace {

using RendererDraws = DrawFixture;

TEST_F(RendererDraws, ARedSpriteLandsOnItsPixelsAndNothingElseChanges) {
  sprite("red", solidSprite(kRed, 8, 8, 8), {1, 0.5f});  // 1 x 1 unit: 20 x 20 pixels
  PixelImage img = frame();
  ASSERT_EQ(img.width, 200);
  ASSERT_EQ(img.height, 100);
  // The sprite covers world [0.5, 1.5] x [0, 1]: screen x 110..130, y 50..70.
  int red = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const bool inside = x >= 110 && x < 130 && y >= 50 && y < 70;
      const Color32 c = img.at(x, y);
      if (inside) {
        ++red;
        ASSERT_EQ(c, kRed) << "at " << x << "," << y << " " << str(c);
      } else {
        ASSERT_EQ(c, kBackground) << "at " << x << "," << y << " " << str(c);
      }
    }
  EXPECT_EQ(red, 400);
  EXPECT_GT(engine.system<Renderer>().stats().drawCalls, 0);
}

TEST_F(RendererDraws, PixelArtStaysSharpWhenMagnified) {
  // A 2 x 2 checker at 1 pixel per unit, drawn 20 screen pixels per texel: every pixel must be
  // one of the two colours (point filtering), with the split exactly at the texel edge.
  auto tex = Texture::create(2, 2);
  tex->setPixels({kRed, kBlue, kBlue, kRed});  // bottom row: red, blue
  sprite("checker", Sprite::create(tex, {0.5f, 0.5f}, 1));
  PixelImage img = frame();
  for (int y = 30; y < 70; ++y)
    for (int x = 80; x < 120; ++x) {
      const bool left = x < 100, bottom = y < 50;
      ASSERT_EQ(img.at(x, y), left == bottom ? kRed : kBlue) << x << "," << y;
    }
}

TEST_F(RendererDraws, WithoutARendererAttachedNothingIsDrawnOrRead) {
  sprite("red", solidSprite(kRed));
  Renderer& r = engine.system<Renderer>();
  target.close();
  EXPECT_EQ(r.sdl(), nullptr);
  engine.runFrame(1 / 60.0f);
  EXPECT_EQ(r.readPixels().width, 0);
  std::string error;
  test::TempDir tmp;
  EXPECT_FALSE(r.savePng((tmp / "none.png").string(), &error));
  EXPECT_NE(error.find("no frame"), std::string::npos) << error;
}

struct Layering {
  const char* name;
  int layerA, orderA, layerB, orderB;
  bool bCreatedFirst;
  Color32 top;  // A is red, B is blue
};

TEST_F(RendererDraws, SortingLayerThenOrderThenCreationDecidesWhatIsOnTop) {
  const Layering cases[] = {
      {"same layer and order: the later one on top", 0, 0, 0, 0, false, kBlue},
      {"same layer and order, B made first: A on top", 0, 0, 0, 0, true, kRed},
      {"higher order wins", 0, 5, 0, 1, false, kRed},
      {"negative order goes below", 0, -1, 0, 0, true, kBlue},
      {"layer beats order", SortingLayer::Foreground, -100, SortingLayer::Default, 100, false, kRed},
      {"background below default", SortingLayer::Default, 0, SortingLayer::Background, 50, false, kRed},
      {"UI above foreground", SortingLayer::UI, 0, SortingLayer::Foreground, 0, false, kRed},
  };
  for (const Layering& c : cases) {
    SCOPED_TRACE(c.name);
    SpriteRenderer* a = nullptr;
    SpriteRenderer* b = nullptr;
    if (c.bCreatedFirst) b = &sprite("B", solidSprite(kBlue));
    a = &sprite("A", solidSprite(kRed));
    if (!c.bCreatedFirst) b = &sprite("B", solidSprite(kBlue));
    a->sortingLayer = c.layerA;
    a->sortingOrder = c.orderA;
    b->sortingLayer = c.layerB;
    b->sortingOrder = c.orderB;
    PixelImage img = frame();
    EXPECT_EQ(at(img, *camera, {0, 0}), c.top) << str(at(img, *camera, {0, 0}));
    engine.destroy(a->object());
    engine.destroy(b->object());
    engine.runFrame(0);
  }
}

TEST_F(RendererDraws, OrderChangesAtRunTimeAreHonouredNextFrame) {
  auto& a = sprite("A", solidSprite(kRed));
  sprite("B", solidSprite(kBlue));
  EXPECT_EQ(at(frame(), *camera, {0, 0}), kBlue);
  a.sortingOrder = 1;
  EXPECT_EQ(at(frame(), *camera, {0, 0}), kRed);
  a.setEnabled(false);
  EXPECT_EQ(at(frame(), *camera, {0, 0}), kBlue);
}

// A 2 x 1 texture, red on the left and green on the right, one unit per texel.
SpritePtr redGreen() {
  auto t = Texture::create(2, 1);
  t->setPixels({kRed, kGreen});
  return Sprite::create(t, {0.5f, 0.5f}, 1);
}

struct Pose {
  const char* name;
  float rotation;
  glm::vec2 scale;
  bool flipX;
  std::map<std::pair<float, float>, Color32> expect;  // world point -> colour
};

TEST_F(RendererDraws, RotationScaleAndFlipPlaceEveryTexel) {
  const Pose cases[] = {
      {"plain", 0, {1, 1}, false, {{{-0.5f, 0}, kRed}, {{0.5f, 0}, kGreen}, {{0, 0.7f}, kBackground}}},
      {"flipped about the pivot", 0, {1, 1}, true, {{{-0.5f, 0}, kGreen}, {{0.5f, 0}, kRed}}},
      {"mirrored by a negative scale", 0, {-1, 1}, false, {{{-0.5f, 0}, kGreen}, {{0.5f, 0}, kRed}}},
      {"rotated a quarter turn",
       90,
       {1, 1},
       false,
       {{{0, -0.5f}, kRed}, {{0, 0.5f}, kGreen}, {{0.7f, 0}, kBackground}}},
      {"stretched non-uniformly",
       0,
       {2, 0.5f},
       false,
       {{{-1.5f, 0}, kRed}, {{1.5f, 0}, kGreen}, {{0, 0.35f}, kBackground}, {{2.2f, 0}, kBackground}}},
      {"rotated and stretched", 90, {2, 1}, false, {{{0, -1.5f}, kRed}, {{0, 1.5f}, kGreen}, {{0.6f, 0}, kBackground}}},
  };
  for (const Pose& c : cases) {
    SCOPED_TRACE(c.name);
    auto& sr = sprite("s", redGreen());
    sr.object().transform().setRotation(c.rotation);
    sr.object().transform().setLocalScale(glm::vec3(c.scale, 1));
    sr.flipX = c.flipX;
    PixelImage img = frame();
    for (auto& [p, colour] : c.expect) {
      Color32 got = at(img, *camera, {p.first, p.second});
      EXPECT_EQ(got, colour) << "at " << p.first << "," << p.second << " got " << str(got);
    }
    engine.destroy(sr.object());
    engine.runFrame(0);
  }
}

TEST_F(RendererDraws, ChildSpritesFollowTheirParentsPose) {
  auto& parent = engine.createObject("parent");
  parent.transform().setPosition(glm::vec2(-2, 0));
  parent.transform().setRotation(90);
  auto& child = engine.createObject("child", &parent);
  child.transform().setLocalPosition(glm::vec2(1, 0));                       // one unit along the parent's right: up
  child.addComponent<SpriteRenderer>().sprite = solidSprite(kRed, 4, 4, 8);  // half a unit
  PixelImage img = frame();
  EXPECT_EQ(at(img, *camera, {-2, 1}), kRed);
  EXPECT_EQ(at(img, *camera, {-1, 0}), kBackground);
}

TEST_F(RendererDraws, TintMultipliesAndTilesRepeatAroundThePivot) {
  auto& sr = sprite("tiles", solidSprite(Color32::white(), 8, 8, 8));
  sr.color = Color{1, 0, 0, 1};
  sr.tilesX = 3;
  PixelImage img = frame();
  EXPECT_EQ(at(img, *camera, {-1.4f, 0}), kRed);
  EXPECT_EQ(at(img, *camera, {1.4f, 0}), kRed);
  EXPECT_EQ(at(img, *camera, {1.6f, 0}), kBackground);
  EXPECT_EQ(at(img, *camera, {0, 0.6f}), kBackground);
  sr.color = Color{0, 0, 1, 0.5f};  // half transparent blue over the background
  Color32 c = at(frame(), *camera, {0, 0});
  EXPECT_NEAR(c.b, (255 + kBackground.b) / 2, 2);
  EXPECT_NEAR(c.r, kBackground.r / 2, 2);
}

TEST_F(RendererDraws, ALongTiledStripIsDrawnWholeWhereverTheViewLooks) {
  // A sky-like strip: 640 tiles of 1/8 unit, 80 units wide around its pivot, stretched tall.
  auto& sr = sprite("strip", solidSprite(kGreen, 1, 4, 8));
  sr.tilesX = 640;
  sr.object().transform().setLocalScale(glm::vec3(1, 3, 1));
  struct Case {
    glm::vec2 camera;
    float size;
  };
  const Case cases[] = {{{-34, 0}, 2.5f}, {{-8, 0}, 2.5f}, {{0, 0}, 2.5f}, {{24, 0}, 0.6f}, {{34, 0}, 2.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE("camera at x " + std::to_string(c.camera.x) + ", size " + std::to_string(c.size));
    camera->transform().setPosition(glm::vec3(c.camera, -10));
    camera->orthographicSize = c.size;
    PixelImage img = frame();
    const float half = c.size * 2;  // 2:1 output
    for (float dx : {-0.98f, -0.5f, 0.0f, 0.5f, 0.98f}) {
      EXPECT_EQ(str(at(img, *camera, c.camera + glm::vec2(dx * half, 0))), str(kGreen)) << "at dx " << dx;
    }
    // Only what is on screen was sent: about the tiles across the view, not all 640.
    EXPECT_LE(engine.system<Renderer>().stats().triangles, 2 * static_cast<int>(2 * half * 8 + 4));
  }
  // Its ends are where the tiles say.
  camera->transform().setPosition(glm::vec3(40, 0, -10));
  camera->orthographicSize = 2.5f;
  PixelImage img = frame();
  EXPECT_EQ(str(at(img, *camera, {39.8f, 0})), str(kGreen));
  EXPECT_EQ(str(at(img, *camera, {40.2f, 0})), str(kBackground));
}

TEST_F(RendererDraws, ATurnedAndMirroredTiledStripStillCoversItsWholeArea) {
  auto& sr = sprite("strip", solidSprite(kRed, 2, 2, 8));
  sr.tilesX = 400;  // 100 units
  sr.tilesY = 3;
  sr.flipX = true;
  sr.object().transform().setRotation(90);  // now 100 units tall, 0.75 wide
  camera->orthographicSize = 1;
  for (float y : {-45.0f, 0.0f, 30.0f}) {
    SCOPED_TRACE("camera at y " + std::to_string(y));
    camera->transform().setPosition(glm::vec3(0, y, -10));
    PixelImage img = frame();
    for (float dy : {-0.9f, 0.0f, 0.9f}) EXPECT_EQ(str(at(img, *camera, {0.3f, y + dy})), str(kRed));
    EXPECT_EQ(str(at(img, *camera, {0.5f, y})), str(kBackground));
  }
}

TEST_F(RendererDraws, TransparentTexelsShowWhatIsBehind) {
  sprite("behind", solidSprite(kBlue, 8, 8, 4));
  auto t = Texture::create(2, 1);
  t->setPixels({kRed, Color32::transparent()});
  sprite("front", Sprite::create(t, {0.5f, 0.5f}, 1));
  PixelImage img = frame();
  EXPECT_EQ(at(img, *camera, {-0.5f, 0}), kRed);
  EXPECT_EQ(at(img, *camera, {0.5f, 0}), kBlue);
}

TEST_F(RendererDraws, PolygonPieceShowsItsPartOfTheSprite) {
  // Left half red, right half green, 2 x 2 units; the piece is the upper-right triangle.
  auto t = Texture::create(2, 2);
  t->setPixels({kRed, kGreen, kRed, kGreen});
  SpritePtr s = Sprite::create(t, {0.5f, 0.5f}, 1);
  auto& o = engine.createObject("piece");
  o.transform().setPosition(glm::vec2(0.5f, 0.5f));  // placed at the cut's centre...
  auto& piece = o.addComponent<PolygonPieceRenderer>();
  piece.setFromSprite(s, {{-1, 1}, {1, -1}, {1, 1}}, {0.5f, 0.5f});  // ...so the picture stays put
  ASSERT_EQ(piece.uvs.size(), 3u);
  EXPECT_NEAR(piece.uvs[1].x, 1, 1e-6);
  EXPECT_NEAR(piece.uvs[1].y, 0, 1e-6);
  PixelImage img = frame();
  EXPECT_EQ(at(img, *camera, {0.6f, 0.6f}), kGreen);
  EXPECT_EQ(at(img, *camera, {-0.3f, 0.8f}), kRed);
  EXPECT_EQ(at(img, *camera, {-0.6f, -0.6f}), kBackground);  // the other half of the cut
  o.transform().setRotation(180);  // the piece turns about its centre: now the triangle (0,0) (2,0) (0,2)
  img = frame();
  EXPECT_EQ(at(img, *camera, {0.4f, 0.4f}), kGreen);
  EXPECT_EQ(at(img, *camera, {1.2f, 0.3f}), kRed);
  EXPECT_EQ(at(img, *camera, {-0.3f, 0.8f}), kBackground);
  // Turned, it reaches from 0.5 left of its origin to 1.5 right. Moved past the view's right edge
  // until only its left corner is in, it is still drawn; further, not at all. Four times larger,
  // it reaches four times as far.
  const glm::vec2 half = camera->view().worldHalfExtents();
  const int none = engine.system<Renderer>().stats().drawCalls - 1;  // what else the frame draws
  const struct {
    float scale, x;
    int drawn;
  } placed[] = {{1, half.x + 0.3f, 1}, {1, half.x + 0.7f, 0}, {4, half.x + 1.9f, 1}, {4, half.x + 2.6f, 0}};
  for (const auto& p : placed) {
    SCOPED_TRACE(p.x - half.x);
    o.transform().setLocalScale({p.scale, p.scale, 1});
    o.transform().setPosition(glm::vec2(p.x, 0.5f));
    frame();
    EXPECT_EQ(engine.system<Renderer>().stats().drawCalls - none, p.drawn);
  }
}

TEST_F(RendererDraws, LinesFollowTheirPointsWidthsAndColours) {
  auto& o = engine.createObject("rope");
  auto& line = o.addComponent<LineRenderer>();
  line.points = {{-4, 0}, {0, 0}, {0, 2}};
  line.startWidth = 0.5f;
  line.endWidth = 0.5f;
  line.startColor = Color::red();
  line.endColor = Color::blue();
  PixelImage img = frame();
  Color32 start = at(img, *camera, {-3.9f, 0});
  EXPECT_GT(start.r, 240);
  EXPECT_LT(start.b, 20);
  Color32 end = at(img, *camera, {0, 1.9f});
  EXPECT_GT(end.b, 220);
  EXPECT_LT(end.r, 40);
  EXPECT_NE(at(img, *camera, {-2, 0.2f}), kBackground);    // inside the width
  EXPECT_EQ(at(img, *camera, {-2, 0.35f}), kBackground);   // outside it
  EXPECT_NE(at(img, *camera, {0.1f, 0.1f}), kBackground);  // the corner is filled
  EXPECT_EQ(at(img, *camera, {-2, 1.5f}), kBackground);

  // Local space follows the object; a loop closes the shape.
  line.useWorldSpace = false;
  line.loop = true;
  line.points = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  line.startColor = line.endColor = Color::green();
  line.startWidth = line.endWidth = 0.2f;
  o.transform().setPosition(glm::vec2(2, 0));
  img = frame();
  EXPECT_EQ(at(img, *camera, {1, 0}), kGreen);  // the closing edge
  EXPECT_EQ(at(img, *camera, {3, 0}), kGreen);
  EXPECT_EQ(at(img, *camera, {2, 0}), kBackground);
}

TEST_F(RendererDraws, MeshLinesDrawEachSegment) {
  auto& m = engine.createObject("grid").addComponent<MeshLines>();
  m.width = 0.2f;
  m.add({-3, -1}, {-3, 1}, Color::red());
  m.add({3, -1}, {3, 1}, Color::blue());
  m.add({0, 0}, {0, 0});  // degenerate: skipped, not a crash
  PixelImage img = frame();
  EXPECT_EQ(at(img, *camera, {-3, 0.5f}), kRed);
  EXPECT_EQ(at(img, *camera, {3, -0.5f}), kBlue);
  EXPECT_EQ(at(img, *camera, {0, 0.5f}), kBackground);
  m.widthInPixels = true;
  m.width = 1;  // one screen pixel
  img = frame();
  int lit = 0;
  for (int x = 30; x < 50; ++x) lit += img.at(x, 60) == kRed;
  EXPECT_GE(lit, 1);
  EXPECT_LE(lit, 2);
}

TEST_F(RendererDraws, ScreenshotIsAPngOfTheFrame) {
  sprite("red", solidSprite(kRed));
  frame();
  test::TempDir tmp;
  const std::filesystem::path path = tmp / "shot.png";
  std::string error;
  ASSERT_TRUE(engine.system<Renderer>().savePng(path.string(), &error)) << error;
  std::ifstream in(path, std::ios::binary);
  char sig[8] = {};
  in.read(sig, 8);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");

  EXPECT_FALSE(engine.system<Renderer>().savePng("/nonexistent-dir/x/shot.png", &error));
  EXPECT_NE(error.find("/nonexistent-dir/x/shot.png"), std::string::npos) << error;
}

TEST_F(RendererDraws, TheKeptFrameIsTheFinishedOneEvenAfterLaterDrawing) {
  Renderer& r = engine.system<Renderer>();
  r.setKeepLastFrame(true);
  auto& s = sprite("red", solidSprite(kRed));
  frame();
  s.setEnabled(false);
  // Something draws on the target outside the frame: the kept frame is unaffected.
  SDL_SetRenderDrawColor(r.sdl(), 0, 255, 0, 255);
  SDL_RenderClear(r.sdl());
  EXPECT_EQ(at(r.readPixels(), *camera, {0, 0}), kRed);
}

TEST_F(RendererDraws, PhysicsShapesCanBeOutlinedOverTheScene) {
  auto& box = engine.createObject("box");
  box.addComponent<BoxCollider2D>().size = {2, 2};
  engine.runFrame(0.02f);  // the shape is built in the step
  // Lit within a pixel of the world point (the outline is about one pixel wide).
  auto litNear = [&](const PixelImage& img, glm::vec2 world) {
    const glm::vec2 s = camera->worldToScreenPoint(world);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (img.at(static_cast<int>(s.x) + dx, static_cast<int>(s.y) + dy) != kBackground) return true;
    return false;
  };
  EXPECT_FALSE(litNear(frame(), {1, 0}));
  engine.system<Renderer>().setDrawPhysicsShapes(true);
  PixelImage img = frame();
  EXPECT_TRUE(litNear(img, {1, 0}));         // the right edge
  EXPECT_TRUE(litNear(img, {0, -1}));        // the bottom edge
  EXPECT_FALSE(litNear(img, {0.5f, 0.3f}));  // outlined, not filled
}

}  // namespace
}  // namespace bb::test
