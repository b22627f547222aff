#pragma once
// Seconds since the age prompt was last shown; one timer for the whole run.
#include "engine/core/engine.h"

namespace bb::game {

class Timer : public ServiceOf<Timer, ServiceLifetime::Run> {
  BB_COMPONENT(Timer)
 public:
  float birthDeltaTime = 0;

  void update() override { birthDeltaTime += engine().time().deltaTime; }
};

}  // namespace bb::game
