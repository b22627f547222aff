#pragma once
// Resumable routines: C++20 coroutines owned by a component and resumed by the engine's frame
// loop. A routine runs at once up to its first wait when started; it ends when its body returns,
// when it is stopped by handle, or when its owner is disabled or destroyed.
//
//   bb::Routine Blink(Light* l) { for (;;) { l->toggle(); co_await bb::WaitSeconds{0.5f}; } }
//   startRoutine(Blink(this));
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace bb {

struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

// What a suspended routine waits for; the engine reads it after each resume.
struct RoutineWait {
  enum class Kind { None, Seconds, RealSeconds, NextFrame, EndOfFrame, Until, Routine };
  Kind kind = Kind::None;
  double seconds = 0;
  std::function<bool()> condition;
  RoutineHandle other;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  Handle release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

namespace detail {
template <class Self>
struct AwaitBase {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { h.promise().wait = static_cast<Self*>(this)->make(); }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Waits this many seconds of scaled game time.
struct WaitSeconds : detail::AwaitBase<WaitSeconds> {
  float seconds;
  explicit WaitSeconds(float s) : seconds(s) {}
  RoutineWait make() const { return {RoutineWait::Kind::Seconds, seconds, {}, {}}; }
};
// Waits this many seconds of real time, whatever the time scale.
struct WaitRealSeconds : detail::AwaitBase<WaitRealSeconds> {
  float seconds;
  explicit WaitRealSeconds(float s) : seconds(s) {}
  RoutineWait make() const { return {RoutineWait::Kind::RealSeconds, seconds, {}, {}}; }
};
// Resumes after the next frame's updates.
struct WaitNextFrame : detail::AwaitBase<WaitNextFrame> {
  RoutineWait make() const { return {RoutineWait::Kind::NextFrame, 0, {}, {}}; }
};
// Resumes once this frame has been drawn.
struct WaitEndOfFrame : detail::AwaitBase<WaitEndOfFrame> {
  RoutineWait make() const { return {RoutineWait::Kind::EndOfFrame, 0, {}, {}}; }
};
// Resumes on the first frame the condition holds (checked after each frame's updates).
struct WaitUntil : detail::AwaitBase<WaitUntil> {
  std::function<bool()> condition;
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  RoutineWait make() const { return {RoutineWait::Kind::Until, 0, condition, {}}; }
};
// Resumes once another routine has ended (or was stopped).
struct WaitRoutine : detail::AwaitBase<WaitRoutine> {
  RoutineHandle other;
  explicit WaitRoutine(RoutineHandle h) : other(h) {}
  RoutineWait make() const { return {RoutineWait::Kind::Routine, 0, {}, other}; }
};

}  // namespace bb
