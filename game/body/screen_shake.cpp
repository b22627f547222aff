/*
 * Keeps recent blasts in a list and turns them into a camera offset. Each adds a share that falls
 * with distance and age, and two waves of engine time swing the view by the capped sum. Old
 * entries are erased only when another blast arrives, so strength skips them itself.
 */
#include "game/body/screen_shake.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace bb::game {

void ScreenShake::blast(glm::vec2 at, float range) {
  const double now = engine_.time().time;
  std::erase_if(shakes_, [now](const Shake& s) { return now - s.start > kSeconds; });
  // The floor keeps the division by range in strength away from zero.
  shakes_.push_back({at, std::max(range, 0.01f), now});
}

float ScreenShake::strength(glm::vec2 view) const {
  const double now = engine_.time().time;
  float sum = 0;
  for (const Shake& s : shakes_) {
    const float age = static_cast<float>(now - s.start);
    if (age < 0 || age > kSeconds) continue;
    // With range 2 the reach is 6 units: a view 3 units away gets 0.5, halved again midway through
    // the shake.
    const float near = 1 - glm::length(view - s.at) / (s.range * kReach);
    if (near > 0) sum += near * (1 - age / kSeconds);
  }
  return std::min(sum, 2.0f) * kAmplitude;
}

glm::vec2 ScreenShake::offset(glm::vec2 view) const {
  const float a = strength(view);
  if (a <= 0) return {0, 0};
  // Two incommensurate wobbles, so the shake does not read as a steady circle.
  const float t = static_cast<float>(engine_.time().time);
  return {a * std::sin(t * 71.0f), a * std::cos(t * 53.0f)};
}

}  // namespace bb::game
