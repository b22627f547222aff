// The game's real props in the engine's physics against bare Box2D, and hundreds of them
// breaking at once.
//
// Pile: N props (crate, brick, ball, plank, barrel, vase, from their templates, with every
// component they carry) dropped into a walled floor. The bare world is copied from the engine's
// own Box2D world right after spawning (same bodies, shapes, masses and poses, in the same
// order), so both piles fall the same way. Measured while the pile falls and lands (awake), then
// with every body put to sleep (asleep). Breaking is switched off here (thresholds out of reach):
// the props still hear their contacts, which is the cost in question; breaking has its own case.
//
// Breaking: 300 crates resting on shelves, drawn headless at 1280 x 720; in one frame every
// crate shatters, as under a big blast. The heaviest frame from the blast until the pieces have
// landed (the peak) is compared with the quiet frame before; the goal is a peak <= 3x quiet.
//
// Figures are CPU time of this thread, measured in one run, side by side; never asserted.
//   props_bench                              all of it
//   props_bench --benchmark_filter=Pile      the piles only
#include "engine/assets/template_library.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/camera.h"
#include "engine/render/offscreen_target.h"
#include "engine/render/renderer.h"
#include "engine/slicer/sprite_slicer.h"
#include "game/app/sandbox_scene.h"
#include "game/body/game_stats.h"
#include "game/body/material_base.h"
#include "game/body/object_body_base.h"

#include "bench/bench_support.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace bb;

using bench::timed;
using bench::verdict;

constexpr float kStep = 0.02f;
constexpr int kAwakeSteps = 150;  // three seconds: the fall and the landing
constexpr int kAsleepSteps = 100;
constexpr double kPileGoal = 1.2;

const char* const kProps[] = {"wood_crate", "brick", "ball", "wood_plank", "metal_barrel", "vase"};

std::string itemPath(const char* name) { return std::string("templates/items/") + name + ".json"; }

void makeEngine(Engine& e) {
  log::setConsole(false);
  e.system<TemplateLibrary>();
  game::registerGameClasses();
}

SceneObject& staticBox(Engine& e, glm::vec2 at, glm::vec2 size) {
  SceneObject& o = e.createObject("Wall");
  o.transform().setPosition(at);
  o.addComponent<BoxCollider2D>().size = size;
  return o;
}

// ---------------------------------------------------------------- piles

struct PropPile {
  Engine engine{7};
  PhysicsWorld& world = engine.system<PhysicsWorld>();
  std::vector<Rigidbody2D*> bodies;

  explicit PropPile(int n) {
    makeEngine(engine);
    constexpr int kColumns = 40;
    constexpr float kCell = 2.25f, kRow = 1.1f;
    const float width = kColumns * kCell;
    staticBox(engine, {0, -0.5f}, {width + 2, 1});
    const float height = static_cast<float>(n / kColumns + 2) * kRow + 2;
    staticBox(engine, {-width / 2 - 1, height / 2}, {1, height});
    staticBox(engine, {width / 2 + 1, height / 2}, {1, height});
    for (int i = 0; i < n; ++i) {
      const int col = i % kColumns, row = i / kColumns;
      // Every other row shifted by a quarter cell, so the props land on edges and tumble.
      const glm::vec2 at(-width / 2 + kCell * (static_cast<float>(col) + 0.5f + 0.25f * static_cast<float>(row % 2)),
                         0.8f + kRow * static_cast<float>(row));
      SceneObject* o = engine.instantiate(TemplateRef{itemPath(kProps[i % std::size(kProps)])}, at, 0);
      if (!o) continue;
      for (auto* b : o->getComponents<game::ObjectBodyBase>()) b->breakImpulse = std::numeric_limits<float>::infinity();
      for (auto* m : o->getComponents<game::MaterialBase>()) m->impulseDamage = INT_MAX;
      bodies.push_back(o->getComponent<Rigidbody2D>());
    }
    world.fixedStep(0);  // fields and mass applied before the copy (no time passes)
  }
};

