/*
 * Queues callables under one mutex and runs them in batches on whichever thread calls runPending.
 */
#include "engine/platform/main_thread_dispatcher.h"

#include <exception>
#include <utility>

#include "engine/core/log.h"

namespace bb {

void MainThreadDispatcher::enqueue(std::function<void()> action) {
  // Calling an empty std::function would throw, so one is dropped before it is queued.
  if (!action) return;
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(action));
}

std::size_t MainThreadDispatcher::runPending() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(queue_);
  }
  // Run outside the lock so actions may enqueue and other threads are never held up.
  for (auto& action : batch) {
    try {
      action();
    } catch (const std::exception& e) {
      log::error("main-thread action failed: {}", e.what());
    } catch (...) {
      log::error("main-thread action failed with an unknown exception");
    }
  }
  // Actions that threw are counted too.
  return batch.size();
}

// While a batch runs, this counts only what was enqueued after the swap.
std::size_t MainThreadDispatcher::pendingCount() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

}  // namespace bb
