// Engine core costs: the each-frame dispatch, and spawning from a template or a live object.
#include "engine/core/engine.h"

#include <benchmark/benchmark.h>

namespace bb {
namespace {

class Ticker : public Component {
  BB_COMPONENT(Ticker)
 public:
  float value = 0;
  float speed = 1;
  Ref<SceneObject> target;
  std::vector<float> table{1, 2, 3};
  static void declare(Fields& f) {
    f.field("value", &Ticker::value)
        .field("speed", &Ticker::speed)
        .field("target", &Ticker::target)
        .field("table", &Ticker::table);
  }
  void update() override { value += speed; }
};

// Per-component cost of the each-frame dispatch (the frame's other work is a small constant).
void BM_UpdateDispatch(benchmark::State& state) {
  Engine engine;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n / 10; ++i) {
    auto& o = engine.createObject("o");
    for (int k = 0; k < 10; ++k) o.addComponent<Ticker>();
  }
  engine.runFrame(0);
  engine.time().fixedDeltaTime = 1e9f;  // no physics steps: the frame is the dispatch
  for (auto _ : state) engine.runFrame(0.001f);
  state.SetItemsProcessed(state.iterations() * n);
  // Seconds per component per frame (printed with an SI prefix: "10n" is 10 ns).
  state.counters["per_component"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateDispatch)->Arg(10000);

// A 15-object tree with 4 components on each object, like a small character.
SceneObject& buildTree(Engine& engine, bool prototype) {
  SceneObject& root = prototype ? engine.createPrototype("root") : engine.createObject("root");
  SceneObject* parent = &root;
  for (int i = 0; i < 14; ++i) {
    SceneObject& o = prototype ? engine.createPrototype("part", parent) : engine.createObject("part", parent);
    if (i % 3 == 2) parent = &o;
  }
  std::vector<SceneObject*> all{&root};
  for (std::size_t i = 0; i < all.size(); ++i)
    for (Transform* c : all[i]->transform().children()) all.push_back(&c->object());
  for (SceneObject* o : all)
    for (int k = 0; k < 4; ++k) o->addComponent<Ticker>().target = &root;
  return root;
}

void spawnAndDestroy(benchmark::State& state, bool fromLive) {
  Engine engine;
  SceneObject& source = buildTree(engine, !fromLive);
  for (auto _ : state) {
    SceneObject& copy = engine.instantiate(source, {1, 2}, 0);
    engine.destroy(copy);
    engine.runFrame(0);
  }
  state.counters["per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SpawnDestroyTemplate(benchmark::State& state) { spawnAndDestroy(state, false); }
void BM_SpawnDestroyLiveCopy(benchmark::State& state) { spawnAndDestroy(state, true); }
BENCHMARK(BM_SpawnDestroyTemplate);
BENCHMARK(BM_SpawnDestroyLiveCopy);

}  // namespace
}  // namespace bb

BENCHMARK_MAIN();
