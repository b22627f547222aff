#pragma once
// Hands work from other threads (service stand-ins, loaders) to the main thread, where the engine
// and the game may be touched. Actions run in the order they were enqueued.
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace bb {

class MainThreadDispatcher {
 public:
  // Safe from any thread, including from inside an action.
  void enqueue(std::function<void()> action);

  // Called by the frame loop on the main thread. Runs the actions that were queued when the call
  // began; actions they enqueue wait for the next call, so a self-re-enqueuing action cannot stall
  // the frame. An action that throws is logged and the others still run. Returns how many ran.
  std::size_t runPending();

  std::size_t pendingCount() const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace bb
