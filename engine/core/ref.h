#pragma once
// Handles to scene objects and components. Anything kept beyond one call is a Ref: it reads as
// empty once its target has been destroyed, so "does it still exist" is a handle test, never a
// dangling pointer.
#include <cstddef>
#include <memory>
#include <type_traits>

namespace bb {

// Base of everything a Ref can point at. The token lives exactly as long as the target.
class Tracked {
 public:
  Tracked() : token_(std::make_shared<char>(0)) {}
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  virtual ~Tracked() = default;

  const std::shared_ptr<char>& lifeToken() const { return token_; }

 protected:
  // Called when the engine really removes the target; every Ref to it reads empty from then on.
  void expireRefs() { token_.reset(); }

 private:
  std::shared_ptr<char> token_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): a null handle reads naturally
  Ref(T* p)               // NOLINT(google-explicit-constructor)
      : ptr_(p), token_(p ? std::weak_ptr<char>(p->lifeToken()) : std::weak_ptr<char>()) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o)  // NOLINT(google-explicit-constructor)
      : Ref(static_cast<T*>(o.get())) {}

  T* get() const { return token_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() {
    ptr_ = nullptr;
    token_.reset();
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

  // The raw address the handle was made from, alive or not; for maps keyed by identity.
  T* address() const { return ptr_; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<char> token_;
};

}  // namespace bb
