#include "engine/slicer/sprite_slicer.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/camera.h"
#include "engine/render/offscreen_target.h"
#include "engine/render/polygon_piece_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <cmath>
#include <functional>
#include <ostream>

namespace bb {
namespace {

using slicer::signedArea;

// Every texel a colour of its own, so a texel shown in the wrong place cannot go unnoticed.
Color32 texelColor(int x, int y) {
  return {static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4), static_cast<uint8_t>((x * 7 + y * 13) & 255), 255};
}

// A 64 x 64 sprite at 64 px per unit; `opaque` says which texels show.
SpritePtr testSprite(const std::function<bool(int, int)>& opaque, int w = 64, int h = 64) {
  auto tex = Texture::create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) tex->setPixel(x, y, opaque(x, y) ? texelColor(x, y) : Color32::transparent());
  tex->apply();
  return Sprite::create(tex, {0.5f, 0.5f}, 64);
}
SpritePtr solidSprite() {
  return testSprite([](int, int) { return true; });
}
// Opaque in a disc, transparent in the corners.
SpritePtr roundSprite() {
  return testSprite([](int x, int y) { return std::hypot(x + 0.5f - 32, y + 0.5f - 32) <= 30; });
}

struct Pose {
  glm::vec2 position{0, 0};
  float rotation = 0;
  glm::vec2 scale{1, 1};
  bool flipX = false;
};

struct SlicerFixture : ::testing::Test {
  Engine engine;
  SpriteSlicer& slicer = SpriteSlicer::of(engine);

  SlicerFixture() { engine.system<PhysicsWorld>().setGravity({0, 0}); }

  SceneObject& makeObject(SpritePtr sprite, const Pose& pose = {}, float mass = 2) {
    SceneObject& o = engine.createObject("Thing");
    o.setActive(false);
    o.transform().setPosition(pose.position);
    o.transform().setRotation(pose.rotation);
    o.transform().setLocalScale(glm::vec3(pose.scale, 1));
    auto& rb = o.addComponent<Rigidbody2D>();
    rb.mass = mass;
    auto& box = o.addComponent<BoxCollider2D>();
    box.friction = 0.7f;
    box.bounciness = 0.2f;
    auto& sr = o.addComponent<SpriteRenderer>();
    sr.sprite = std::move(sprite);
    sr.flipX = pose.flipX;
    sr.sortingOrder = 3;
    o.setActive(true);
    return o;
  }

  static float pieceArea(const SceneObject& piece) {
    const glm::vec3 s = piece.transform().lossyScale();
    float a = 0;
    for (auto* c : piece.getComponents<PolygonCollider2D>()) a += std::abs(signedArea(c->points));
    return a * std::abs(s.x * s.y);
  }

  static float totalArea(const SliceResult& r) {
    float a = 0;
    for (auto& p : r.pieces)
      if (p) a += pieceArea(*p);
    return a;
  }
};

// The colour a piece shows at a world point: what its renderer's texture holds there
// (transparent where it shows nothing).
Color32 shownBy(const SceneObject& piece, glm::vec2 world) {
  const glm::vec2 l = piece.transform().inverseTransformPoint(world);
  for (auto* r : piece.getComponents<PolygonPieceRenderer>()) {
    const auto& p = r->points;
    for (std::size_t i = 1; i + 1 < p.size(); ++i) {
      // Barycentric coordinates in the fan triangle (0, i, i + 1).
      const glm::vec2 a = p[0], b = p[i], c = p[i + 1];
      const float d = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
      if (std::abs(d) < 1e-12f) continue;
      const float u = ((l.x - a.x) * (c.y - a.y) - (c.x - a.x) * (l.y - a.y)) / d;
      const float v = ((b.x - a.x) * (l.y - a.y) - (l.x - a.x) * (b.y - a.y)) / d;
      if (u < 0 || v < 0 || u + v > 1) continue;
      const glm::vec2 uv = r->uvs[0] + (r->uvs[i] - r->uvs[0]) * u + (r->uvs[i + 1] - r->uvs[0]) * v;
      const Texture& t = *r->sprite->texture;
      const Color32 c32 =
          t.getPixel(static_cast<int>(std::floor(uv.x * t.width())), static_cast<int>(std::floor(uv.y * t.height())));
      if (c32.a != 0) return c32;
    }
  }
  return Color32::transparent();
}

