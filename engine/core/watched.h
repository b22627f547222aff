#pragma once
// A public field whose changes are counted. Components keep plain public fields that game code
// and templates write directly; the engine's per-step passes must notice such writes without
// looking at every field of every component each step. A Watched field counts each write that
// changes its value in one process-wide counter, so a pass that finds the counter where it left
// it knows that no watched field changed meanwhile, and skips its look.
//
// It reads like the value (it converts to `const T&`), and assigns like it. Members of a
// compound value are read through `->` (`collider.offset->x`); changing one member means
// assigning the whole value, so that the change is counted. Functions and operators that deduce
// their argument types (std::max, glm's vector arithmetic) need the value itself: `.get()`.
#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace bb {

namespace detail {
inline std::atomic<uint64_t> gWatchedWrites{0};
inline thread_local int tUnwatched = 0;
}  // namespace detail

// The number of changing writes to watched fields so far (in this process, any engine).
inline uint64_t watchedWrites() { return detail::gWatchedWrites.load(std::memory_order_relaxed); }
// Counts a change made to watched state by other means (a setter of a value kept elsewhere).
inline void noteWatchedWrite() {
  if (detail::tUnwatched == 0) detail::gWatchedWrites.fetch_add(1, std::memory_order_relaxed);
}

// While one exists, this thread's writes are not counted. Only for filling in the components of
// an object that is being built inactive: no world holds them yet, and the world reads every
// field when they first join it. Objects made in bulk (the pieces of a break) would otherwise
// make every step after them look at every body.
class UnwatchedWrites {
 public:
  UnwatchedWrites() { ++detail::tUnwatched; }
  ~UnwatchedWrites() { --detail::tUnwatched; }
  UnwatchedWrites(const UnwatchedWrites&) = delete;
  UnwatchedWrites& operator=(const UnwatchedWrites&) = delete;
};

template <class T>
class Watched;
template <class U>
struct IsWatched : std::false_type {};
template <class U>
struct IsWatched<Watched<U>> : std::true_type {};

template <class T>
class Watched {
 public:
  Watched() = default;
  Watched(const T& v) : value_(v) {}        // NOLINT(google-explicit-constructor): reads as the value
  Watched(T&& v) : value_(std::move(v)) {}  // NOLINT(google-explicit-constructor)
  Watched(const Watched&) = default;
  Watched(Watched&&) noexcept = default;
  ~Watched() = default;

  Watched& operator=(const Watched& other) { return *this = other.value_; }
  Watched& operator=(Watched&& other) noexcept { return *this = std::move(other.value_); }
  Watched& operator=(const T& v) {
    if (!(value_ == v)) {
      value_ = v;
      noteWatchedWrite();
    }
    return *this;
  }
  Watched& operator=(T&& v) {
    if (!(value_ == v)) {
      value_ = std::move(v);
      noteWatchedWrite();
    }
    return *this;
  }
  operator const T&() const { return value_; }  // NOLINT(google-explicit-constructor)
  const T& get() const { return value_; }
  const T* operator->() const { return &value_; }

  // A watched list reads like the list.
  auto begin() const requires requires(const T& t) { t.begin(); }
  { return value_.begin(); }
  auto end() const requires requires(const T& t) { t.end(); }
  { return value_.end(); }
  auto size() const requires requires(const T& t) { t.size(); }
  { return value_.size(); }
  const auto& front() const requires requires(const T& t) { t.front(); }
  { return value_.front(); }
  const auto& back() const requires requires(const T& t) { t.back(); }
  { return value_.back(); }
  template <class I>
  const auto& operator[](I i) const requires requires(const T& t) {
    t[i];
  }
  { return value_[i]; }

  friend bool operator==(const Watched& a, const Watched& b) { return a.value_ == b.value_; }
  template <class U>
  requires(!IsWatched<U>::value) friend bool operator==(const Watched& a, const U& b) { return a.value_ == b; }

 private:
  T value_{};
};

}  // namespace bb
