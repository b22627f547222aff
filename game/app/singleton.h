#pragma once
// Scene-wide services reached by their class. One registered instance per class: registered on
// creation, or found by the first lookup that comes before its creation; onInitialize runs
// exactly once for the registered component, whichever of the two comes first.
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace bb::game {

template <class T>
class Singleton : public Component {
 public:
  bool initialized = false;

  // The registered instance; searches the scene when none is registered.
  static T* instance() {
    if (!instance_) {
      if (Engine* e = Engine::current()) {
        if (T* found = e->findObjectOfType<T>()) {
          instance_ = found;
          found->initialize();
        }
      }
    }
    if (!instance_) log::warn("[SingletonComponent] Returning null instance for component of type {}.", T::kClassName);
    return instance_.get();
  }
  // Whether an instance is registered; never searches.
  static bool exists() { return static_cast<bool>(instance_); }

  bool setInstance() {
    T* self = object().template getComponent<T>();
    if (instance_ && instance_.get() != self) {
      log::warn("[SingletonComponent] instance already set for type {}", T::kClassName);
      return false;
    }
    instance_ = self;
    if (self) self->initialize();
    return true;
  }

  void onCreate() override { setInstance(); }
  void onDestroy() override {
    if (instance_.get() == static_cast<Component*>(this)) instance_.reset();
  }

  // Subclasses subscribe to events here; they call the base first.
  virtual void onInitialize() {}

 private:
  void initialize() {
    if (initialized) return;
    initialized = true;
    onInitialize();
  }
  static inline Ref<T> instance_;
};

}  // namespace bb::game
