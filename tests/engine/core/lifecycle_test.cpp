/*
 * Pins down when the engine calls component hooks, by letting Probe components write each call to
 * a trace that tests compare as a whole list. The fixture owns both the trace and the engine, and
 * a global pointer connects the probes to it while a test runs. Adding components and switching
 * them on or off takes effect at once, whereas start, updates and removal happen inside runFrame,
 * so most tests alternate changes with frames. Further tests cover handles, lookups, failing
 * hooks, phase timings and the arithmetic of parented transforms.
 */
#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <chrono>

#include <string>
#include <vector>

namespace bb {
namespace {

// Points at the running fixture's trace, and is null outside a fixture test, when trace drops its
// input.
std::vector<std::string>* gTrace = nullptr;

void trace(const std::string& s) {
  if (gTrace) gTrace->push_back(s);
}

// Writes one "tag.moment" entry per hook, so tests can tell several probes apart in a single list.
class Probe : public Component {
  BB_COMPONENT(Probe)
 public:
  Probe() = default;
  explicit Probe(std::string t) : tag(std::move(t)) {}
  std::string tag = "p";
  void onCreate() override { trace(tag + ".create"); }
  void onEnable() override { trace(tag + ".enable"); }
  void onStart() override { trace(tag + ".start"); }
  void fixedUpdate() override { trace(tag + ".fixed"); }
  void update() override { trace(tag + ".update"); }
  void lateUpdate() override { trace(tag + ".late"); }
  void onDisable() override { trace(tag + ".disable"); }
  void onDestroy() override { trace(tag + ".destroy"); }
};

class First : public Probe {
  BB_COMPONENT(First)
 public:
  // Lower values run earlier: -100 puts this class ahead of a plain Probe even when it was added
  // later.
  static constexpr int kPriority = -100;
};

struct Fixture : ::testing::Test {
  // Declared before the engine so that it is destroyed after it. The destructor body also clears
  // gTrace before either member goes, so hooks run during engine teardown are not recorded.
  std::vector<std::string> t;
  Engine engine;
  Fixture() { gTrace = &t; }
  ~Fixture() override { gTrace = nullptr; }
  Probe& probe(SceneObject& o, std::string tag) { return o.addComponent<Probe>(std::move(tag)); }
};

// Steps are 0.02 s long and leftover time carries over: the 0.01 s frame runs no step, and the
// 0.03 s frame then has 0.04 s to spend and runs two. Starting comes before the first fixed step,
// and the per-frame updates run once however many steps there were.
TEST_F(Fixture, MomentsRunInFrameOrder) {
  auto& o = engine.createObject("a");
  auto& p = o.addComponent<Probe>();
  EXPECT_EQ(t, (std::vector<std::string>{"p.create", "p.enable"}));
  t.clear();
  engine.runFrame(0.02f);  // exactly one physics step
  EXPECT_EQ(t, (std::vector<std::string>{"p.start", "p.fixed", "p.update", "p.late"}));
  t.clear();
  engine.runFrame(0.01f);  // no step this frame
  EXPECT_EQ(t, (std::vector<std::string>{"p.update", "p.late"}));
  t.clear();
  engine.runFrame(0.03f);  // 0.04 accumulated: two steps
  EXPECT_EQ(t, (std::vector<std::string>{"p.fixed", "p.fixed", "p.update", "p.late"}));
  t.clear();
  engine.destroy(o);
  EXPECT_TRUE(Ref<Probe>(&p));  // still there until the safe point
  engine.runFrame(0.0f);
  EXPECT_EQ(t, (std::vector<std::string>{"p.update", "p.late", "p.disable", "p.destroy"}));
}

TEST_F(Fixture, PriorityRunsBeforeCreationOrder) {
  auto& o = engine.createObject("a");
  probe(o, "x");
  o.addComponent<First>();
  probe(o, "y");
  engine.runFrame(0.0f);
  // Drops the first frame's entries, which include the one-time create, enable and start calls.
  t.clear();
  engine.runFrame(0.0f);
  // Each moment is a pass over all components: the last update comes before the first late update,
  // and priority orders each pass on its own.
  EXPECT_EQ(t, (std::vector<std::string>{"p.update", "x.update", "y.update", "p.late", "x.late", "y.late"}));
}

// Hooks follow the effective state, not the flag. Switching the child off under an inactive root,
// or the root on while the child is off, changes nothing for the probe, so the four calls that
// alter flags produce just one disable and one enable.
TEST_F(Fixture, ActiveInHierarchyFollowsParents) {
  auto& root = engine.createObject("root");
  auto& child = engine.createObject("child", &root);
  auto& cp = probe(child, "c");
  root.setActive(false);
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());
  EXPECT_FALSE(cp.isActiveAndEnabled());
  child.setActive(false);
  root.setActive(true);
  EXPECT_FALSE(child.activeInHierarchy());
  child.setActive(true);
  EXPECT_TRUE(child.activeInHierarchy());
  EXPECT_EQ(t, (std::vector<std::string>{"c.create", "c.enable", "c.disable", "c.enable"}));
}

TEST_F(Fixture, CreatedInactiveWakesOnFirstActivation) {
  auto& o = engine.createObject("a");
  o.setActive(false);
  probe(o, "p");
  // Long enough for a fixed step, yet nothing is recorded: even onCreate waits for the first
  // activation. The later frame has length 0, which is why no fixed entry appears there.
  engine.runFrame(0.02f);
  EXPECT_TRUE(t.empty());
  o.setActive(true);
  engine.runFrame(0.0f);
  EXPECT_EQ(t, (std::vector<std::string>{"p.create", "p.enable", "p.start", "p.update", "p.late"}));
}

// Adding the component enables it at once, so switching it off gives a disable before any frame
// has run. Starting is still owed and happens in the first frame that finds it enabled.
TEST_F(Fixture, DisabledComponentStartsOnlyWhenEnabled) {
  auto& o = engine.createObject("a");
  auto& p = probe(o, "p");
  p.setEnabled(false);
  engine.runFrame(0.0f);
  EXPECT_EQ(t, (std::vector<std::string>{"p.create", "p.enable", "p.disable"}));
  t.clear();
  p.setEnabled(true);
  engine.runFrame(0.0f);
  EXPECT_EQ(t, (std::vector<std::string>{"p.enable", "p.start", "p.update", "p.late"}));
}

TEST_F(Fixture, HandlesReadEmptyAfterDestruction) {
  auto& parent = engine.createObject("parent");
  auto& child = engine.createObject("child", &parent);
  Ref<SceneObject> rp(&parent), rc(&child);
  Ref<Probe> comp(&probe(child, "c"));
  // Marks the whole subtree at once, but memory is kept until the next frame. After that frame the
  // parent and child references dangle, and only the Ref handles may be asked.
  engine.destroy(parent);
  EXPECT_TRUE(rp && rc && comp);
  EXPECT_TRUE(parent.isDestroying() && child.isDestroying());
  engine.runFrame(0.0f);
  EXPECT_FALSE(rp);
  EXPECT_FALSE(rc);
  EXPECT_FALSE(comp);
  EXPECT_EQ(engine.objectCount(), 0u);
}

TEST_F(Fixture, DestroyingOneComponentKeepsTheObject) {
  auto& o = engine.createObject("a");
  auto& a = probe(o, "a");
  probe(o, "b");
  engine.runFrame(0.0f);
  t.clear();
  engine.destroy(a);
  EXPECT_EQ(o.getComponent<Probe>()->tag, "b");  // a removed component is no longer found
  engine.runFrame(0.0f);
  // Removal waits for the safe point: the frame still runs it, lookups no longer find it.
  EXPECT_EQ(t, (std::vector<std::string>{"a.update", "b.update", "a.late", "b.late", "a.disable", "a.destroy"}));
  EXPECT_EQ(o.components().size(), 1u);
}

TEST_F(Fixture, DelayedDestroyWaitsScaledTime) {
  auto& o = engine.createObject("a");
  Ref<SceneObject> r(&o);
  engine.destroy(o, 0.5f);
  // 24 frames of 0.02 s make 0.48 s, short of the 0.5 s delay. The two frames that follow reach
  // 0.52 s, so rounding in the summed time cannot leave the test just under the mark.
  for (int i = 0; i < 24; ++i) engine.runFrame(0.02f);
  EXPECT_TRUE(r);
  engine.runFrame(0.02f);
  engine.runFrame(0.02f);
  EXPECT_FALSE(r);
}

class SpawnsInUpdate : public Component {
  BB_COMPONENT(SpawnsInUpdate)
 public:
  int updates = 0;
  void update() override {
    // Spawns on the first update only; otherwise each frame would add another object and the
    // second trace would grow.
    if (updates++ == 0) {
      auto& child = engine().createObject("spawned");
      child.addComponent<Probe>("s");
    }
  }
};

TEST_F(Fixture, ObjectsCreatedDuringUpdateStartNextFrame) {
  engine.createObject("spawner").addComponent<SpawnsInUpdate>();
  engine.runFrame(0.0f);
  // The child misses the update pass it was created in, but is started and gets its late update in
  // the same frame. Its first update comes one frame later.
  EXPECT_EQ(t, (std::vector<std::string>{"s.create", "s.enable", "s.start", "s.late"}));
  t.clear();
  engine.runFrame(0.0f);
  EXPECT_EQ(t, (std::vector<std::string>{"s.update", "s.late"}));
}

// Searches in either direction include the object itself: leaf finds its own probe before looking
// up, and root counts itself among the two. Inactive objects are skipped unless true is passed. A
// path given to find begins with the root's name, while pathFrom leaves out the object it starts
// from.
TEST_F(Fixture, LookupsSearchSelfAncestorsAndDescendants) {
  auto& root = engine.createObject("root");
  auto& mid = engine.createObject("mid", &root);
  auto& leaf = engine.createObject("leaf", &mid);
  auto& rp = probe(root, "root");
  auto& lp = probe(leaf, "leaf");
  EXPECT_EQ(leaf.getComponentInParent<Probe>(), &lp);
  EXPECT_EQ(mid.getComponentInParent<Probe>(), &rp);
  EXPECT_EQ(mid.getComponentInChildren<Probe>(), &lp);
  EXPECT_EQ(root.getComponentsInChildren<Probe>().size(), 2u);
  leaf.setActive(false);
  EXPECT_EQ(mid.getComponentInChildren<Probe>(), nullptr);
  EXPECT_EQ(mid.getComponentInChildren<Probe>(true), &lp);
  EXPECT_EQ(engine.findObjectsOfType<Probe>().size(), 1u);
  EXPECT_EQ(engine.find("root/mid/leaf"), &leaf);
  EXPECT_EQ(leaf.pathFrom(root), "mid/leaf");
}

class Throws : public Component {
  BB_COMPONENT(Throws)
 public:
  void update() override { throw std::runtime_error("boom"); }
};

TEST_F(Fixture, AFailingComponentIsReportedAndTheFrameGoesOn) {
  // Must exist before the frame runs, so that the error logged there is caught.
  log::Capture cap;
  auto& o = engine.createObject("a");
  o.addComponent<Throws>();
  probe(o, "p");
  engine.runFrame(0.0f);
  EXPECT_TRUE(cap.contains("Throws.update on 'a' failed: boom"));
  // This probe was added after the failing component, so its update shows that the pass went on
  // past the exception.
  EXPECT_NE(std::find(t.begin(), t.end(), "p.update"), t.end());
}

// Busy for at least the given time in one moment of the frame, so the frame's timings must put
// at least that much in the phase the moment belongs to.
void busy(double seconds) {
  // The steady clock never runs backwards, so the wait cannot end early. It may overrun, which is
  // why the tests put only lower bounds on the busy phases.
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
  }
}
class SlowStep : public Component {
  BB_COMPONENT(SlowStep)
 public:
  void fixedUpdate() override { busy(0.002); }
};
class SlowUpdate : public Component {
  BB_COMPONENT(SlowUpdate)
 public:
  void lateUpdate() override { busy(0.004); }
};
struct SlowDraw : EngineSystem {
  explicit SlowDraw(Engine&) {}
  void draw() override { busy(0.003); }
};

