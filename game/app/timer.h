#pragma once
// Seconds since the age prompt was last shown; one timer for the whole run.
#include "engine/core/engine.h"

namespace bb::game {

class Timer : public Component {
  BB_COMPONENT(Timer)
 public:
  static inline Ref<Timer> Instance;
  float birthDeltatime = 0;

  void onCreate() override {
    if (Instance && Instance.get() != this) {
      engine().destroy(object());
      return;
    }
    Instance = this;
    engine().dontDestroyOnLoad(object());
  }
  void update() override { birthDeltatime += engine().time().deltaTime; }
};

}  // namespace bb::game
