// The sprite slicer's cost: one line cut and one 14-cut shatter of a 64 x 64 sprite (outline
// already traced, as for every cut after an item's first), the first cut of a sprite whose outline
// must still be traced, and whole frames (physics and headless drawing at 1280 x 720) while 200
// pieces settle on a floor, against the same scene with 200 unbroken boxes of the same sizes in
// the same places.
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/camera.h"
#include "engine/render/offscreen_target.h"
#include "engine/render/polygon_piece_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/slicer/sprite_slicer.h"

#include <benchmark/benchmark.h>
#include <glm/common.hpp>

#include <chrono>
#include <cmath>
#include <memory>

namespace {

using namespace bb;

// A round 64 x 64 picture (opaque disc, transparent corners), one colour per texel.
SpritePtr artSprite() {
  auto tex = Texture::create(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if (std::hypot(x + 0.5f - 32, y + 0.5f - 32) <= 30)
        tex->setPixel(x, y, {static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4), 90, 255});
  tex->apply();
  return Sprite::create(tex, {0.5f, 0.5f}, 64);
}

SceneObject& makeThing(Engine& e, const SpritePtr& sprite, glm::vec2 at) {
  SceneObject& o = e.createObject("Thing");
  o.setActive(false);
  o.transform().setPosition(at);
  o.addComponent<Rigidbody2D>().mass = 2;
  o.addComponent<BoxCollider2D>();
  o.addComponent<SpriteRenderer>().sprite = sprite;
  o.setActive(true);
  return o;
}

// Cuts one object per iteration; everything else (making it, clearing the pieces) is untimed.
template <class Cut>
void cutLoop(benchmark::State& state, Cut cut, bool freshArt) {
  log::setConsole(false);
  Engine e(3);
  e.system<PhysicsWorld>().setGravity({0, 0});
  SpritePtr shared = artSprite();
  SpriteSlicer& slicer = SpriteSlicer::of(e);
  std::size_t pieces = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SceneObject& o = makeThing(e, freshArt ? artSprite() : shared, {0, 0});
    if (!freshArt) slicer.outlineOf(shared);  // traced once, as after an item's first cut
    state.ResumeTiming();
    auto r = cut(slicer, o);
    state.PauseTiming();
    for (auto& res : r) {
      pieces += res.pieces.size();
      for (auto& p : res.pieces)
        if (p) e.destroy(*p);
    }
    e.runFrame(0);  // removes the cut object and its pieces
    state.ResumeTiming();
  }
  state.counters["pieces"] = benchmark::Counter(static_cast<double>(pieces), benchmark::Counter::kAvgIterations);
}

void BM_LineCut(benchmark::State& state) {
  cutLoop(
      state,
      [](SpriteSlicer& s, SceneObject& o) {
        return s.slice(o, {-2, -0.3f}, {2, 0.4f});
      },
      false);
}
BENCHMARK(BM_LineCut)->Unit(benchmark::kMicrosecond);

void BM_LineCutFirstOfItsArt(benchmark::State& state) {
  cutLoop(
      state,
      [](SpriteSlicer& s, SceneObject& o) {
        return s.slice(o, {-2, -0.3f}, {2, 0.4f});
      },
      true);
}
BENCHMARK(BM_LineCutFirstOfItsArt)->Unit(benchmark::kMicrosecond);

void BM_Shatter14(benchmark::State& state) {
  cutLoop(
      state, [](SpriteSlicer& s, SceneObject& o) { return s.explode(o, 14, 20); }, false);
}
BENCHMARK(BM_Shatter14)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- settling

constexpr int kPieces = 200;
constexpr int kFrames = 120;  // two seconds: the fall, the landing and most of the settling

struct SettleScene {
  Engine engine{5};
  OffscreenTarget target;

  SettleScene() {
    log::setConsole(false);
    target.open(1280, 720);
    target.attachTo(engine.system<Renderer>());
    auto& cam = engine.createObject("Camera");
    cam.transform().setPosition(glm::vec2(0, 3));
    cam.addComponent<Camera>().orthographicSize = 5;
    auto& floor = engine.createObject("Floor");
    floor.transform().setPosition(glm::vec2(0, -0.5f));
    floor.addComponent<BoxCollider2D>().size = {40, 1};
  }

  // Shatters a row of round things into exactly kPieces pieces, falling from up to 6 units.
  void pieces() {
    SpritePtr art = artSprite();
    SpriteSlicer& slicer = SpriteSlicer::of(engine);
    std::vector<Ref<SceneObject>> made;
    for (int i = 0; static_cast<int>(made.size()) < kPieces; ++i) {
      SceneObject& o =
          makeThing(engine, art, {-7.0f + static_cast<float>(i % 15), 2.0f + static_cast<float>(i / 15) * 1.5f});
      for (auto& r : slicer.explode(o, 14, 5))
        for (auto& p : r.pieces) made.push_back(p);
    }
    for (std::size_t i = kPieces; i < made.size(); ++i)
      if (made[i]) engine.destroy(*made[i]);
    engine.runFrame(0);
  }

  // The same scene unbroken: a box of each piece's size where each piece is.
  void boxesLike(const std::vector<std::pair<glm::vec2, glm::vec2>>& places) {
    SpritePtr art = artSprite();
    for (auto& [at, size] : places) {
      SceneObject& o = engine.createObject("Box");
      o.setActive(false);
      o.transform().setPosition(at);
      o.transform().setLocalScale(glm::vec3(size, 1));
      o.addComponent<Rigidbody2D>().mass = 0.05f;
      o.addComponent<BoxCollider2D>();
      o.addComponent<SpriteRenderer>().sprite = art;
      o.setActive(true);
    }
  }

  std::vector<std::pair<glm::vec2, glm::vec2>> places() const {
    std::vector<std::pair<glm::vec2, glm::vec2>> out;
    for (auto* r : engine.findObjectsOfType<PolygonPieceRenderer>()) {
      Bounds b;
      bool first = true;
      for (auto* c : r->object().getComponents<Collider>()) {
        const Bounds cb = c->bounds();
        b = first ? cb : Bounds{glm::min(b.min, cb.min), glm::max(b.max, cb.max)};
        first = false;
      }
      out.emplace_back(b.center(), glm::max(b.size(), glm::vec2(0.02f)));
    }
    return out;
  }
};

void settle(benchmark::State& state, bool broken) {
  std::vector<std::pair<glm::vec2, glm::vec2>> layout;
  {
    SettleScene probe;
    probe.pieces();
    layout = probe.places();
  }
  double seconds = 0;
  int frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<SettleScene>();
    if (broken)
      scene->pieces();
    else
      scene->boxesLike(layout);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < kFrames; ++f) scene->engine.runFrame(1 / 60.0f);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    frames += kFrames;
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
  state.counters["bodies"] = static_cast<double>(layout.size());
  state.counters["frame_ms"] = frames ? 1000 * seconds / frames : 0;
}

void BM_Settle200Pieces(benchmark::State& state) { settle(state, true); }
BENCHMARK(BM_Settle200Pieces)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Settle200Boxes(benchmark::State& state) { settle(state, false); }
BENCHMARK(BM_Settle200Boxes)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