// Each slow class burns a known time in one hook. Two fixed steps at 2 ms give at least 4 ms of
// fixed hooks, the late update adds 4 ms to logic, and the system adds 3 ms to draw.
TEST_F(Fixture, FrameTimingsPutEachMomentInItsPhase) {
  auto& o = engine.createObject("slow");
  o.addComponent<SlowStep>();
  o.addComponent<SlowUpdate>();
  engine.system<SlowDraw>();
  engine.runFrame(0.0f);   // starts
  engine.runFrame(0.05f);  // two and a half fixed steps of 0.02 s: two now
  const FrameTimings& f = engine.lastFrameTimings();
  EXPECT_EQ(f.physicsSteps, 2);
  // The fixed-step hooks are game logic of their own, kept out of the physics figure.
  EXPECT_GE(f.fixedHooks, 0.004);
  // One fixed hook alone takes 2 ms, so this fails if even a single call is counted as physics.
  EXPECT_LT(f.physics, 0.002);
  EXPECT_GE(f.logic, 0.004);
  EXPECT_GE(f.draw, 0.003);
  // The total must equal the sum of the phases, so time is neither counted twice nor left outside
  // them.
  EXPECT_NEAR(f.total, f.physics + f.fixedHooks + f.logic + f.draw, 1e-9);
  engine.runFrame(0.01f);  // the half step left over and this one make one
  EXPECT_EQ(engine.lastFrameTimings().physicsSteps, 1);
}

