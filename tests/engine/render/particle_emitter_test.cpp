#include "engine/render/particle_emitter.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "render_test_support.h"

#include <glm/geometric.hpp>

namespace bb::test {
namespace {

struct HitLog : Component {
  BB_COMPONENT(HitLog)
 public:
  std::vector<ParticleHit> hits;
  void onParticleCollision(const ParticleHit& h) override { hits.push_back(h); }
};

// An emitter with no emission of its own, for tests to set up.
struct Particles : ::testing::Test {
  Engine engine{7};
  SceneObject& obj = engine.createObject("Emitter");
  ParticleEmitter& em = obj.addComponent<ParticleEmitter>();
  Particles() {
    em.rateOverTime = 0;
    em.startSpeed = 0;
    em.startLifetime = 10;
    em.shapeAngle = 0;
  }
  void run(float seconds, float dt = 0.02f) {
    for (float t = 0; t < seconds - 1e-6f; t += dt) engine.runFrame(dt);
  }
};

TEST_F(Particles, RateAndBurstsEmitOnSchedule) {
  em.rateOverTime = 10;
  em.bursts = {{0, 5, 1, 0.1f}, {0.5f, 3, 2, 0.1f}};
  run(0.4f, 0.1f);
  EXPECT_EQ(em.particleCount(), 5u + 4u);  // the burst at 0 and four from the rate
  run(0.3f, 0.1f);
  EXPECT_EQ(em.particleCount(), 5u + 7u + 6u);  // both cycles of the second burst
  em.maxParticles = 20;
  run(1.0f, 0.1f);
  EXPECT_EQ(em.particleCount(), 20u);  // capped
}

TEST_F(Particles, ACycleEndsEmissionUnlessLoopingAndStopLetsParticlesFinish) {
  em.looping = false;
  em.duration = 1;
  em.startLifetime = 0.5f;
  em.bursts = {{0.2f, 4, 1, 0}};
  run(0.3f);
  EXPECT_EQ(em.particleCount(), 4u);
  run(1.0f);
  EXPECT_FALSE(em.isEmitting());
  EXPECT_FALSE(em.isPlaying());
  EXPECT_EQ(em.particleCount(), 0u);

  em.looping = true;
  em.play();
  run(2.5f);  // the burst fires in every cycle; each group lives half a second
  EXPECT_EQ(em.particleCount(), 4u);
  em.stop();
  run(0.1f);
  EXPECT_EQ(em.particleCount(), 4u);  // live particles finish...
  run(1.5f);
  EXPECT_EQ(em.particleCount(), 0u);  // ...and nothing new came
  em.emit(3);
  EXPECT_EQ(em.particleCount(), 3u);
  em.clear();
  EXPECT_EQ(em.particleCount(), 0u);
}

TEST_F(Particles, SpeedGravityAndSpaceMoveParticles) {
  obj.transform().setRotation(90);  // the cone points up
  em.startSpeed = 4;
  em.gravityModifier = 1;
  em.emit(1);
  run(0.5f, 0.01f);
  ASSERT_EQ(em.particleCount(), 1u);
  glm::vec2 p = em.worldPosition(em.particles()[0]);
  EXPECT_NEAR(p.x, 0, 1e-4);
  EXPECT_NEAR(p.y, 4 * 0.5f - 0.5f * 9.81f * 0.25f, 0.05f);  // a throw, up and falling back

  // World particles stay where they are when the emitter moves; local ones come along.
  em.clear();
  em.gravityModifier = 0;
  em.startSpeed = 0;
  em.emit(1);
  obj.transform().setPosition(glm::vec2(3, 0));
  run(0.1f);
  EXPECT_NEAR(em.worldPosition(em.particles()[0]).x, 0, 1e-5);
  em.clear();
  em.simulationSpace = SimulationSpace::Local;
  em.emit(1);
  obj.transform().setPosition(glm::vec2(-2, 1));
  run(0.1f);
  glm::vec2 q = em.worldPosition(em.particles()[0]);
  EXPECT_NEAR(q.x, -2, 1e-5);
  EXPECT_NEAR(q.y, 1, 1e-5);
}

TEST_F(Particles, CircleShapeFliesOutwardFromItsDisc) {
  em.shape = ParticleShape::Circle;
  em.shapeRadius = 0.5f;
  em.startSpeed = 1;
  em.emit(50);
  for (const auto& p : em.particles()) {
    EXPECT_LE(glm::length(p.position), 0.5f + 1e-5f);
    EXPECT_NEAR(glm::length(p.velocity), 1, 1e-4);
    if (glm::length(p.position) > 1e-3f) {
      EXPECT_GT(glm::dot(p.position, p.velocity), 0);
    }
  }
}

// A floor: a static box whose top is at y = -1.
struct ParticleCollisions : Particles {
  SceneObject& floor = engine.createObject("Floor");
  HitLog& floorLog = floor.addComponent<HitLog>();
  HitLog& emitterLog = obj.addComponent<HitLog>();
  ParticleCollisions() {
    floor.transform().setPosition(glm::vec2(0, -1.5f));
    floor.addComponent<BoxCollider2D>().size = {10, 1};
    obj.transform().setRotation(-90);  // firing down
    em.startSpeed = 10;
    em.collision = true;
  }
};

TEST_F(ParticleCollisions, EachHitIsReportedOnceToBothSidesWithWhereAndHowFast) {
  em.emit(6);
  run(0.3f);
  ASSERT_EQ(floorLog.hits.size(), 6u);
  ASSERT_EQ(emitterLog.hits.size(), 6u);
  for (const ParticleHit& h : floorLog.hits) {
    EXPECT_EQ(h.emitter, &em);
    EXPECT_EQ(h.emitterObject, &obj);
    EXPECT_EQ(h.other, &floor);
    EXPECT_EQ(h.collider, floor.getComponent<BoxCollider2D>());
    EXPECT_NEAR(h.point.y, -1, 1e-3);
    EXPECT_NEAR(h.normal.y, 1, 1e-3);
    EXPECT_LT(h.velocity.y, -9);
  }
  EXPECT_EQ(em.particleCount(), 0u);  // lifetimeLoss 1: they die on impact
}

TEST_F(ParticleCollisions, SurvivorsBounceThenStickAndMasksFilterLayers) {
  em.lifetimeLoss = 0;
  em.bounce = 0.5f;
  em.emit(1);
  run(0.12f);
  ASSERT_EQ(floorLog.hits.size(), 1u);
  ASSERT_EQ(em.particleCount(), 1u);
  EXPECT_GT(em.particles()[0].velocity.y, 4);  // going back up at half speed
  EXPECT_GE(em.particles()[0].position.y, -1);
  em.clear();
  em.bounce = 0;  // a dead stop: it stays on the surface, hit once
  em.emit(1);
  run(0.5f);
  EXPECT_EQ(floorLog.hits.size(), 2u);
  ASSERT_EQ(em.particleCount(), 1u);
  EXPECT_TRUE(em.particles()[0].stuck);
  EXPECT_NEAR(em.particles()[0].position.y, -1, 0.01f);

  em.clear();
  floor.setLayer(8);
  em.collisionLayers = kAllLayers & ~layerBit(8);
  em.emit(2);
  run(0.3f);
  EXPECT_EQ(floorLog.hits.size(), 2u);  // passed through
}

TEST_F(ParticleCollisions, OwnCollidersAndStartingInsideArePassedThrough) {
  // The emitter sits inside its own body's collider and inside another box: neither is hit;
  // the floor below still is.
  obj.addComponent<CircleCollider2D>().radius = 0.3f;
  auto& around = engine.createObject("Around");
  around.addComponent<BoxCollider2D>().size = {0.5f, 0.5f};
  HitLog& aroundLog = around.addComponent<HitLog>();
  engine.runFrame(0.02f);
  em.emit(3);
  run(0.3f);
  EXPECT_EQ(aroundLog.hits.size(), 0u);
  EXPECT_EQ(floorLog.hits.size(), 3u);
  for (const ParticleHit& h : emitterLog.hits) EXPECT_EQ(h.other, &floor);
}

struct Clearer : Component {
  BB_COMPONENT(Clearer)
 public:
  void onParticleCollision(const ParticleHit& h) override {
    h.emitter->clear();
    engine().destroy(h.emitter->object());
  }
};

TEST_F(ParticleCollisions, AHandlerMayClearOrDestroyTheEmitter) {
  floor.addComponent<Clearer>();
  em.emit(5);
  run(0.3f);
  EXPECT_GE(floorLog.hits.size(), 1u);
  EXPECT_EQ(engine.find("Emitter"), nullptr);
}

using ParticleDrawing = DrawFixture;

TEST_F(ParticleDrawing, SquaresTakeTheirColourAndSizeOverLife) {
  auto& o = engine.createObject("sparks");
  auto& em = o.addComponent<ParticleEmitter>();
  em.rateOverTime = 0;
  em.startSpeed = 0;
  em.startLifetime = 1;
  em.startSize = 0.5f;  // 10 screen pixels
  em.startColor = Color::red();
  em.colorOverLifetime = {{0, Color::white()}, {1, Color{0, 0, 1, 1}}};
  em.sizeOverLifetime = {{0, 1}, {1, 0.2f}};
  em.emit(1);
  PixelImage img = frame();
  EXPECT_GT(img.at(100, 50).r, 240);  // red, times the first touch of the fade to blue
  EXPECT_EQ(img.at(100, 50).g, 0);
  EXPECT_EQ(img.at(100, 50).b, 0);
  auto litWidth = [&](const PixelImage& im) {
    int n = 0;
    for (int x = 0; x < im.width; ++x) n += im.at(x, 50) != kBackground;
    return n;
  };
  EXPECT_EQ(litWidth(img), 10);
  engine.runFrame(0.24f);
  engine.runFrame(0.24f);
  img = frame();  // about halfway: half red (red times blue), six pixels
  EXPECT_EQ(litWidth(img), 6);
  EXPECT_GT(img.at(100, 50).r, 100);
  EXPECT_EQ(img.at(100, 50).g, 0);
}

}  // namespace
}  // namespace bb::test