// A world of the same Box2D bodies and nothing else.
struct BareCopy {
  std::unique_ptr<b2World> world;
  explicit BareCopy(b2World& from) : world(std::make_unique<b2World>(from.GetGravity())) {
    std::vector<b2Body*> source;
    for (b2Body* b = from.GetBodyList(); b; b = b->GetNext()) source.push_back(b);
    std::reverse(source.begin(), source.end());  // Box2D lists the newest first
    for (b2Body* b : source) {
      b2BodyDef d;
      d.type = b->GetType();
      d.position = b->GetPosition();
      d.angle = b->GetAngle();
      d.linearVelocity = b->GetLinearVelocity();
      d.angularVelocity = b->GetAngularVelocity();
      d.linearDamping = b->GetLinearDamping();
      d.angularDamping = b->GetAngularDamping();
      d.allowSleep = b->IsSleepingAllowed();
      d.awake = b->IsAwake();
      d.fixedRotation = b->IsFixedRotation();
      d.bullet = b->IsBullet();
      d.enabled = b->IsEnabled();
      d.gravityScale = b->GetGravityScale();
      b2Body* copy = world->CreateBody(&d);
      std::vector<b2Fixture*> fixtures;
      for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) fixtures.push_back(f);
      std::reverse(fixtures.begin(), fixtures.end());
      for (b2Fixture* f : fixtures) {
        b2FixtureDef fd;
        fd.shape = f->GetShape();
        fd.friction = f->GetFriction();
        fd.restitution = f->GetRestitution();
        fd.restitutionThreshold = f->GetRestitutionThreshold();
        fd.density = f->GetDensity();
        fd.isSensor = f->IsSensor();
        fd.filter = f->GetFilterData();
        copy->CreateFixture(&fd);
      }
      if (d.type == b2_dynamicBody) {
        b2MassData m;
        b->GetMassData(&m);
        copy->SetMassData(&m);
      }
    }
  }
  void step() { world->Step(kStep, 8, 3); }
};

struct PileResult {
  int n = 0;
  double bareAwake = 0, engineAwake = 0, bareAsleep = 0, engineAsleep = 0;
  int awakeSteps = 0, asleepSteps = 0;
  int listenedEnters = 0, listenedStays = 0;
  // The engine step's parts (wall clock): sync, Box2D step, write-back, contacts.
  double awakePhases[4] = {0, 0, 0, 0}, asleepPhases[4] = {0, 0, 0, 0};
  float divergence = 0;
};
std::map<int, PileResult> gPiles;

