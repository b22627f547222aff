// Wounds, paint, fire, acid and frost drawn into a segment's pixels, checked pixel by pixel, and
// the effect timelines under a scaled clock.
#include "engine/assets/template_library.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/camera.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/sprite_renderer.h"
#include "game/app/game_references.h"
#include "game/app/sandbox_scene.h"
#include "game/body/bitmap_mask.h"
#include "game/body/body_texture.h"
#include "game/body/body_texture_handle.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace bb::game {
namespace {

constexpr Color32 kClear = Color32::transparent();
constexpr Color32 kCutInner{220, 20, 30, 255};
constexpr Color32 kCutOuter{90, 10, 15, 255};
constexpr Color32 kFire{255, 0, 255, 255};  // a colour no picture here has
constexpr Color32 kAcid{0, 255, 0, 255};

Color colorOf(Color32 c) { return Color::rgba8(c.r, c.g, c.b, c.a); }

// A 16 x 32 limb at 64 px per unit. Columns 0-3 are transparent, like the space beside a limb's
// outline; the rest is opaque with a colour that differs per pixel, so a pixel that moves or is
// restored from the wrong place shows.
SpritePtr limbSprite(glm::vec2 pivot = {0.5f, 0.5f}) {
  auto t = Texture::create(16, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 4; x < 16; ++x)
      t->setPixel(x, y, {static_cast<uint8_t>(100 + 6 * y), static_cast<uint8_t>(60 + 10 * x), 90, 255});
  t->apply();
  return Sprite::create(t, pivot, 64);
}

using Pixels = std::vector<Color32>;
using PixelSet = std::set<std::pair<int, int>>;

class Painting : public ::testing::Test {
 protected:
  Engine engine;
  GameReferences* refs = nullptr;

  explicit Painting(uint64_t seed = 1) : engine(seed) {
    engine.system<TemplateLibrary>();
    engine.system<PhysicsWorld>();
    registerGameClasses();
    ClassRegistry::global().add<BodyTextureHandle>();
    refs = &engine.createObject("Services").addComponent<GameReferences>();
    useBodyEffectTemplates(*refs);
    BodyTextureHandle::waterTest = [this](const SceneObject&) { return water; };
  }
  ~Painting() override { BodyTextureHandle::waterTest = nullptr; }

  bool water = false;

  // A limb hanging from a fixed torso by a limited hinge (or loose), with its painter.
  BodyTextureHandle& limb(SpritePtr sprite = limbSprite(), bool hinged = true) {
    SceneObject* torso = nullptr;
    if (hinged) {
      torso = &engine.createObject("Torso");
      torso->transform().setPosition(glm::vec2(0, 1));
      torso->addComponent<Rigidbody2D>().bodyType = BodyType::Static;
    }
    SceneObject& o = engine.createObject("Limb");
    o.transform().setPosition(glm::vec2(0, 0.75f));
    auto& body = o.addComponent<Rigidbody2D>();
    body.gravityScale = 0;
    o.addComponent<BoxCollider2D>().size = {0.2f, 0.5f};
    o.addComponent<SpriteRenderer>().sprite = std::move(sprite);
    if (hinged) {
      auto& h = o.addComponent<HingeJoint2D>();
      h.connectedBody = torso->getComponent<Rigidbody2D>();
      h.anchor = {0, 0.25f};
      h.useLimits = true;
      h.lowerAngle = -40;
      h.upperAngle = 60;
    }
    auto& p = o.addComponent<BodyTextureHandle>();
    p.cutColors = {colorOf(kCutInner), colorOf(kCutOuter)};
    p.fireColors = {colorOf(kFire)};
    p.acidColors = {colorOf(kAcid)};
    p.targetColor = Color::white();
    return p;
  }

