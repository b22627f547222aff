// The engine's physics step against a bare Box2D world built with the same shapes, side by side
// in one run: a pyramid of 820 boxes with 20 chains of 10 hinged links falling onto it. Also the
// cost of delivering 1,000 contact begins. Figures are reported with their goals, never asserted;
// with --benchmark_repetitions every figure is per step over all repetitions.
//
//   physics_bench                      all of it
//   physics_bench --benchmark_filter=Pyramid
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"

#include "bench/bench_support.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using bench::timed;
using bench::verdict;

constexpr float kStep = 0.02f;
// Goals, as ratios to the bare Box2D step of the same world: the engine's own step, and the step
// where every body has a component hearing its contacts (as the game's props do).
constexpr double kStepGoal = 1.10;
constexpr double kListenedGoal = 1.20;
constexpr int kSteps = 300;  // six seconds: the chains fall, hit and settle
constexpr int kRows = 40;    // 40 + 39 + ... + 1 = 820 boxes
constexpr int kChains = 20, kLinks = 10;
constexpr float kLinkLength = 0.8f, kLinkWidth = 0.2f;

// Box2D orders a polygon's vertices from the points it is given; both worlds give the same.
b2PolygonShape boxShape(float hx, float hy) {
  b2Vec2 pts[4] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
  b2PolygonShape s;
  s.Set(pts, 4);
  return s;
}

// The scene as positions, so both worlds are built from one description.
struct Scene {
  std::vector<b2Vec2> boxes;
  std::vector<std::vector<b2Vec2>> chains;  // link centres, left to right
};

Scene pyramidAndChains() {
  Scene s;
  b2Vec2 x(-7.0f, 0.75f), dx(0.5625f, 1.25f), dy(1.125f, 0.0f);
  for (int i = 0; i < kRows; ++i) {
    b2Vec2 y = x;
    for (int j = i; j < kRows; ++j) {
      s.boxes.push_back(y);
      y += dy;
    }
    x += dx;
  }
  for (int c = 0; c < kChains; ++c) {
    std::vector<b2Vec2> links;
    float x0 = -6.0f + 2.0f * static_cast<float>(c), y0 = 55.0f + 0.5f * static_cast<float>(c % 5);
    for (int k = 0; k < kLinks; ++k) links.push_back({x0 + kLinkLength * static_cast<float>(k), y0});
    s.chains.push_back(links);
  }
  return s;
}

// ---------------------------------------------------------------- bare Box2D

struct BareWorld {
  std::unique_ptr<b2World> world;
  explicit BareWorld(const Scene& s) : world(std::make_unique<b2World>(b2Vec2(0, -9.81f))) {
    b2BodyDef empty;
    world->CreateBody(&empty);  // the engine's world keeps one empty ground body too
    b2BodyDef gd;
    gd.position.Set(15, -0.5f);
    b2Body* ground = world->CreateBody(&gd);
    b2PolygonShape floor = boxShape(60, 0.5f);
    b2FixtureDef ff;
    ff.shape = &floor;
    ff.friction = 0.4f;
    ground->CreateFixture(&ff);

    b2PolygonShape cube = boxShape(0.5f, 0.5f), link = boxShape(kLinkLength * 0.5f, kLinkWidth * 0.5f);
    auto dynamicBody = [&](b2Vec2 p, const b2PolygonShape& shape) {
      b2BodyDef bd;
      bd.type = b2_dynamicBody;
      bd.position = p;
      bd.angularDamping = 0.05f;  // the engine's default
      b2Body* b = world->CreateBody(&bd);
      b2FixtureDef fd;
      fd.shape = &shape;
      fd.density = 1;
      fd.friction = 0.4f;
      b->CreateFixture(&fd);
      return b;
    };
    for (b2Vec2 p : s.boxes) dynamicBody(p, cube);
    for (auto& chain : s.chains) {
      b2Body* prev = nullptr;
      for (b2Vec2 p : chain) {
        b2Body* b = dynamicBody(p, link);
        if (prev) {
          b2RevoluteJointDef jd;
          jd.bodyA = prev;
          jd.bodyB = b;
          jd.localAnchorA.Set(kLinkLength * 0.5f, 0);
          jd.localAnchorB.Set(-kLinkLength * 0.5f, 0);
          world->CreateJoint(&jd);
        }
        prev = b;
      }
    }
  }
  void step() { world->Step(kStep, 8, 3); }
};