TEST(TransformTest, WorldPoseComposesThroughParents) {
  Engine engine;
  auto& root = engine.createObject("root");
  auto& child = engine.createObject("child", &root);
  root.transform().setPosition(glm::vec2(10, 0));
  root.transform().setLocalRotation(90);
  root.transform().setLocalScale({2, 2, 1});
  child.transform().setLocalPosition(glm::vec2(1, 0));
  // Scale applies first, then rotation, then position: (1, 0) doubles to (2, 0), turns by 90
  // degrees to (0, 2) and moves to (10, 2).
  EXPECT_NEAR(child.transform().position().x, 10, 1e-5);
  EXPECT_NEAR(child.transform().position().y, 2, 1e-5);
  EXPECT_FLOAT_EQ(child.transform().rotation(), 90);

  child.transform().setPosition(glm::vec2(10, 4));
  // Setting a world position solves for the local one by undoing those steps: (10, 4) less (10, 0)
  // is (0, 4), turned back it is (4, 0), and halved it is (2, 0).
  EXPECT_NEAR(child.transform().localPosition().x, 2, 1e-5);
  EXPECT_NEAR(child.transform().localPosition().y, 0, 1e-5);

  // Re-parenting keeps the world pose when asked, the local values otherwise.
  child.transform().setParent(nullptr, true);
  EXPECT_NEAR(child.transform().position().y, 4, 1e-5);
  EXPECT_FLOAT_EQ(child.transform().rotation(), 90);
  EXPECT_FLOAT_EQ(child.transform().localScale().x, 2);
  child.transform().setParent(&root.transform(), false);
  // The local position stayed (10, 4) although the parent now moves, turns and scales it, so the
  // world position has changed.
  EXPECT_NEAR(child.transform().localPosition().y, 4, 1e-5);

  glm::vec2 p = root.transform().inverseTransformPoint(root.transform().transformPoint({3, -1}));
  EXPECT_NEAR(p.x, 3, 1e-5);
  EXPECT_NEAR(p.y, -1, 1e-5);
}

TEST(TransformTest, ParentingCannotMakeACycle) {
  Engine engine;
  auto& a = engine.createObject("a");
  auto& b = engine.createObject("b", &a);
  a.transform().setParent(&b.transform());
  // Since b is already below a, the request is ignored without an exception, and both links stay
  // as they were.
  EXPECT_EQ(a.parent(), nullptr);
  EXPECT_EQ(b.parent(), &a);
}

}  // namespace
}  // namespace bb