  // One frame of 1/8 s of game time: the clock runs four times faster than real time, in steps
  // that add up exactly, so waits of whole seconds end on a frame.
  static constexpr double kFrame = 0.125;
  void frame() {
    engine.time().timeScale = 4;
    engine.runFrame(1 / 32.0f);
  }
  void seconds(double s) {
    const double end = engine.time().time + s - 1e-6;
    while (engine.time().time < end) frame();
  }

  static Pixels pixels(const BodyTextureHandle& p) { return p.spriteTexture()->pixels(); }
  static Color32 at(const BodyTextureHandle& p, int x, int y) { return p.spriteTexture()->getPixel(x, y); }
  // The world point at the centre of a pixel of the limb's current sprite.
  static glm::vec2 worldOf(const BodyTextureHandle& p, int x, int y) {
    const SpriteRenderer& r = *p.spriteRenderer;
    glm::vec2 l = r.sprite->localMin() + (glm::vec2(x, y) + 0.5f) / r.sprite->pixelsPerUnit;
    if (r.flipX) l.x = -l.x;
    if (r.flipY) l.y = -l.y;
    return r.transform().transformPoint(l);
  }
  static PixelSet changed(const Pixels& before, const Pixels& after, int width) {
    PixelSet out;
    for (std::size_t i = 0; i < before.size(); ++i)
      if (before[i] != after[i]) out.insert({static_cast<int>(i % width), static_cast<int>(i / width)});
    return out;
  }
  static int count(const Pixels& px, Color32 c) { return static_cast<int>(std::count(px.begin(), px.end(), c)); }
};

// ---------------------------------------------------------------- pixel coordinates

TEST_F(Painting, WorldPointsMapToThePixelUnderThemWhateverThePoseAndPivot) {
  // The limb's pivot sits on a joint, a quarter up the picture (pixel row 8), as segments' do.
  BodyTextureHandle& p = limb(limbSprite({0.5f, 0.25f}), false);
  SceneObject& o = p.object();
  o.transform().setPosition(glm::vec2(1, 2));
  frame();
  struct Case {
    float rotation;
    bool flipX;
    glm::vec2 world;  // worked out by hand: 64 px per unit, pivot at pixel (8, 8)
    glm::ivec2 pixel;
  };
  const Case cases[] = {
      {0, false, {1 + 0.5f / 64, 2 + 8.5f / 64}, {8, 16}},     // 8.5 px above the pivot
      {0, false, {1 - 7.5f / 64, 2 - 7.5f / 64}, {0, 0}},      // the bottom-left pixel
      {90, false, {1 - 8.5f / 64, 2 + 0.5f / 64}, {8, 16}},    // turned: up the limb is -x
      {0, true, {1 + 3.5f / 64, 2 + 0.5f / 64}, {4, 8}},       // mirrored about the pivot
      {-90, false, {1 + 23.5f / 64, 2 + 7.5f / 64}, {0, 31}},  // the top-left pixel
  };
  for (const Case& c : cases) {
    o.transform().setRotation(c.rotation);
    p.spriteRenderer->flipX = c.flipX;
    EXPECT_EQ(p.pixelOf(c.world), c.pixel) << "rotation " << c.rotation << " flip " << c.flipX;
  }
}

// ---------------------------------------------------------------- wounds

TEST_F(Painting, AWoundIsASixBySixStampWithAHoleClippedToOpaquePixels) {
  BodyTextureHandle& p = limb();
  frame();
  const Pixels before = pixels(p);
  p.takeBlood(worldOf(p, 10, 16), Color::red(), 8);
  EXPECT_EQ(p.diameter, 8);  // recorded, the stamp keeps its size
  // Rows and columns centre - 3 .. centre + 2: outer ring, inner ring, 2 x 2 hole.
  for (int y = 13; y <= 18; ++y)
    for (int x = 7; x <= 12; ++x) {
      const int ring = std::max(std::max(x - 10, 10 - x - 1), std::max(y - 16, 16 - y - 1));
      const Color32 want = ring >= 2 ? kCutOuter : ring == 1 ? kCutInner : kClear;
      EXPECT_EQ(at(p, x, y), want) << x << "," << y;
    }
  EXPECT_EQ(changed(before, pixels(p), 16).size(), 36u);

  // At the outline only the opaque side changes (columns 4 to 6 of a stamp centred on 4).
  const Pixels edge = pixels(p);
  p.takeBlood(worldOf(p, 4, 5), Color::red(), 8);
  for (auto [x, y] : changed(edge, pixels(p), 16)) {
    EXPECT_GE(x, 4);
    EXPECT_LE(x, 6);
    EXPECT_GE(y, 2);
    EXPECT_LE(y, 7);
  }
  EXPECT_EQ(at(p, 4, 5), kClear);
  EXPECT_EQ(at(p, 5, 7), kCutOuter);
}

TEST_F(Painting, WoundsOnTransparentPixelsOrOffTheSpriteChangeNothing) {
  BodyTextureHandle& p = limb();
  frame();
  const Pixels before = pixels(p);
  for (glm::ivec2 px : {glm::ivec2{1, 10}, glm::ivec2{0, 0}, glm::ivec2{-20, 5}, glm::ivec2{8, 60}})
    p.takeBlood(worldOf(p, px.x, px.y), Color::red(), 10);
  EXPECT_EQ(pixels(p), before);
}

TEST_F(Painting, TwoWoundsAtOnePointLeaveTheSamePictureAsOne) {
  for (glm::ivec2 px : {glm::ivec2{9, 20}, glm::ivec2{4, 0}, glm::ivec2{15, 31}}) {
    BodyTextureHandle& p = limb();
    frame();
    p.takeBlood(worldOf(p, px.x, px.y), Color::red(), 10);
    const Pixels once = pixels(p);
    p.takeBlood(worldOf(p, px.x, px.y), Color::red(), 10);
    EXPECT_EQ(pixels(p), once) << px.x << "," << px.y;
    engine.destroy(p.object());
    frame();
  }
}

// ---------------------------------------------------------------- paint

TEST_F(Painting, ADiscOfDiameterFiveCoversTheCentreRowsMinusTwoToPlusOne) {
  BodyTextureHandle& p = limb();
  frame();
  const Pixels before = pixels(p);
  p.fillColorInPosition(worldOf(p, 9, 16), Color::blue(), 5);
  // Radius 2: every pixel within distance 2, in rows and columns centre - 2 .. centre + 1.
  const PixelSet want = {{9, 14}, {8, 15},  {9, 15}, {10, 15}, {7, 16}, {8, 16},
                         {9, 16}, {10, 16}, {8, 17}, {9, 17},  {10, 17}};
  EXPECT_EQ(changed(before, pixels(p), 16), want);
  for (auto [x, y] : want) EXPECT_EQ(at(p, x, y), (Color32{0, 0, 255, 255}));
}

TEST_F(Painting, EachPaintShowsEverythingPaintedSoFarInTheNewestColour) {
  BodyTextureHandle& p = limb();
  frame();
  p.fillColorInPosition(worldOf(p, 8, 8), Color::blue(), 4);
  p.fillColorInPosition(worldOf(p, 12, 24), Color::red(), 4);
  EXPECT_EQ(at(p, 8, 8), (Color32{255, 0, 0, 255}));
  EXPECT_EQ(at(p, 12, 24), (Color32{255, 0, 0, 255}));
  // A painted pixel a wound opens stays open under later paint.
  p.takeBlood(worldOf(p, 8, 8), Color::red(), 4);
  p.fillColorInPosition(worldOf(p, 12, 24), Color::green(), 4);
  EXPECT_EQ(at(p, 8, 8), kClear);
  EXPECT_EQ(at(p, 12, 24), (Color32{0, 255, 0, 255}));
}

TEST_F(Painting, PaintStaysInsideTheSpriteAndOnItsOpaquePixels) {
  BodyTextureHandle& p = limb();
  frame();
  const Pixels before = pixels(p);
  for (glm::ivec2 px :
       {glm::ivec2{0, 0}, glm::ivec2{15, 31}, glm::ivec2{-3, -3}, glm::ivec2{17, 33}, glm::ivec2{2, 16}})
    p.fillColorInPosition(worldOf(p, px.x, px.y), Color::blue(), 9);
  const Pixels after = pixels(p);
  ASSERT_EQ(after.size(), before.size());
  for (auto [x, y] : changed(before, after, 16)) EXPECT_GE(x, 4) << "transparent pixel painted at " << x << "," << y;
  EXPECT_EQ(at(p, 15, 31), (Color32{0, 0, 255, 255}));
  EXPECT_EQ(at(p, 4, 16), (Color32{0, 0, 255, 255}));
}

TEST_F(Painting, PureWhitePixelsOfThePictureShowTheTargetColourFromTheFirstFrame) {
  SpritePtr s = limbSprite();
  s->texture->setPixel(6, 6, Color32::white());
  s->texture->apply();
  BodyTextureHandle& p = limb(s);
  p.targetColor = Color::rgba8(10, 200, 30);
  frame();
  EXPECT_EQ(at(p, 6, 6), (Color32{10, 200, 30, 255}));
  EXPECT_EQ(at(p, 7, 6), s->texture->getPixel(7, 6));
}

// ---------------------------------------------------------------- one texture, written in place

TEST_F(Painting, ChangesWriteIntoTheSegmentsOwnTextureAndLeaveTheSharedArtAlone) {
  SpritePtr art = limbSprite();
  const Pixels original = art->texture->pixels();
  BodyTextureHandle& a = limb(art, false);
  BodyTextureHandle& b = limb(art, false);
  frame();
  Texture* canvas = a.spriteTexture();
  ASSERT_NE(canvas, art->texture.get());
  a.takeBlood(worldOf(a, 10, 10), Color::red(), 6);
  a.fillColorInPosition(worldOf(a, 12, 20), Color::blue(), 5);
  a.startIce();
  a.iceExit();
  a.hotBody();
  seconds(11);
  EXPECT_EQ(a.spriteTexture(), canvas);  // the same texture all along, updated in place
  EXPECT_EQ(art->texture->pixels(), original);
  EXPECT_EQ(pixels(b), original);
  EXPECT_GT(count(pixels(a), kFire), 0);
}

TEST_F(Painting, ClothingBecomesThePictureAndThePaintMask) {
  BodyTextureHandle& p = limb();
  frame();
  auto cloth = Texture::create(16, 32, {40, 60, 200, 255});
  for (int y = 0; y < 32; ++y) cloth->setPixel(0, y, kClear);
  cloth->apply();
  SpritePtr shirt = Sprite::create(cloth, {0.5f, 0.5f}, 64);
  p.applyTexture(shirt);
  EXPECT_EQ(at(p, 2, 2), (Color32{40, 60, 200, 255}));  // was transparent in the limb
  p.fillColorInPosition(worldOf(p, 2, 10), Color::red(), 3);
  p.takeBlood(worldOf(p, 1, 20), Color::red(), 3);
  EXPECT_EQ(at(p, 2, 10), (Color32{255, 0, 0, 255}));
  EXPECT_EQ(at(p, 1, 20), kClear);                                 // the hole of a wound on the shirt
  EXPECT_EQ(at(p, 0, 20), kClear);                                 // the shirt's own transparent column stays so
  EXPECT_EQ(cloth->getPixel(2, 10), (Color32{40, 60, 200, 255}));  // the shirt art is untouched
}

// ---------------------------------------------------------------- fire and acid timelines

struct Timeline {
  double detached = -1;
  double destroyed = -1;
};

class EffectTimeline : public Painting, public ::testing::WithParamInterface<uint64_t> {
 protected:
  EffectTimeline() : Painting(GetParam()) {}

