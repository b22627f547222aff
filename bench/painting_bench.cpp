// What painting costs. Wound stamps per second on a 16 x 32 segment, written into the segment's
// own texture in place (with and without a GPU copy to update), against building a new texture
// and sprite for every stamp; and the frame time of five characters (60 segments) all burning
// against the same scene not burning, headless at 1280 x 720, as one ratio measured in one run.
#include "engine/assets/template_library.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/offscreen_target.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "game/app/game_references.h"
#include "game/app/sandbox_scene.h"
#include "game/app/ui_controller.h"
#include "game/body/body_part.h"
#include "game/body/body_texture_handle.h"
#include "game/body/player_prefs.h"
#include "game/ragdoll/ragdoll_controller.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <memory>

namespace {

using namespace bb;
using namespace bb::game;

// A 16 x 32 limb, opaque but for a two-pixel margin on each side.
SpritePtr limb() {
  auto t = Texture::create(16, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 2; x < 14; ++x) t->setPixel(x, y, {static_cast<uint8_t>(150 + y), 110, 90, 255});
  t->apply();
  return Sprite::create(t, {0.5f, 0.5f}, 64);
}

// Points to stamp at: a walk over the limb's pixels, so stamps land on fresh flesh and on
// earlier wounds alike.
std::vector<glm::vec2> stampPoints() {
  std::vector<glm::vec2> out;
  for (int i = 0; i < 97; ++i) {
    const int x = (i * 7) % 16, y = (i * 13) % 32;
    out.push_back(glm::vec2(-8 + x + 0.5f, -16 + y + 0.5f) / 64.0f);
  }
  return out;
}

struct StampScene {
  Engine engine{5};
  OffscreenTarget target;
  BodyTextureHandle* handle = nullptr;

  explicit StampScene(bool gpu) {
    log::setConsole(false);
    if (gpu) {
      target.open(64, 64);
      target.attachTo(engine.system<Renderer>());
      engine.createObject("cam").addComponent<Camera>().orthographicSize = 0.5f;
    }
    SceneObject& o = engine.createObject("Limb");
    o.addComponent<SpriteRenderer>().sprite = limb();
    handle = &o.addComponent<BodyTextureHandle>();
    handle->cutColors = {Color::rgba8(200, 30, 40), Color::rgba8(90, 10, 15)};
    engine.runFrame(1 / 60.0f);  // the first frame: its own texture (and, drawn, its GPU copy)
  }
};

void BM_WoundStampInPlace(benchmark::State& state) {
  StampScene s(state.range(0) != 0);
  const std::vector<glm::vec2> points = stampPoints();
  std::size_t i = 0;
  for (auto _ : state) {
    s.handle->takeBlood(points[i++ % points.size()], Color::red(), 8);
    benchmark::DoNotOptimize(s.handle->spriteTexture()->version());
  }
  state.counters["stamps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel(state.range(0) ? "with a GPU copy" : "CPU copy only");
}
BENCHMARK(BM_WoundStampInPlace)->Arg(0)->Arg(1);

// The same stamp done by building a new texture and sprite from the pixels each time, and (with
// a renderer) drawing it so its GPU copy is made: the cost in-place writing avoids.
void BM_WoundStampNewTexture(benchmark::State& state) {
  StampScene s(state.range(0) != 0);
  SpriteRenderer& r = *s.handle->object().getComponent<SpriteRenderer>();
  SDL_Renderer* sdl = s.target.sdl();
  const std::vector<glm::vec2> points = stampPoints();
  std::size_t i = 0;
  for (auto _ : state) {
    s.handle->takeBlood(points[i++ % points.size()], Color::red(), 8);
    const Sprite& now = *r.sprite;
    auto fresh = Texture::create(now.texture->width(), now.texture->height());
    fresh->setPixels(now.texture->pixels());
    fresh->apply();
    if (sdl) benchmark::DoNotOptimize(fresh->sdlTexture(sdl));
    benchmark::DoNotOptimize(Sprite::create(std::move(fresh), now.rect, now.pivot, now.pixelsPerUnit));
  }
  state.counters["stamps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel(state.range(0) ? "with a GPU copy" : "CPU copy only");
}
BENCHMARK(BM_WoundStampNewTexture)->Arg(0)->Arg(1);

// Five men standing on a floor, drawn at the game's zoom; optionally every segment burning (the
// painter's own fire, so both scenes move alike: burning a vital part through its body part
// would kill the character and change the physics).
struct CharacterScene {
  std::filesystem::path dir;
  std::unique_ptr<Engine> engine;
  OffscreenTarget target;
  std::vector<BodyTextureHandle*> painters;

  explicit CharacterScene(bool burning) {
    log::setConsole(false);
    dir = std::filesystem::temp_directory_path() / ("bb_paint_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    engine = std::make_unique<Engine>(21);
    Engine& e = *engine;
    e.system<TemplateLibrary>();
    registerGameClasses();
    PlayerPrefs::of(e).open(dir / "settings.json");
    target.open(1280, 720);
    target.attachTo(e.system<Renderer>());
    auto& cam = e.createObject("cam");
    cam.transform().setPosition(glm::vec2(0, 1.4f));
    cam.addComponent<Camera>();
    e.createObject("HUD").addComponent<UiController>();
    auto& refs = e.createObject("References").addComponent<GameReferences>();
    useBodyEffectTemplates(refs);
    auto& floor = e.createObject("floor");
    floor.transform().setPosition(glm::vec2(0, -0.5f));
    floor.addComponent<BoxCollider2D>().size = {30, 1};
    for (int i = 0; i < 5; ++i) {
      SceneObject* man = e.instantiate(TemplateRef{"templates/characters/man.json"}, {-4.0f + 2.0f * i, 0}, 0);
      if (man)
        for (auto* p : man->getComponentsInChildren<BodyTextureHandle>()) painters.push_back(p);
    }
    for (int i = 0; i < 30; ++i) e.runFrame(1 / 60.0f);
    if (burning)
      for (auto* p : painters) p->hotBody();
  }
  ~CharacterScene() {
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Seconds of wall time per frame, over `frames` frames of 1/60 s.
  double frameSeconds(int frames) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) engine->runFrame(1 / 60.0f);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / frames;
  }
};

// 12 s of frames each (two fire passes of every segment fall inside, and the flames are at
// their full count); the scenes are measured one after the other, twice, and the faster of
// each pair kept, so a hiccup of the machine does not decide the ratio.
void BM_FiveCharactersBurningAgainstStill(benchmark::State& state) {
  constexpr int kFrames = 720;
  for (auto _ : state) {
    double still = 1e9, burning = 1e9;
    std::size_t segments = 0;
    for (int round = 0; round < 2; ++round) {
      {
        CharacterScene s(false);
        segments = s.painters.size();
        still = std::min(still, s.frameSeconds(kFrames));
      }
      {
        CharacterScene s(true);
        burning = std::min(burning, s.frameSeconds(kFrames));
      }
    }
    state.SetIterationTime(burning);
    state.counters["segments"] = static_cast<double>(segments);
    state.counters["still_ms"] = still * 1000;
    state.counters["burning_ms"] = burning * 1000;
    state.counters["burning/still"] = burning / still;
  }
}
BENCHMARK(BM_FiveCharactersBurningAgainstStill)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
