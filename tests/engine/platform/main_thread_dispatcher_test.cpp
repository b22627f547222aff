/*
 * Checks the queue that carries actions from any thread to the one calling runPending. enqueue
 * adds an action, and runPending runs those waiting, in order, and returns how many it ran. The
 * tests cover order, actions that enqueue more actions, exceptions, and many producers against one
 * consumer.
 */
#include "engine/platform/main_thread_dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/log.h"

namespace bb {
namespace {

TEST(MainThreadDispatcher, RunsQueuedActionsInOrderOnce) {
  MainThreadDispatcher d;
  std::vector<int> ran;
  for (int i = 0; i < 5; ++i) d.enqueue([&ran, i] { ran.push_back(i); });
  EXPECT_EQ(d.pendingCount(), 5u);
  EXPECT_EQ(d.runPending(), 5u);
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(d.pendingCount(), 0u);
  EXPECT_EQ(d.runPending(), 0u);
  EXPECT_EQ(ran.size(), 5u);
}

TEST(MainThreadDispatcher, ActionsEnqueuedWhileRunningWaitForTheNextCall) {
  MainThreadDispatcher d;
  int runs = 0;
  // Re-enqueues itself forever; each call must still finish after one run.
  std::function<void()> again = [&] {
    // Only actions queued before runPending began belong to that call, so it returns 1 and leaves
    // the new one pending.
    ++runs;
    d.enqueue(again);
  };
  d.enqueue(again);
  EXPECT_EQ(d.runPending(), 1u);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(d.pendingCount(), 1u);
  EXPECT_EQ(d.runPending(), 1u);
  EXPECT_EQ(runs, 2);
}

TEST(MainThreadDispatcher, AThrowingActionIsLoggedAndTheRestStillRun) {
  MainThreadDispatcher d;
  log::Capture cap;
  bool after = false;
  d.enqueue([] { throw std::runtime_error("boom"); });
  d.enqueue([&] { after = true; });
  // The throwing action counts as run, hence 2.
  EXPECT_EQ(d.runPending(), 2u);
  EXPECT_TRUE(after);
  EXPECT_TRUE(cap.contains("boom"));
}

TEST(MainThreadDispatcher, ManyThreadsEnqueueWhileTheMainThreadRuns) {
  constexpr int kThreads = 8, kPerThread = 5000;
  MainThreadDispatcher d;
  const auto mainId = std::this_thread::get_id();
  std::vector<std::vector<int>> seen(kThreads);  // touched only on the main thread
  std::atomic<int> offMain{0};
  // Eight producers plus the main thread, so that enqueuing and draining start together.
  std::latch start(kThreads + 1);
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int i = 0; i < kPerThread; ++i) {
        d.enqueue([&, t, i] {
          if (std::this_thread::get_id() != mainId) ++offMain;
          seen[t].push_back(i);
        });
      }
    });
  }
  start.arrive_and_wait();
  // The loop ends once 8 * 5000 = 40000 actions have run, however they are split between calls.
  size_t total = 0;
  while (total < size_t{kThreads} * kPerThread) total += d.runPending();
  // The producers use locals of this test by reference, so they must finish before it returns.
  for (auto& p : producers) p.join();

  EXPECT_EQ(d.pendingCount(), 0u);
  EXPECT_EQ(offMain.load(), 0);
  // Actions of different threads may interleave, but those of one thread must keep their order.
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), size_t{kPerThread}) << "thread " << t;
    for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t << " out of order";
  }
}

}  // namespace
}  // namespace bb