// ---------------------------------------------------------------- the engine

// Hears its object's contacts as a game behaviour would: looks at each one it is told of.
class BeginCounter : public bb::Component {
  BB_COMPONENT(BeginCounter)

 public:
  int begins = 0, stays = 0;
  void onCollisionEnter(const bb::Collision& c) override { begins += static_cast<int>(c.contactCount() > 0); }
  void onCollisionStay(const bb::Collision& c) override { stays += static_cast<int>(c.contactCount() > 0); }
};

struct EngineWorld {
  std::unique_ptr<bb::Engine> engine = std::make_unique<bb::Engine>();
  bb::PhysicsWorld& world = engine->system<bb::PhysicsWorld>();

  // Objects are put together inactive and then activated, as a template's copy comes to life:
  // each Box2D object is created once, in the same order as the bare world's.
  // listeners: every body gets a component that hears its contacts (so every pair is copied
  // out and delivered to both sides each step), as in a game where bodies carry behaviours.
  explicit EngineWorld(const Scene& s, bool listeners = false) {
    bb::SceneObject& ground = engine->createObject("ground");
    ground.setActive(false);
    ground.transform().setPosition(glm::vec2(15, -0.5f));
    ground.addComponent<bb::BoxCollider2D>().size = {120, 1};
    ground.setActive(true);
    auto body = [&](b2Vec2 p, glm::vec2 size, bb::Rigidbody2D* hingedTo) {
      bb::SceneObject& o = engine->createObject("body");
      o.setActive(false);
      o.transform().setPosition(glm::vec2(p.x, p.y));
      auto& rb = o.addComponent<bb::Rigidbody2D>();
      rb.useAutoMass = true;
      o.addComponent<bb::BoxCollider2D>().size = size;
      if (hingedTo) {
        auto& h = o.addComponent<bb::HingeJoint2D>();
        h.connectedBody = hingedTo;
        h.anchor = {-kLinkLength * 0.5f, 0};
        h.autoConfigureConnectedAnchor = false;  // exactly the bare joint's anchors
        h.connectedAnchor = {kLinkLength * 0.5f, 0};
      }
      if (listeners) o.addComponent<BeginCounter>();
      o.setActive(true);
      return &rb;
    };
    for (b2Vec2 p : s.boxes) body(p, {1, 1}, nullptr);
    for (auto& chain : s.chains) {
      bb::Rigidbody2D* prev = nullptr;
      for (b2Vec2 p : chain) prev = body(p, {kLinkLength, kLinkWidth}, prev);
    }
  }
  // The physics system's part of a frame: what the engine adds around b2World::Step.
  void step() { world.fixedStep(kStep); }
  // A whole frame: every component's hooks, the step, the rest of the frame.
  void frame() { engine->runFrame(kStep); }
};

struct Totals {
  double bare = 0, engineStep = 0, engineListened = 0, engineFrame = 0;
  double phases[5] = {0, 0, 0, 0, 0};  // the engine step's parts (wall clock)
  int steps = 0;
};
// Summed over every repetition: each run adds its time and its steps alike, so per-step figures
// stay right however many repetitions there are.
Totals gPyramid;

