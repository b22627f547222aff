#pragma once
// Scene-wide services reached by their class. One registered instance per class: registered on
// creation, or found by the first lookup that comes before its creation; OnInitialize runs
// exactly once for the registered component, whichever of the two comes first.
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace bb::game {

template <class T>
class Singleton : public Component {
 public:
  bool initialized = false;

  // The registered instance; searches the scene when none is registered.
  static T* Instance() {
    if (!instance_) {
      if (Engine* e = Engine::current()) {
        if (T* found = e->findObjectOfType<T>()) {
          instance_ = found;
          found->Initialize();
        }
      }
    }
    if (!instance_) log::warn("[SingletonComponent] Returning null instance for component of type {}.", T::kClassName);
    return instance_.get();
  }
  // Whether an instance is registered; never searches.
  static bool Exists() { return static_cast<bool>(instance_); }

  bool SetInstance() {
    T* self = object().template getComponent<T>();
    if (instance_ && instance_.get() != self) {
      log::warn("[SingletonComponent] Instance already set for type {}", T::kClassName);
      return false;
    }
    instance_ = self;
    if (self) self->Initialize();
    return true;
  }

  void onCreate() override { SetInstance(); }
  void onDestroy() override {
    if (instance_.get() == static_cast<Component*>(this)) instance_.reset();
  }

  // Subclasses subscribe to events here; they call the base first.
  virtual void OnInitialize() {}

 private:
  void Initialize() {
    if (initialized) return;
    initialized = true;
    OnInitialize();
  }
  static inline Ref<T> instance_;
};

}  // namespace bb::game