// For every opaque texel of the sprite as it was drawn at `pose`: exactly one piece shows a
// texel at that texel's centre, and it is that very texel.
void expectPiecesShowEveryTexelInPlace(const SliceResult& r, const Sprite& sprite, const Pose& pose) {
  const Texture& tex = *sprite.texture;
  const float rad = pose.rotation * 0.017453292519943295f;
  int checked = 0;
  for (int y = 0; y < sprite.rect.h; ++y)
    for (int x = 0; x < sprite.rect.w; ++x) {
      const Color32 want = tex.getPixel(x, y);
      if (want.a == 0) continue;
      glm::vec2 local = sprite.localMin() + glm::vec2(x + 0.5f, y + 0.5f) / sprite.pixelsPerUnit;
      if (pose.flipX) local.x = -local.x;
      local *= pose.scale;
      const glm::vec2 world = pose.position + glm::vec2(local.x * std::cos(rad) - local.y * std::sin(rad),
                                                        local.x * std::sin(rad) + local.y * std::cos(rad));
      int showing = 0;
      for (auto& piece : r.pieces) {
        if (!piece) continue;
        const Color32 got = shownBy(*piece, world);
        if (got.a == 0) continue;
        ++showing;
        ASSERT_EQ(got, want) << "texel " << x << "," << y << " shows another texel";
      }
      ASSERT_EQ(showing, 1) << "texel " << x << "," << y;
      ++checked;
    }
  EXPECT_GT(checked, 0);
}

struct PoseCase {
  const char* name;
  Pose pose;
};
void PrintTo(const PoseCase& c, std::ostream* os) { *os << c.name; }

class LineCut : public SlicerFixture, public ::testing::WithParamInterface<PoseCase> {};

TEST_P(LineCut, TwoPiecesShowExactlyTheArtOfTheCutObject) {
  const Pose& pose = GetParam().pose;
  SpritePtr sprite = roundSprite();
  SceneObject& o = makeObject(sprite, pose);
  const float solidArea = [&] {
    float a = 0;
    for (auto& p : slicer.partsOf(o)) a += slicer::area(p);
    return a * std::abs(pose.scale.x * pose.scale.y);
  }();
  const glm::vec2 c = pose.position, d = glm::normalize(glm::vec2(1, 0.3f));
  auto results = slicer.slice(o, c - d * 3.0f, c + d * 3.0f);
  ASSERT_EQ(results.size(), 1u);
  const SliceResult& r = results[0];
  EXPECT_EQ(r.slicedObject.get(), &o);
  ASSERT_EQ(r.pieces.size(), 2u);
  EXPECT_FALSE(o.activeSelf()) << "the cut object leaves at once";
  EXPECT_TRUE(o.isDestroying());
  EXPECT_NEAR(totalArea(r), solidArea, solidArea * 1e-4f);
  for (auto& p : r.pieces) {
    ASSERT_TRUE(p);
    EXPECT_EQ(p->name(), "Thing");
    for (auto* c : p->getComponents<PolygonCollider2D>()) {
      EXPECT_TRUE(c->inWorld()) << "each part is a physics shape";
      EXPECT_FLOAT_EQ(c->friction, 0.7f);
      EXPECT_FLOAT_EQ(c->bounciness, 0.2f);
    }
    ASSERT_EQ(p->getComponents<PolygonPieceRenderer>().size(), 1u);
    EXPECT_FALSE(p->getComponents<PolygonCollider2D>().empty());
    EXPECT_EQ(p->getComponent<PolygonPieceRenderer>()->sortingOrder, 3);
  }
  expectPiecesShowEveryTexelInPlace(r, *sprite, pose);
  engine.runFrame(1 / 60.0f);
  EXPECT_FALSE(r.slicedObject) << "destroyed at the next safe point";
}

