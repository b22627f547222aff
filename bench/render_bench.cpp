// Rendering cost, headless (SDL's software renderer on an off-screen surface, 1280 x 720):
// 2,000 sprites, 3,000 pieces of broken crates, 50 lines and 5,000 particles, each alone and together, and the ratio of
// drawing that scene to one physics step of the same scene (its sprites are dynamic boxes in a pile).
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/offscreen_target.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/polygon_piece_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace {

using namespace bb;

struct Scene {
  Engine engine{11};
  OffscreenTarget target;
  Renderer& renderer = engine.system<Renderer>();

  Scene() {
    log::setConsole(false);
    target.open(1280, 720);
    target.attachTo(renderer);
    // The view holds the whole grid of sprites: all 2,000 are drawn, none culled.
    auto& camObj = engine.createObject("cam");
    camObj.transform().setPosition(glm::vec2(0, 5.9f));
    camObj.addComponent<Camera>().orthographicSize = 17;
  }

  SpritePtr crateSprite() {
    SpritePtr crate = Sprites::get(engine, "art/basics.json#crate");
    return crate ? crate : Sprite::create(Texture::create(32, 32, {180, 120, 60, 255}), {0.5f, 0.5f}, 32);
  }

  // A grid of 50 x 40 crates filling the view, each a little turned; with bodies, a pile in a box.
  void sprites(int n, bool bodies, bool upright = false) {
    SpritePtr crate = crateSprite();
    if (bodies) {
      auto& floor = engine.createObject("floor");
      floor.transform().setPosition(glm::vec2(0, -11.5f));
      floor.addComponent<BoxCollider2D>().size = {44, 1};
      for (float x : {-21.5f, 21.5f}) {
        auto& wall = engine.createObject("wall");
        wall.transform().setPosition(glm::vec2(x, 6));
        wall.addComponent<BoxCollider2D>().size = {1, 36};
      }
    }
    const int cols = 50;
    for (int i = 0; i < n; ++i) {
      auto& o = engine.createObject("crate");
      const float x = -20.5f + (i % cols) * 0.84f, y = -10.5f + (i / cols) * 0.84f;
      o.transform().setPosition(glm::vec2(x, y));
      if (!upright) o.transform().setRotation(static_cast<float>((i * 37) % 90) - 45);
      o.transform().setLocalScale(glm::vec3(0.75f, 0.75f, 1));
      o.addComponent<SpriteRenderer>().sprite = crate;
      if (bodies) {
        o.addComponent<Rigidbody2D>();
        o.addComponent<BoxCollider2D>().size = {1, 1};
      }
    }
  }

  // The pieces of shattered crates: n small five-cornered pieces of the crate's picture, each turned
  // its own way, packed over the view as after a big break.
  void pieces(int n) {
    SpritePtr crate = crateSprite();
    const std::vector<glm::vec2> corners = {
        {-0.5f, -0.5f}, {-0.2f, -0.5f}, {-0.1f, -0.25f}, {-0.3f, -0.1f}, {-0.5f, -0.2f}};
    const int cols = 100;
    for (int i = 0; i < n; ++i) {
      auto& o = engine.createObject("piece");
      o.transform().setPosition(glm::vec2(-20.5f + (i % cols) * 0.42f, -10.5f + (i / cols) * 0.42f));
      o.transform().setRotation(static_cast<float>((i * 53) % 360));
      o.addComponent<PolygonPieceRenderer>().setFromSprite(crate, corners, {-0.3f, -0.3f});
    }
  }

  void lines(int n) {
    for (int i = 0; i < n; ++i) {
      auto& line = engine.createObject("rope").addComponent<LineRenderer>();
      line.startWidth = 0.08f;
      line.endWidth = 0.04f;
      line.startColor = Color::rgba8(200, 160, 100);
      line.endColor = Color::rgba8(120, 80, 40);
      for (int k = 0; k < 20; ++k) {
        const float t = k / 19.0f;
        line.points.push_back({-20 + i * 0.8f + t * 2, 18 - t * 8 + std::sin(t * 6 + i) * 0.5f});
      }
    }
  }

  void particles(int n) {  // spread over a disc in the middle of the view
    auto& o = engine.createObject("sparks");
    auto& em = o.addComponent<ParticleEmitter>();
    em.rateOverTime = 0;
    em.maxParticles = n;
    em.shape = ParticleShape::Circle;
    em.shapeRadius = 10;
    o.transform().setPosition(glm::vec2(0, 5.9f));
    em.startSpeed = {0.1f, 1};
    em.startLifetime = 1000;
    em.startSize = {0.05f, 0.12f};
    em.startColor = {Color::rgba8(255, 230, 120), Color::rgba8(255, 120, 30)};
    em.emit(n);
  }

  void draw() {
    renderer.draw();
    renderer.endFrame();
  }
};

void report(benchmark::State& state, Scene& s) {
  state.counters["drawCalls"] = s.renderer.stats().drawCalls;
  state.counters["triangles"] = s.renderer.stats().triangles;
}

void BM_Draw2000Sprites(benchmark::State& state) {
  Scene s;
  s.sprites(2000, false);
  for (auto _ : state) s.draw();
  report(state, s);
}
BENCHMARK(BM_Draw2000Sprites)->Unit(benchmark::kMillisecond);

void BM_Draw3000Pieces(benchmark::State& state) {
  Scene s;
  s.pieces(3000);
  for (auto _ : state) s.draw();
  report(state, s);
}
BENCHMARK(BM_Draw3000Pieces)->Unit(benchmark::kMillisecond);

// Upright sprites (tiles, walls, resting crates) take the software renderer's copy path.
void BM_Draw2000UprightSprites(benchmark::State& state) {
  Scene s;
  s.sprites(2000, false, true);
  for (auto _ : state) s.draw();
  report(state, s);
}
BENCHMARK(BM_Draw2000UprightSprites)->Unit(benchmark::kMillisecond);

void BM_Draw50Lines(benchmark::State& state) {
  Scene s;
  s.lines(50);
  for (auto _ : state) s.draw();
  report(state, s);
}
BENCHMARK(BM_Draw50Lines)->Unit(benchmark::kMillisecond);

void BM_Draw5000Particles(benchmark::State& state) {
  Scene s;
  s.particles(5000);
  for (auto _ : state) s.draw();
  report(state, s);
}
BENCHMARK(BM_Draw5000Particles)->Unit(benchmark::kMillisecond);

// Simulating (not drawing) 5,000 particles a frame, without and with collision ray casts.
void BM_Simulate5000Particles(benchmark::State& state) {
  Scene s;
  s.particles(5000);
  auto* em = s.engine.findObjectOfType<ParticleEmitter>();
  em->collision = state.range(0) != 0;
  if (em->collision) {
    auto& floor = s.engine.createObject("floor");
    floor.transform().setPosition(glm::vec2(0, -11.5f));
    floor.addComponent<BoxCollider2D>().size = {44, 1};
    s.engine.runFrame(0.02f);
  }
  for (auto _ : state) em->simulate(1 / 60.0f);
  state.SetLabel(em->collision ? "with collision" : "no collision");
}
BENCHMARK(BM_Simulate5000Particles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole scene: drawing it against one physics step of it, timed in the same iterations.
void BM_SceneDrawVersusPhysicsStep(benchmark::State& state) {
  Scene s;
  s.sprites(2000, true);
  s.lines(50);
  s.particles(5000);
  PhysicsWorld& world = s.engine.system<PhysicsWorld>();
  for (int i = 0; i < 10; ++i) s.engine.runFrame(0.02f);  // bodies built and settling
  double drawSeconds = 0, stepSeconds = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    auto t0 = Clock::now();
    s.draw();
    auto t1 = Clock::now();
    world.fixedStep(0.02f);
    auto t2 = Clock::now();
    drawSeconds += std::chrono::duration<double>(t1 - t0).count();
    stepSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["draw_ms"] = drawSeconds / n * 1e3;
  state.counters["physics_step_ms"] = stepSeconds / n * 1e3;
  state.counters["draw_per_step"] = stepSeconds > 0 ? drawSeconds / stepSeconds : 0;
  report(state, s);
}
BENCHMARK(BM_SceneDrawVersusPhysicsStep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