void BM_PyramidAndChains(benchmark::State& state) {
  bb::log::setConsole(false);
  Scene scene = pyramidAndChains();
  Totals run;
  for (auto _ : state) {
    // Four runs of the same scene, each from a fresh world, stepped in turn.
    BareWorld b(scene);
    EngineWorld e(scene);
    EngineWorld l(scene, true);
    EngineWorld f(scene);
    double tb = 0, te = 0, tl = 0, tf = 0;
    for (int i = 0; i < kSteps; ++i) {
      // Each step in a rotating order, so that none always runs with the caches another left.
      for (int k = 0; k < 4; ++k) {
        switch ((i + k) % 4) {
          case 0:
            tb += timed([&] { b.step(); });
            break;
          case 1: {
            te += timed([&] { e.step(); });
            const bb::PhysicsStepStats& st = e.world.lastStepStats();
            run.phases[0] += st.syncSeconds;
            run.phases[1] += st.solveSeconds;
            run.phases[2] += st.writeSeconds;
            run.phases[3] += st.snapshotSeconds;
            run.phases[4] += st.deliverSeconds;
            break;
          }
          case 2:
            tl += timed([&] { l.step(); });
            break;
          default:
            tf += timed([&] { f.frame(); });
            break;
        }
      }
    }
    run.bare += tb;
    run.engineStep += te;
    run.engineListened += tl;
    run.engineFrame += tf;
    // The same world, stepped alike: the bodies should end where the bare world's do.
    float worst = 0;
    for (b2Body *x = b.world->GetBodyList(), *y = e.world.b2().GetBodyList(); x && y;
         x = x->GetNext(), y = y->GetNext())
      worst = std::max(worst, (x->GetPosition() - y->GetPosition()).Length());
    state.counters["max_divergence_m"] = worst;
    run.steps += kSteps;
    state.SetIterationTime(tb + te + tl + tf);
    benchmark::DoNotOptimize(b.world->GetBodyCount());
  }
  gPyramid.bare += run.bare;
  gPyramid.engineStep += run.engineStep;
  gPyramid.engineListened += run.engineListened;
  gPyramid.engineFrame += run.engineFrame;
  for (int k = 0; k < 5; ++k) gPyramid.phases[k] += run.phases[k];
  gPyramid.steps += run.steps;
  const double steps = run.steps;
  state.counters["bare_us_per_step"] = run.bare / steps * 1e6;
  state.counters["engine_us_per_step"] = run.engineStep / steps * 1e6;
  state.counters["listened_us_per_step"] = run.engineListened / steps * 1e6;
  state.counters["listened_ratio"] = run.engineListened / run.bare;
  state.counters["frame_us_per_step"] = run.engineFrame / steps * 1e6;
  state.counters["step_ratio"] = run.engineStep / run.bare;
  state.counters["frame_ratio"] = run.engineFrame / run.bare;
}
BENCHMARK(BM_PyramidAndChains)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

struct BeginTotals {
  double deliver = 0, snapshot = 0, bareStep = 0, engineStep = 0;
  int begins = 0, runs = 0;
} gBegins;

