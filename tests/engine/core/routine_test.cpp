/*
 * Checks engine-driven coroutines, events and the random generator. The routine tests start
 * coroutines on a host component, step the engine in 0.1 s frames and read the host's log to see
 * how far each routine got. The event and random tests run without an engine and look at call
 * order, handler lifetime, range ends and repeatable seeds.
 */
#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

namespace bb {
namespace {

class Host : public Component {
  BB_COMPONENT(Host)
 public:
  std::vector<std::string> log;
};

// Logs after each wait, so the newest log entry tells which wait ended last.
Routine waits(Host* h) {
  h->log.push_back("begin");
  co_await WaitSeconds{1.0f};
  h->log.push_back("after 1s");
  co_await WaitNextFrame{};
  h->log.push_back("next frame");
  co_await WaitEndOfFrame{};
  h->log.push_back("end of frame");
}

struct RoutineTest : ::testing::Test {
  // The engine must stay the first member: the two references below are initialised from it, in
  // order of declaration.
  Engine engine;
  SceneObject& obj = engine.createObject("host");
  Host& host = obj.addComponent<Host>();
  // Returns how many frames it took for entry to become the newest log line, or -1 after limit
  // frames. Only the last line is compared, so "next frame" would be missed: "end of frame"
  // follows it within the same frame.
  int framesUntil(const std::string& entry, int limit = 200) {
    for (int i = 1; i <= limit; ++i) {
      engine.runFrame(0.1f);
      if (!host.log.empty() && host.log.back() == entry) return i;
    }
    return -1;
  }
};

TEST_F(RoutineTest, RunsToItsFirstWaitAtOnceThenFollowsScaledTime) {
  host.startRoutine(waits(&host));
  // No frame has run yet, so startRoutine itself must have run the body up to its first co_await.
  EXPECT_EQ(host.log, std::vector<std::string>{"begin"});
  EXPECT_EQ(framesUntil("after 1s"), 10);
  EXPECT_EQ(framesUntil("end of frame"), 1);  // the next frame, then that frame's end
  EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(RoutineTest, TimeScaleStretchesWaits) {
  // Each 0.1 s frame now adds only 0.05 s of scaled time, so the 1 s wait takes 20 frames, not 10.
  engine.time().timeScale = 0.5f;
  host.startRoutine(waits(&host));
  EXPECT_EQ(framesUntil("after 1s"), 20);
}

TEST_F(RoutineTest, StoppedByHandleByDisableAndByDestroy) {
  auto h = host.startRoutine(waits(&host));
  host.stopRoutine(h);
  // Thirty frames make 3 s, well past the 1 s wait, so -1 means the routine was dropped and is not
  // merely late.
  EXPECT_EQ(framesUntil("after 1s", 30), -1);

  host.log.clear();
  host.startRoutine(waits(&host));
  // Disabling ends the routine for good; enabling the host again does not resume it.
  host.setEnabled(false);
  host.setEnabled(true);
  EXPECT_EQ(framesUntil("after 1s", 30), -1);

  host.log.clear();
  host.startRoutine(waits(&host));
  obj.setActive(false);
  obj.setActive(true);
  EXPECT_EQ(framesUntil("after 1s", 30), -1);

  auto h2 = host.startRoutine(waits(&host));
  EXPECT_TRUE(engine.isRoutineRunning(h2));
  engine.destroy(obj);
  engine.runFrame(0.1f);
  EXPECT_FALSE(engine.isRoutineRunning(h2));
}

TEST_F(RoutineTest, AnInactiveOwnerCannotStartOne) {
  host.setEnabled(false);
  // The returned handle tests false, and the empty log shows that not even the part before the
  // first wait ran.
  EXPECT_FALSE(host.startRoutine(waits(&host)));
  EXPECT_TRUE(host.log.empty());
}

// The flag is read through the pointer whenever the condition is tested, so it must outlive the
// wait.
Routine untilFlag(Host* h, bool* flag) {
  co_await WaitUntil{[flag] { return *flag; }};
  h->log.push_back("flag");
}

Routine stopsItsOwner(Host* h, std::vector<std::string>* out) {
  co_await WaitNextFrame{};
  // The destruction is only requested here, so the body runs on to its next wait. Once the owner
  // is gone the routine is not resumed, and "never" stays unlogged.
  h->engine().destroy(h->object());
  out->push_back("still running after destroy request");
  co_await WaitNextFrame{};
  out->push_back("never");
}

TEST_F(RoutineTest, ConditionsAndSelfDestruction) {
  bool flag = false;
  host.startRoutine(untilFlag(&host, &flag));
  engine.runFrame(0.1f);
  EXPECT_TRUE(host.log.empty());
  flag = true;
  engine.runFrame(0.1f);
  EXPECT_EQ(host.log, std::vector<std::string>{"flag"});

  std::vector<std::string> out;
  host.startRoutine(stopsItsOwner(&host, &out));
  Ref<Host> ref(&host);
  engine.runFrame(0.1f);
  engine.runFrame(0.1f);
  EXPECT_EQ(out, std::vector<std::string>{"still running after destroy request"});
  EXPECT_FALSE(ref);
}

TEST_F(RoutineTest, InvokeCallsAfterTheDelay) {
  int calls = 0;
  // The delay falls between two frames: 0.2 s have passed after the second and 0.3 s after the
  // third, which makes the call. The fourth shows that it does not repeat.
  host.invoke(0.25f, [&] { ++calls; });
  engine.runFrame(0.1f);
  engine.runFrame(0.1f);
  EXPECT_EQ(calls, 0);
  engine.runFrame(0.1f);
  EXPECT_EQ(calls, 1);
  engine.runFrame(0.1f);
  EXPECT_EQ(calls, 1);
}

TEST(EventTest, HandlersRunInOrderAndEditsDuringARaiseWaitForTheNext) {
  Event<int> e;
  std::vector<std::string> seen;
  // Declared before the first handler, which captures it by reference and needs the id that is
  // assigned only after that handler is added.
  Event<int>::Id second = 0;
  e.add([&](int v) {
    seen.push_back(fmt::format("a{}", v));
    e.remove(second);                                              // still called this time
    e.add([&](int w) { seen.push_back(fmt::format("c{}", w)); });  // not called this time
  });
  second = e.add([&](int v) { seen.push_back(fmt::format("b{}", v)); });
  e.raise(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"a1", "b1"}));
  seen.clear();
  // This raise removes the same id a second time, which must leave the other handlers alone.
  e.raise(2);
  EXPECT_EQ(seen[0], "a2");
  EXPECT_EQ(seen[1], "c2");
  EXPECT_EQ(seen.size(), 2u);  // the c that a added during this raise waits for the next one
}

TEST(EventTest, SubscriptionRemovesItsHandler) {
  Event<> e;
  int n = 0;
  {
    // The subscription's destructor removes the handler at the closing brace, so the raise after
    // it adds nothing to n.
    Subscription<> s(e, [&] { ++n; });
    e.raise();
  }
  e.raise();
  EXPECT_EQ(n, 1);
}

TEST(RandomTest, IntegerRangesExcludeTheMaximumFloatRangesIncludeBothEnds) {
  Random r(7);
  bool sawMin = false;
  for (int i = 0; i < 2000; ++i) {
    int v = r.range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);
    float f = r.range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
    // With three possible values, 2000 draws that never give 0 are practically impossible, and the
    // fixed seed repeats the same draws on each run.
    sawMin |= v == 0;
  }
  EXPECT_TRUE(sawMin);
  // An empty range gives back its bound, although the maximum is otherwise excluded.
  EXPECT_EQ(r.range(5, 5), 5);
  Random a(42), b(42);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.range(0, 1000), b.range(0, 1000));
}

}  // namespace
}  // namespace bb