  template <class Start>
  Timeline run(Start start, double limit) {
    BodyTextureHandle& p = limb();
    frame();
    Ref<SceneObject> o = &p.object();
    const double t0 = engine.time().time;
    start(p);
    Timeline t;
    while (engine.time().time - t0 < limit && o) {
      frame();
      if (t.detached < 0 && o && !o->getComponent<HingeJoint2D>()) t.detached = engine.time().time - t0;
      if (!o) t.destroyed = engine.time().time - t0;
    }
    return t;
  }
};

TEST_P(EffectTimeline, FireDetachesAtFiftySecondsAndDestroysOneToFourSecondsLater) {
  Timeline t = run([](BodyTextureHandle& p) { p.hotBody(); }, 60);
  EXPECT_DOUBLE_EQ(t.detached, 50);
  EXPECT_GE(t.destroyed, 51);
  EXPECT_LE(t.destroyed, 54);
  EXPECT_DOUBLE_EQ(t.destroyed, std::round(t.destroyed));  // whole seconds
}

TEST_P(EffectTimeline, AcidDetachesAtTwentyFiveSecondsAndDestroysAtSeventySixToSeventyNine) {
  Timeline t = run([](BodyTextureHandle& p) { p.takeAcid(); }, 85);
  EXPECT_DOUBLE_EQ(t.detached, 25);
  EXPECT_GE(t.destroyed, 76);
  EXPECT_LE(t.destroyed, 79);
  EXPECT_DOUBLE_EQ(t.destroyed, std::round(t.destroyed));
}

INSTANTIATE_TEST_SUITE_P(Seeds, EffectTimeline, ::testing::Values(1, 2, 3, 4, 5, 6, 7, 8));

TEST_F(Painting, FireFlickersFromThePictureItFoundAndItsEffectFadesOnDetach) {
  BodyTextureHandle& p = limb();
  frame();
  const Pixels found = pixels(p);
  p.hotBody();
  ASSERT_TRUE(p.isFiring);
  ASSERT_TRUE(p.currentFireObject);
  EXPECT_EQ(p.currentFireObject->parent(), &p.object());
  std::vector<Pixels> passes;
  for (int n = 0; n < 10; ++n) {
    passes.push_back(pixels(p));
    seconds(5);
  }
  for (const Pixels& pass : passes) {
    // About half of the 384 opaque pixels show the palette, the rest the picture; the
    // transparent margin stays clear.
    const int fire = count(pass, kFire);
    EXPECT_GT(fire, 130);
    EXPECT_LT(fire, 254);
    for (std::size_t i = 0; i < pass.size(); ++i)
      if (pass[i] != kFire || found[i].a == 0) {
        ASSERT_EQ(pass[i], found[i]);
      }
  }
  EXPECT_NE(passes[0], passes[1]);
  // Detached now: the flames stop coming and the ones alive fade out.
  ASSERT_TRUE(p.currentFireObject);
  for (ParticleEmitter* e : p.currentFireObject->getComponentsInChildren<ParticleEmitter>(true))
    EXPECT_FALSE(e->isEmitting());
}

TEST_F(Painting, AcidAccumulatesAndOnlyEatsOnce) {
  BodyTextureHandle& p = limb();
  frame();
  p.takeAcid();
  ASSERT_TRUE(p.acidApplied);
  ASSERT_TRUE(p.currentAcidObject);
  int last = count(pixels(p), kAcid);
  EXPECT_GT(last, 130);                      // about half of the 384 opaque pixels
  EXPECT_EQ(count(pixels(p), kClear), 128);  // the margin is left alone
  for (int n = 0; n < 4; ++n) {
    seconds(5);
    const int now = count(pixels(p), kAcid);
    EXPECT_GT(now, last);  // each pass eats into the one before
    last = now;
  }
  const RoutineHandle running = p.acidProcessing;
  p.takeAcid();
  EXPECT_EQ(p.acidProcessing, running);
}

// ---------------------------------------------------------------- frost

TEST_F(Painting, FrostTintsOpaquePixelsPaleCyanAndHoldsTheJoint) {
  BodyTextureHandle& p = limb();
  seconds(0.5);
  HingeJoint2D* h = p.object().getComponent<HingeJoint2D>();
  const Pixels before = pixels(p);
  p.startIce();
  EXPECT_TRUE(p.iceBodyProcessing);
  ASSERT_TRUE(p.currentIceParticle);
  EXPECT_EQ(p.currentIceParticle->transform().localRotation(), 0);
  EXPECT_EQ(h->lowerAngle, h->upperAngle);
  EXPECT_NEAR(h->lowerAngle, h->jointAngle(), 1e-4);
  const Pixels frozen = pixels(p);
  for (std::size_t i = 0; i < frozen.size(); ++i) {
    const Color32 b = before[i];
    const Color32 want = b.a == 0 ? kClear : Color32{static_cast<uint8_t>((b.r + b.g + b.b) / 3), 255, 255, 255};
    ASSERT_EQ(frozen[i], want) << i;
  }
  // A second freeze changes nothing.
  p.startIce();
  EXPECT_EQ(pixels(p), frozen);
  p.iceExit();
  EXPECT_EQ(h->lowerAngle, -40);
  EXPECT_EQ(h->upperAngle, 60);
  EXPECT_FALSE(p.iceBodyProcessing);
  EXPECT_EQ(pixels(p), before);
}

TEST_F(Painting, ThawingKeepsWoundsAndPaintMadeWhileFrozen) {
  BodyTextureHandle& p = limb();
  frame();
  const Pixels before = pixels(p);
  p.startIce();
  p.takeBlood(worldOf(p, 10, 10), Color::red(), 8);
  p.fillColorInPosition(worldOf(p, 10, 25), Color::blue(), 3);
  const Pixels frozen = pixels(p);
  p.iceExit();
  const Pixels thawed = pixels(p);
  const PixelSet marked = changed(p.afterIce, frozen, 16);
  ASSERT_FALSE(marked.empty());
  for (std::size_t i = 0; i < thawed.size(); ++i) {
    const std::pair<int, int> xy{static_cast<int>(i % 16), static_cast<int>(i / 16)};
    ASSERT_EQ(thawed[i], marked.count(xy) ? frozen[i] : before[i]) << xy.first << "," << xy.second;
  }
  EXPECT_EQ(at(p, 10, 10), kClear);
  EXPECT_EQ(at(p, 10, 25), (Color32{0, 0, 255, 255}));
}

// ---------------------------------------------------------------- how the effects exclude each other

TEST_F(Painting, AFrozenSegmentThatIsBurnedThawsWaitsOneSecondThenBurns) {
  BodyTextureHandle& p = limb();
  frame();
  const Pixels before = pixels(p);
  p.startIce();
  p.hotBody();
  EXPECT_FALSE(p.iceBodyProcessing);  // thawed at once
  EXPECT_FALSE(p.currentIceParticle);
  EXPECT_EQ(pixels(p), before);
  EXPECT_FALSE(p.currentFireObject);
  seconds(1 - kFrame);
  EXPECT_EQ(count(pixels(p), kFire), 0);
  frame();  // 1 s after the burn
  EXPECT_GT(count(pixels(p), kFire), 0);
  EXPECT_TRUE(p.currentFireObject);
}

TEST_F(Painting, FreezingPutsOutFireAndKeepsTheBurntLook) {
  BodyTextureHandle& p = limb();
  frame();
  p.hotBody();
  const Pixels burnt = pixels(p);
  p.startIce();
  EXPECT_FALSE(p.isFiring);
  EXPECT_FALSE(p.currentFireObject);
  p.iceExit();
  EXPECT_EQ(pixels(p), burnt);
  seconds(60);  // no fire routine left to detach it
  EXPECT_TRUE(p.object().getComponent<HingeJoint2D>());
}

TEST_F(Painting, AcidOnABurningSegmentIsNotRemembered) {
  BodyTextureHandle& p = limb();
  frame();
  p.hotBody();
  p.takeAcid();
  EXPECT_FALSE(p.acidApplied);
  EXPECT_FALSE(p.acidProcessing);
  EXPECT_FALSE(p.currentAcidObject);
  seconds(6);
  EXPECT_EQ(count(pixels(p), kAcid), 0);
  water = true;  // the fire goes out in the next physics step
  frame();
  EXPECT_FALSE(p.isFiring);
  water = false;
  p.takeAcid();
  EXPECT_TRUE(p.acidApplied);
  EXPECT_GT(count(pixels(p), kAcid), 0);
}

TEST_F(Painting, BurningEndsAcid) {
  BodyTextureHandle& p = limb();
  frame();
  p.takeAcid();
  seconds(10);
  p.hotBody();
  EXPECT_FALSE(p.acidProcessing);
  EXPECT_FALSE(p.currentAcidObject);
  EXPECT_TRUE(p.acidApplied);  // acid never takes this segment again
  p.fireExit();
  p.takeAcid();
  EXPECT_FALSE(p.acidProcessing);
  seconds(30);  // neither routine is left to detach it
  EXPECT_TRUE(p.object().getComponent<HingeJoint2D>());
}

TEST_F(Painting, WaterPutsOutFireAndThawsIce) {
  BodyTextureHandle& p = limb();
  frame();
  p.hotBody();
  const Pixels burnt = pixels(p);
  water = true;
  frame();
  EXPECT_FALSE(p.isFiring);
  EXPECT_FALSE(p.currentFireObject);
  EXPECT_EQ(pixels(p), burnt);
  p.hotBody();  // does not catch fire in water
  EXPECT_FALSE(p.isFiring);
  water = false;
  p.startIce();
  water = true;
  frame();
  EXPECT_FALSE(p.iceBodyProcessing);
  EXPECT_EQ(pixels(p), burnt);
}

TEST_F(Painting, APainterWithoutASpriteDoesNothing) {
  SceneObject& o = engine.createObject("Bare");
  auto& p = o.addComponent<BodyTextureHandle>();
  frame();
  p.takeBlood({0, 0}, Color::red(), 4);
  p.fillColorInPosition({0, 0}, Color::red(), 4);
  p.startIce();
  p.iceExit();
  EXPECT_FALSE(p.ready());
  EXPECT_EQ(p.spriteTexture(), nullptr);
}

// ---------------------------------------------------------------- the simpler painters

TEST_F(Painting, BitmapMaskPaintsFromTheFirstPictureSoMarksNeverPileUp) {
  SpritePtr art = limbSprite();
  SceneObject& o = engine.createObject("Tester");
  o.addComponent<SpriteRenderer>().sprite = art;
  auto& mask = o.addComponent<BitmapMask>();
  mask.diameter = 5;
  // Used before its first frame, as a contact marker on a fresh object is.
  mask.fillColorInPosition(o.transform().transformPoint(art->localMin() + glm::vec2(9.5f, 16.5f) / 64.0f),
                           Color::red());
  ASSERT_TRUE(mask.ready());
  const Texture& shown = *o.getComponent<SpriteRenderer>()->sprite->texture;
  ASSERT_NE(&shown, art->texture.get());
  const PixelSet disc = {{9, 14}, {8, 15},  {9, 15}, {10, 15}, {7, 16}, {8, 16},
                         {9, 16}, {10, 16}, {8, 17}, {9, 17},  {10, 17}};
  EXPECT_EQ(changed(art->texture->pixels(), shown.pixels(), 16), disc);
  EXPECT_EQ(shown.getPixel(9, 16), (Color32{255, 0, 0, 255}));
  // A second colour shows on every mark; erasing (black) gives back the first picture exactly.
  mask.fillColorInPosition(o.transform().transformPoint(art->localMin() + glm::vec2(12.5f, 28.5f) / 64.0f),
                           Color::blue());
  EXPECT_EQ(shown.getPixel(9, 16), (Color32{0, 0, 255, 255}));
  mask.changePixels(9, 16, 5, Color::black());
  mask.changePixels(12, 28, 5, Color::black());
  EXPECT_EQ(shown.pixels(), art->texture->pixels());
  // Transparent pixels are never marked.
  mask.changePixels(1, 5, 5, Color::white());
  EXPECT_EQ(shown.pixels(), art->texture->pixels());
}

TEST_F(Painting, BitmapMaskErasesUnderThePrimaryPointerAndPaintsUnderTheSecondary) {
  Input& input = engine.system<Input>();
  input.setScreenSize(200, 200);
  SceneObject& camObj = engine.createObject("Camera");
  camObj.transform().setPosition(glm::vec3(0, 0, Camera::kDefaultZ));
  Camera& cam = camObj.addComponent<Camera>();
  cam.orthographicSize = 1;
  SpritePtr art = limbSprite();
  SceneObject& o = engine.createObject("Tester");
  o.addComponent<SpriteRenderer>().sprite = art;
  auto& mask = o.addComponent<BitmapMask>();
  mask.diameter = 4;
  mask.targetColor = Color::green();
  frame();
  const Texture& shown = *o.getComponent<SpriteRenderer>()->sprite->texture;
  const glm::vec2 over =
      cam.worldToScreenPoint(o.transform().transformPoint(art->localMin() + glm::vec2(10.5f, 16.5f) / 64.0f));
  const glm::ivec2 px = mask.pixelOf(cam.screenToWorldPoint(over));
  log::Capture log;
  input.injectTouch(0, TouchPhase::Began, over);
  input.injectTouch(1, TouchPhase::Began, over);
  frame();
  EXPECT_EQ(shown.getPixel(px.x, px.y), (Color32{0, 255, 0, 255}));
  EXPECT_TRUE(log.contains("=>(" + std::to_string(px.x) + ", " + std::to_string(px.y) + ")"));
  input.injectTouch(1, TouchPhase::Ended, over);
  frame();
  frame();
  EXPECT_EQ(shown.getPixel(px.x, px.y), art->texture->getPixel(px.x, px.y));  // the first finger erases
}

TEST_F(Painting, BodyTextureScorchesMarksThatBuildUpAndNeverMove) {
  SpritePtr art = limbSprite();
  SceneObject& o = engine.createObject("Dormant");
  o.addComponent<SpriteRenderer>().sprite = art;
  auto& bt = o.addComponent<BodyTexture>();
  bt.fireColors = {colorOf(kFire), colorOf(kAcid)};
  frame();
  bt.cutToBody();  // the look stays
  const Texture* shown = bt.spriteTexture();
  ASSERT_NE(shown, art->texture.get());
  EXPECT_EQ(shown->pixels(), art->texture->pixels());
  bt.startRoutine(bt.fireToBody(art->texture));
  auto marked = [&](const Pixels& px) {
    int n = 0;
    for (Color32 c : px) n += c == kFire || c == kAcid;
    return n;
  };
  Pixels last = bt.spriteTexture()->pixels();
  EXPECT_GT(marked(last), 20);
  EXPECT_LT(marked(last), 90);  // about one in ten of 512
  for (int pass = 0; pass < 12; ++pass) {
    frame();
    frame();
    const Pixels now = bt.spriteTexture()->pixels();
    for (std::size_t i = 0; i < now.size(); ++i)
      if (last[i] == kFire || last[i] == kAcid) {
        ASSERT_EQ(now[i], last[i]) << "a burn mark moved";
      }
    EXPECT_GE(marked(now), marked(last));
    last = now;
  }
  seconds(25);
  EXPECT_GT(marked(bt.spriteTexture()->pixels()), 500);
  EXPECT_EQ(art->texture->pixels(), limbSprite()->texture->pixels());  // the shared art is untouched
}

}  // namespace
}  // namespace bb::game