// 1,000 boxes resting a hair above a floor all land in the same step.
void BM_ThousandContactBegins(benchmark::State& state) {
  bb::log::setConsole(false);
  constexpr int kBoxes = 1000;
  double deliver = 0, snapshot = 0, bareStep = 0, engineStep = 0;
  int begins = 0, runs = 0;
  for (auto _ : state) {
    Scene s;
    for (int i = 0; i < kBoxes; ++i)
      s.boxes.push_back({-37 + 1.5f * static_cast<float>(i % 50), 0.504f + 2.0f * static_cast<float>(i / 50)});
    // Rows of 50 on the ground and on shelves above it, so that every box lands at once.
    BareWorld b(Scene{});
    EngineWorld e(Scene{});
    b2PolygonShape shelf = boxShape(40, 0.25f);
    b2PolygonShape cube = boxShape(0.5f, 0.5f);
    std::vector<BeginCounter*> counters;
    counters.push_back(&e.engine->find("ground")->addComponent<BeginCounter>());
    for (int row = 1; row < kBoxes / 50; ++row) {
      float top = 2.0f * static_cast<float>(row);
      b2BodyDef sd;
      sd.position.Set(0, top - 0.25f);
      b2FixtureDef sf;
      sf.shape = &shelf;
      sf.friction = 0.4f;
      b.world->CreateBody(&sd)->CreateFixture(&sf);
      bb::SceneObject& sh = e.engine->createObject("shelf");
      sh.transform().setPosition(glm::vec2(0, top - 0.25f));
      sh.addComponent<bb::BoxCollider2D>().size = {80, 0.5f};
      sh.getComponent<bb::BoxCollider2D>()->rebuild();
      counters.push_back(&sh.addComponent<BeginCounter>());
    }
    for (b2Vec2 p : s.boxes) {
      b2BodyDef bd;
      bd.type = b2_dynamicBody;
      bd.position = p;
      bd.angularDamping = 0.05f;
      b2FixtureDef fd;
      fd.shape = &cube;
      fd.density = 1;
      fd.friction = 0.4f;
      b.world->CreateBody(&bd)->CreateFixture(&fd);
      bb::SceneObject& o = e.engine->createObject("box");
      o.transform().setPosition(glm::vec2(p.x, p.y));
      auto& rb = o.addComponent<bb::Rigidbody2D>();
      rb.useAutoMass = true;
      rb.applyFields();
      o.addComponent<bb::BoxCollider2D>();
      counters.push_back(&o.addComponent<BeginCounter>());
    }
    // The boxes are 4 mm up: within Box2D's contact skin, so every contact begins in the first step.
    bareStep += timed([&] { b.step(); });
    engineStep += timed([&] { e.step(); });
    const bb::PhysicsStepStats& st = e.world.lastStepStats();
    deliver += st.deliverSeconds;
    snapshot += st.snapshotSeconds;
    begins += st.collisionEnters;
    ++runs;
    int heard = 0;
    for (auto* c : counters) heard += c->begins;
    benchmark::DoNotOptimize(heard);
    state.SetIterationTime(st.deliverSeconds + st.snapshotSeconds);
  }
  gBegins.deliver += deliver;
  gBegins.snapshot += snapshot;
  gBegins.bareStep += bareStep;
  gBegins.engineStep += engineStep;
  gBegins.begins += begins;
  gBegins.runs += runs;
  state.counters["begins_per_step"] = static_cast<double>(begins) / runs;
  state.counters["deliver_us"] = deliver / runs * 1e6;
  state.counters["snapshot_us"] = snapshot / runs * 1e6;
  state.counters["bare_step_us"] = bareStep / runs * 1e6;
  state.counters["engine_step_us"] = engineStep / runs * 1e6;
}
BENCHMARK(BM_ThousandContactBegins)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (gPyramid.steps > 0) {
    const double steps = gPyramid.steps, bare = gPyramid.bare / steps * 1e6;
    auto line = [&](const char* what, double total, double goal) {
      const double us = total / steps * 1e6, ratio = total / gPyramid.bare;
      if (goal > 0)
        std::printf("  %-46s %8.1f us   ratio %.3f (goal <= %.2f) %s\n", what, us, ratio, goal, verdict(ratio <= goal));
      else
        std::printf("  %-46s %8.1f us   ratio %.3f (no goal: for reference)\n", what, us, ratio);
    };
    std::printf("\npyramid of 820 boxes + 20 chains of 10 hinged links, %d steps in all:\n", gPyramid.steps);
    std::printf("  %-46s %8.1f us\n", "bare Box2D step", bare);
    line("engine physics step", gPyramid.engineStep, kStepGoal);
    std::printf("    of which: sync %.1f, Box2D step %.1f, write-back %.1f, snapshot %.1f, delivery %.1f us\n",
                gPyramid.phases[0] / steps * 1e6, gPyramid.phases[1] / steps * 1e6, gPyramid.phases[2] / steps * 1e6,
                gPyramid.phases[3] / steps * 1e6, gPyramid.phases[4] / steps * 1e6);
    line("engine step, every body hearing its contacts", gPyramid.engineListened, kListenedGoal);
    line("engine whole frame (every component's hooks)", gPyramid.engineFrame, 0);
  }
  if (gBegins.runs > 0) {
    const double runs = gBegins.runs, begins = gBegins.begins / runs;
    const double per1000 = (gBegins.deliver + gBegins.snapshot) / runs * 1e6 * 1000.0 / begins;
    const double ratio = gBegins.engineStep / gBegins.bareStep;
    std::printf("\n%.0f contact begins in one step, both sides told:\n", begins);
    std::printf("  snapshot %.1f us + delivery %.1f us = %.1f us per 1,000 begins\n", gBegins.snapshot / runs * 1e6,
                gBegins.deliver / runs * 1e6, per1000);
    std::printf("  that step: bare %.1f us, engine %.1f us: ratio %.3f (goal <= %.2f) %s\n",
                gBegins.bareStep / runs * 1e6, gBegins.engineStep / runs * 1e6, ratio, kListenedGoal,
                verdict(ratio <= kListenedGoal));
  }
  return 0;
}