void BM_PropsPile(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  PileResult res;
  res.n = n;
  for (auto _ : state) {
    PropPile pile(n);
    BareCopy bare(pile.world.b2());
    double be = 0, ee = 0, bs = 0, es = 0;
    auto stepBoth = [&](int steps, double& bareTotal, double& engineTotal, double* phases) {
      for (int i = 0; i < steps; ++i) {
        // Alternating which goes first, so neither always runs in the caches the other left.
        if (i % 2) bareTotal += timed([&] { bare.step(); });
        engineTotal += timed([&] { pile.world.fixedStep(kStep); });
        if (i % 2 == 0) bareTotal += timed([&] { bare.step(); });
        const PhysicsStepStats& st = pile.world.lastStepStats();
        res.listenedEnters += st.collisionEnters;
        res.listenedStays += st.collisionStays;
        phases[0] += st.syncSeconds;
        phases[1] += st.solveSeconds;
        phases[2] += st.writeSeconds;
        phases[3] += st.snapshotSeconds + st.deliverSeconds;
      }
    };
    stepBoth(kAwakeSteps, be, ee, res.awakePhases);
    float worst = 0;
    for (b2Body *x = bare.world->GetBodyList(), *y = pile.world.b2().GetBodyList(); x && y;
         x = x->GetNext(), y = y->GetNext())
      worst = std::max(worst, (x->GetPosition() - y->GetPosition()).Length());
    res.divergence = std::max(res.divergence, worst);
    for (Rigidbody2D* rb : pile.bodies) rb->sleep();
    for (b2Body* b = bare.world->GetBodyList(); b; b = b->GetNext()) b->SetAwake(false);
    stepBoth(kAsleepSteps, bs, es, res.asleepPhases);
    res.bareAwake += be;
    res.engineAwake += ee;
    res.bareAsleep += bs;
    res.engineAsleep += es;
    res.awakeSteps += kAwakeSteps;
    res.asleepSteps += kAsleepSteps;
    state.SetIterationTime(be + ee + bs + es);
  }
  gPiles[n] = res;  // the repetitions of one size add up: every figure below is per step
  state.counters["awake_ratio"] = res.engineAwake / res.bareAwake;
  state.counters["asleep_ratio"] = res.engineAsleep / res.bareAsleep;
  state.counters["max_divergence_m"] = res.divergence;
}
BENCHMARK(BM_PropsPile)->Arg(250)->Arg(1000)->Arg(4000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// ---------------------------------------------------------------- breaking

constexpr int kCrates = 300;
constexpr int kQuietFrames = 30;
constexpr int kMaxBreakFrames = 240;
// The pieces of the last cuts still fly, land and pile up after the queue is empty: the frames
// are watched this long after it (the heaviest frame so far has always come within a second).
constexpr int kSettleFrames = 90;

// Shatters every listed object in one frame's update, as a blast over all of them would.
class Shatterer : public Component {
  BB_COMPONENT(Shatterer)
 public:
  std::vector<Ref<game::ObjectBodyBase>> targets;
  bool armed = false;
  void update() override {
    if (!armed) return;
    armed = false;
    for (auto& t : targets)
      if (t) t->sliceObject(t->breakImpulse);
  }
};

struct BreakResult {
  double quiet = 0, peak = 0, after = 0, peakSlicing = 0, peakSolve = 0, peakEngineStep = 0, slicing = 0, stepless = 0;
  int runs = 0, framesToFinish = 0, peakFrame = 0, peakBodies = 0, peakContacts = 0, bodies = 0, peakCuts = 0;
  int brokenLeft = 0, breaks = 0, pieces = 0, pieceColliders = 0, steplessFrames = 0, awake = 0;
} gBreak;

void BM_CratesBreakingInOneFrame(benchmark::State& state) {
  for (auto _ : state) {
    Engine e(11);
    makeEngine(e);
    OffscreenTarget target;
    target.open(1280, 720);
    target.attachTo(e.system<Renderer>());
    auto& cam = e.createObject("Camera");
    cam.transform().setPosition(glm::vec2(0, 9));
    cam.addComponent<Camera>().orthographicSize = 10;
    staticBox(e, {0, -0.5f}, {80, 1});
    auto& trigger = e.createObject("Trigger").addComponent<Shatterer>();
    for (int i = 0; i < kCrates; ++i) {
      // 30 columns, 10 shelves: the crates rest apart, each on a shelf of its own row.
      const int col = i % 30, row = i / 30;
      const glm::vec2 at(-17.4f + 1.2f * static_cast<float>(col), 0.5f + 1.8f * static_cast<float>(row));
      if (col == 0 && row > 0) staticBox(e, {0, at.y - 0.55f}, {38, 0.1f});
      SceneObject* o = e.instantiate(TemplateRef{itemPath("wood_crate")}, at, 0);
      if (o) trigger.targets.emplace_back(o->getComponent<game::ObjectBodyBase>());
    }
    for (int f = 0; f < 60; ++f) e.runFrame(1 / 60.0f);  // settled and drawn once
    double quiet = 0;
    for (int f = 0; f < kQuietFrames; ++f) quiet += timed([&] { e.runFrame(1 / 60.0f); });
    quiet /= kQuietFrames;
    const int64_t breaksBefore = game::GameStats::of(e).counters().objectsDestroyed;
    trigger.armed = true;
    SpriteSlicer& slicer = SpriteSlicer::of(e);
    double peak = 0, peakSlicing = 0, peakSolve = 0, peakEngineStep = 0, slicing = 0, stepless = 0;
    int frames = 0, peakCuts = 0, peakFrame = 0, peakBodies = 0, peakContacts = 0, cutsDone = -1, steplessFrames = 0;
    PhysicsWorld& world = e.system<PhysicsWorld>();
    // Every frame from the blast until the pieces of the last cut have had time to land: the
    // heaviest is not always one that cuts.
    while (frames < kMaxBreakFrames && (cutsDone < 0 || frames < cutsDone + kSettleFrames)) {
      const uint64_t stepsBefore = world.stepCount();
      const double t = timed([&] { e.runFrame(1 / 60.0f); });
      ++frames;
      const bool stepped = world.stepCount() > stepsBefore;
      slicing = std::max(slicing, slicer.lastFrameCutSeconds());
      if (cutsDone >= 0 && !stepped) {
        stepless += t;  // drawing and updating every piece, without a physics step
        ++steplessFrames;
      }
      if (t > peak) {
        peak = t;
        peakFrame = frames;
        peakCuts = slicer.lastFrameCuts();
        peakSlicing = slicer.lastFrameCutSeconds();
        const PhysicsStepStats& st = world.lastStepStats();
        peakSolve = stepped ? st.solveSeconds : 0;
        // The engine's own work around Box2D's step: syncing bodies, writing poses back, contacts.
        peakEngineStep = stepped ? st.syncSeconds + st.writeSeconds + st.snapshotSeconds + st.deliverSeconds : 0;
        peakBodies = static_cast<int>(world.bodyCount());
        peakContacts = world.b2().GetContactCount();
      }
      if (cutsDone < 0 && slicer.pendingCuts() == 0) cutsDone = frames;
    }
    double after = 0;
    for (int f = 0; f < kQuietFrames; ++f) after += timed([&] { e.runFrame(1 / 60.0f); });
    after /= kQuietFrames;
    int left = 0;
    for (auto& t : trigger.targets) left += t ? 1 : 0;
    // What the crates became: pieces (a cascade would break pieces again, counted as breaks) and
    // their colliders (a piece of several convex parts has several).
    int pieces = 0, colliders = 0;
    for (auto* body : e.findObjectsOfType<game::WoodBody>()) {
      ++pieces;
      colliders += static_cast<int>(body->object().getComponents<PolygonCollider2D>().size());
    }
    gBreak.quiet += quiet;
    gBreak.peak += peak;
    gBreak.peakSlicing += peakSlicing;
    gBreak.peakSolve += peakSolve;
    gBreak.peakEngineStep += peakEngineStep;
    gBreak.slicing += slicing;
    gBreak.after += after;
    gBreak.stepless += steplessFrames > 0 ? stepless / steplessFrames : 0;
    gBreak.framesToFinish += cutsDone < 0 ? frames : cutsDone;
    gBreak.peakFrame += peakFrame;
    gBreak.peakBodies += peakBodies;
    gBreak.peakContacts += peakContacts;
    gBreak.peakCuts = std::max(gBreak.peakCuts, peakCuts);
    gBreak.brokenLeft += left;
    gBreak.breaks += static_cast<int>(game::GameStats::of(e).counters().objectsDestroyed - breaksBefore);
    gBreak.pieces += pieces;
    gBreak.pieceColliders += colliders;
    gBreak.bodies += static_cast<int>(world.bodyCount());
    for (b2Body* b = world.b2().GetBodyList(); b; b = b->GetNext())
      gBreak.awake += b->GetType() == b2_dynamicBody && b->IsAwake();
    ++gBreak.runs;
    state.SetIterationTime(peak);
    state.counters["peak_ratio"] = peak / quiet;
  }
}
BENCHMARK(BM_CratesBreakingInOneFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!gPiles.empty()) {
    std::printf("\nprops pile (crate, brick, ball, plank, barrel, vase from their templates) against bare Box2D\n");
    std::printf(
        "goals: the engine's physics step <= %.1fx the bare step, awake and asleep; and a sleeping body\n"
        "costing the engine no more than it costs Box2D (the extra per sleeping body <= Box2D's own)\n",
        kPileGoal);
    std::printf("%6s | %9s %9s %6s %-7s | %9s %9s %6s %-7s | %s\n", "N", "bare us", "engine us", "ratio", "awake",
                "bare us", "engine us", "ratio", "asleep", "extra ns per sleeping body");
    for (auto& [n, r] : gPiles) {
      const double ba = r.bareAwake / r.awakeSteps * 1e6, ea = r.engineAwake / r.awakeSteps * 1e6;
      const double bs = r.bareAsleep / r.asleepSteps * 1e6, es = r.engineAsleep / r.asleepSteps * 1e6;
      const double extra = (es - bs) * 1e3 / n, own = bs * 1e3 / n;
      std::printf("%6d | %9.1f %9.1f %6.2f %-7s | %9.1f %9.1f %6.2f %-7s | %.0f (Box2D's own: %.0f) %s\n", n, ba, ea,
                  ea / ba, verdict(ea / ba <= kPileGoal), bs, es, es / bs, verdict(es / bs <= kPileGoal), extra, own,
                  verdict(extra <= own));
    }
    std::printf("engine step's parts, us per step (sync, Box2D step, write-back, contacts):\n");
    for (auto& [n, r] : gPiles) {
      auto per = [](const double* p, int steps, int k) { return p[k] / steps * 1e6; };
      std::printf("%6d | awake %.1f, %.1f, %.1f, %.1f | asleep %.1f, %.1f, %.1f, %.1f\n", n,
                  per(r.awakePhases, r.awakeSteps, 0), per(r.awakePhases, r.awakeSteps, 1),
                  per(r.awakePhases, r.awakeSteps, 2), per(r.awakePhases, r.awakeSteps, 3),
                  per(r.asleepPhases, r.asleepSteps, 0), per(r.asleepPhases, r.asleepSteps, 1),
                  per(r.asleepPhases, r.asleepSteps, 2), per(r.asleepPhases, r.asleepSteps, 3));
    }
    std::printf("(heard: %d enters, %d stays in the largest pile; largest divergence from the bare pile %.3f m)\n",
                gPiles.rbegin()->second.listenedEnters, gPiles.rbegin()->second.listenedStays,
                static_cast<double>(gPiles.rbegin()->second.divergence));
  }
  if (gBreak.runs > 0) {
    const double runs = gBreak.runs;
    const double q = gBreak.quiet / runs * 1e3, p = gBreak.peak / runs * 1e3;
    std::printf("\n%d crates shattering in one frame, drawn at 1280 x 720 (mean of %d runs):\n", kCrates, gBreak.runs);
    // The frame goal for a mass break is the whole game's frame (map, HUD and item panel drawn):
    // frame_bench judges it. This quiet frame draws only the crates, so its ratio is no measure of it.
    std::printf(
        "  quiet frame (%d crates resting, nothing else drawn) %.2f ms, peak frame %.2f ms: ratio %.2f\n"
        "  (the frame goal for a break is judged on the whole game's frame by frame_bench)\n",
        kCrates, q, p, p / q);
    std::printf(
        "  the peak frame: frame %.1f after the blast (the last cut in frame %.1f), %d cuts taking %.2f ms,\n"
        "    %.0f bodies, %.0f contacts, Box2D's step %.2f ms, the engine's work around it %.2f ms\n",
        gBreak.peakFrame / runs, gBreak.framesToFinish / runs, gBreak.peakCuts, gBreak.peakSlicing / runs * 1e3,
        gBreak.peakBodies / runs, gBreak.peakContacts / runs, gBreak.peakSolve / runs * 1e3,
        gBreak.peakEngineStep / runs * 1e3);
    std::printf("  breaks %.1f for %d crates (more would be pieces breaking again), %d crates left whole\n",
                gBreak.breaks / runs, kCrates, gBreak.brokenLeft);
    std::printf("  pieces %.1f a crate, %.2f colliders a piece\n", gBreak.pieces / runs / kCrates,
                gBreak.pieces > 0 ? static_cast<double>(gBreak.pieceColliders) / gBreak.pieces : 0.0);
    std::printf("  the most slicing in one frame: %.2f ms\n", gBreak.slicing / runs * 1e3);
    std::printf("  once the pieces are out: a frame without a physics step (drawing and updating them) %.2f ms\n",
                gBreak.stepless / runs * 1e3);
    std::printf("  frame after the watch (%.0f bodies, %.0f awake): %.2f ms\n", gBreak.bodies / runs,
                gBreak.awake / runs, gBreak.after / runs * 1e3);
  }
  return 0;
}