INSTANTIATE_TEST_SUITE_P(Poses, LineCut,
                         ::testing::Values(PoseCase{"upright", {}},
                                           PoseCase{"moved_and_turned", {{3, -2}, 37, {1, 1}, false}},
                                           PoseCase{"stretched_and_mirrored", {{-1, 1}, -120, {-1.5f, 0.75f}, false}},
                                           PoseCase{"flipped", {{0.5f, 0}, 15, {1, 1}, true}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlicerFixture, PiecesInheritTheMotionAndShareTheMass) {
  SceneObject& o = makeObject(solidSprite(), {}, 6);
  auto* rb = o.getComponent<Rigidbody2D>();
  rb->setVelocity({3, 1});
  rb->setAngularVelocity(90);
  auto results = slicer.slice(o, {0.2f, -2}, {0.2f, 2});
  ASSERT_EQ(results.size(), 1u);
  ASSERT_EQ(results[0].pieces.size(), 2u);
  float mass = 0;
  for (auto& p : results[0].pieces) {
    auto* prb = p->getComponent<Rigidbody2D>();
    ASSERT_NE(prb, nullptr);
    mass += prb->mass;
    // Mass by area: the cut at x = 0.2 leaves 0.7 and 0.3 of the square.
    const float share = pieceArea(*p);
    EXPECT_NEAR(prb->mass, 6 * share, 1e-3f);
    const glm::vec2 arm = p->transform().position2();
    const glm::vec2 expected = glm::vec2(3, 1) + (90.0f * 0.017453292519943295f) * glm::vec2(-arm.y, arm.x);
    EXPECT_NEAR(prb->velocity().x, expected.x, 1e-3f);
    EXPECT_NEAR(prb->velocity().y, expected.y, 1e-3f);
    EXPECT_NEAR(prb->angularVelocity(), 90, 1e-3f);
  }
  EXPECT_NEAR(mass, 6, 1e-3f);
}

struct NoCutCase {
  const char* name;
  glm::vec2 from, to;
};
void PrintTo(const NoCutCase& c, std::ostream* os) { *os << c.name; }

class CutsThatSeparateNothing : public SlicerFixture, public ::testing::WithParamInterface<NoCutCase> {};

TEST_P(CutsThatSeparateNothing, LeaveTheObjectAsItWas) {
  SceneObject& o = makeObject(roundSprite());
  const std::size_t before = engine.objectCount();
  EXPECT_TRUE(slicer.slice(o, GetParam().from, GetParam().to).empty());
  EXPECT_TRUE(o.activeSelf());
  EXPECT_FALSE(o.isDestroying());
  EXPECT_EQ(engine.objectCount(), before);
}

INSTANTIATE_TEST_SUITE_P(Segments, CutsThatSeparateNothing,
                         ::testing::Values(NoCutCase{"misses", {2, -2}, {2, 2}},
                                           NoCutCase{"ends_inside", {0, -2}, {0, 0.1f}},
                                           NoCutCase{"through_transparent_corner_only", {0.3f, 0.56f}, {0.56f, 0.3f}},
                                           NoCutCase{"zero_length", {0, 0}, {0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlicerFixture, ObjectsWithNothingToCutOrAlreadyGoingAreLeftAlone) {
  SceneObject& bare = engine.createObject("Bare");
  bare.addComponent<Rigidbody2D>();
  EXPECT_TRUE(slicer.slice(bare, {0, -1}, {0, 1}).empty());
  EXPECT_TRUE(slicer.explode(bare, 5, 10).empty());

  SceneObject& clear = makeObject(testSprite([](int, int) { return false; }));
  EXPECT_TRUE(slicer.slice(clear, {0, -1}, {0, 1}).empty());

  SceneObject& going = makeObject(solidSprite());
  engine.destroy(going);
  EXPECT_TRUE(slicer.slice(going, {0, -1}, {0, 1}).empty());
  EXPECT_TRUE(slicer.explode(going, 5, 10).empty());

  // A second cut of an object already cut in the same step (two contacts at once) makes nothing.
  SceneObject& twice = makeObject(solidSprite());
  ASSERT_EQ(slicer.slice(twice, {0, -1}, {0, 1}).size(), 1u);
  EXPECT_TRUE(slicer.slice(twice, {-1, 0}, {1, 0}).empty());
}

TEST_F(SlicerFixture, TransparentAreasNeverBecomeSolid) {
  // Only the right half shows.
  SpritePtr half = testSprite([](int x, int) { return x >= 32; });
  SceneObject& o = makeObject(half);
  for (auto& p : slicer.partsOf(o))
    for (glm::vec2 v : p.points) EXPECT_GE(v.x, -1e-5f) << "no solid over the transparent half";
  // A cut through the transparent half only separates nothing.
  EXPECT_TRUE(slicer.slice(o, {-0.25f, -1}, {-0.25f, 1}).empty());
  auto r = slicer.slice(o, {-1, 0}, {1, 0});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].pieces.size(), 2u);
  EXPECT_NEAR(totalArea(r[0]), 0.5f, 1e-4f);
}

TEST_F(SlicerFixture, PiecesOfPiecesCutAgainAndStillShowTheirTexels) {
  SpritePtr sprite = roundSprite();
  SceneObject& o = makeObject(sprite, {{1, 1}, 20, {1, 1}, false});
  auto first = slicer.slice(o, {1, -2}, {1, 4});
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(first[0].pieces.size(), 2u);
  SceneObject& piece = *first[0].pieces[0];
  const float pieceAreaBefore = pieceArea(piece);
  const glm::vec2 c = piece.transform().position2();
  auto second = slicer.slice(piece, c + glm::vec2(-3, -1), c + glm::vec2(3, 1));
  ASSERT_EQ(second.size(), 1u);
  ASSERT_EQ(second[0].pieces.size(), 2u);
  // Slivers of the outline's transparent margin that hold no opaque texel may go; nothing is gained.
  EXPECT_LE(totalArea(second[0]), pieceAreaBefore * (1 + 1e-4f));
  EXPECT_GE(totalArea(second[0]), pieceAreaBefore * 0.99f);
  // The grandchildren together with the untouched half still show the whole sprite exactly.
  SliceResult all = second[0];
  all.pieces.push_back(first[0].pieces[1]);
  expectPiecesShowEveryTexelInPlace(all, *sprite, {{1, 1}, 20, {1, 1}, false});
}

TEST_F(SlicerFixture, ExplodeMakesManyPiecesAndPushesThemApart) {
  SpritePtr sprite = roundSprite();
  SceneObject& o = makeObject(sprite, {}, 4);
  // On a layer that does not collide with itself, so only the push moves the pieces.
  o.setLayer(8);
  engine.system<PhysicsWorld>().setLayerCollision(8, 8, false);
  float solid = 0;
  for (auto& p : slicer.partsOf(o)) solid += slicer::area(p);
  auto results = slicer.explode(o, 8, 40);
  ASSERT_EQ(results.size(), 1u);
  const SliceResult& r = results[0];
  EXPECT_GE(r.pieces.size(), 9u) << "eight lines through a disc part it at least nine ways";
  // Thin slivers may be left out; almost all of the area survives.
  EXPECT_LE(totalArea(r), solid * (1 + 1e-4f));
  EXPECT_GE(totalArea(r), solid * 0.995f);
  engine.runFrame(0.02f);
  for (auto& p : r.pieces) {
    ASSERT_TRUE(p);
    const glm::vec2 away = p->transform().position2();
    const glm::vec2 v = p->getComponent<Rigidbody2D>()->velocity();
    EXPECT_GT(glm::dot(v, away), 0) << "every piece flies outwards";
  }
}

// A cut parts only the piece it lands on: k cuts through a solid square make k + 1 pieces (one
// fewer when a cut grazes a corner or leaves a sliver holding no texel centre), where lines run
// across the whole object would make up to 1 + k + k(k-1)/2; the art is all there, each texel once.
TEST(SlicerExplode, EachCutBreaksOnePieceInTwo) {
  for (int cuts : {1, 5, 9, 14})
    for (uint64_t seed : {3u, 11u, 29u}) {
      Engine e(seed);
      e.system<PhysicsWorld>().setGravity({0, 0});
      SceneObject& o = e.createObject("Thing");
      o.addComponent<Rigidbody2D>();
      SpritePtr sprite = solidSprite();
      o.addComponent<SpriteRenderer>().sprite = sprite;
      auto r = SpriteSlicer::of(e).explode(o, cuts, 0);
      ASSERT_EQ(r.size(), 1u);
      EXPECT_LE(r[0].pieces.size(), static_cast<std::size_t>(cuts + 1)) << cuts << " cuts, seed " << seed;
      EXPECT_GE(r[0].pieces.size(), static_cast<std::size_t>(cuts)) << cuts << " cuts, seed " << seed;
      expectPiecesShowEveryTexelInPlace(r[0], *sprite, {});
    }
}

TEST_F(SlicerFixture, SeededExplosionsRepeat) {
  auto run = [](uint64_t seed) {
    Engine e(seed);
    e.system<PhysicsWorld>().setGravity({0, 0});
    SceneObject& o = e.createObject("Thing");
    o.addComponent<Rigidbody2D>();
    o.addComponent<SpriteRenderer>().sprite = solidSprite();
    auto r = SpriteSlicer::of(e).explode(o, 6, 0);
    std::vector<glm::vec2> centres;
    for (auto& p : r.at(0).pieces) centres.push_back(p->transform().position2());
    return centres;
  };
  EXPECT_EQ(run(7), run(7));
  EXPECT_NE(run(7), run(8));
}

// Drawn before any step moves them, the pieces must give the very frame the whole object gave:
// no gap along a cut, no texel out of place.
TEST_F(SlicerFixture, PiecesDrawTheSameFrameAsTheWholeObject) {
  OffscreenTarget target;
  Renderer& renderer = engine.system<Renderer>();
  ASSERT_TRUE(target.open(320, 320) && target.attachTo(renderer)) << target.error();
  engine.system<PhysicsWorld>().setSimulationMode(SimulationMode::Manual);
  SceneObject& camObj = engine.createObject("Camera");
  auto& cam = camObj.addComponent<Camera>();
  cam.orthographicSize = 0.625f;  // 256 screen pixels per unit: four per texel
  cam.backgroundColor = Color::rgba8(10, 20, 30);
  SceneObject& o = makeObject(roundSprite(), {{0, 0}, 0, {1, 1}, false});
  engine.runFrame(1 / 60.0f);
  const PixelImage whole = renderer.readPixels();
  ASSERT_FALSE(slicer.explode(o, 10, 0).empty());
  engine.runFrame(1 / 60.0f);
  const PixelImage pieces = renderer.readPixels();
  ASSERT_EQ(whole.width, pieces.width);
  int differ = 0;
  for (int y = 0; y < whole.height; ++y)
    for (int x = 0; x < whole.width; ++x) differ += !(whole.at(x, y) == pieces.at(x, y));
  EXPECT_EQ(differ, 0) << "pixels that changed when the object came apart";
}

}  // namespace
}  // namespace bb
