#pragma once
// Seconds since the age prompt was last shown; one timer for the whole run.
#include "engine/core/engine.h"

namespace bb::game {

class Timer : public Component {
  BB_COMPONENT(Timer)
 public:
  static inline Ref<Timer> instance;
  float birthDeltaTime = 0;

  void onCreate() override {
    if (instance && instance.get() != this) {
      engine().destroy(object());
      return;
    }
    instance = this;
    engine().dontDestroyOnLoad(object());
  }
  void update() override { birthDeltaTime += engine().time().deltaTime; }
};

}  // namespace bb::game
