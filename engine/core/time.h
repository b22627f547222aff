#pragma once
// Frame and fixed-step timing as the game reads it. Scaled time follows timeScale; the
// unscaled values follow the real frame times the host feeds in.
#include <cstdint>

namespace bb {

struct Time {
  float deltaTime = 0;  // scaled; inside a physics step it reads fixedDeltaTime
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f;
  double time = 0;  // scaled seconds since start (in a step: the step's time)
  double unscaledTime = 0;
  double fixedTime = 0;
  float timeScale = 1;
  uint64_t frameCount = 0;
  bool inFixedStep = false;
  // Longest frame the fixed-step catch-up will honour, so one long hitch does not spiral.
  float maximumDeltaTime = 0.25f;
};

}  // namespace bb
