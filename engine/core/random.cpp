/*
 * Draws integers, floats and plane vectors from one generator, so results depend on the seed and
 * the order of calls.
 */
#include "engine/core/random.h"

#include <cmath>

namespace bb {

int Random::range(int min, int max) {
  if (max <= min) return min;
  // The distribution includes both ends, hence max - 1: range(0, 3) gives 0, 1 or 2.
  std::uniform_int_distribution<int> d(min, max - 1);
  return d(gen_);
}

float Random::range(float min, float max) {
  if (max <= min) return min;
  // Draw on a closed grid so that both ends can come up.
  constexpr uint64_t kSteps = (uint64_t{1} << 24);
  std::uniform_int_distribution<uint64_t> d(0, kSteps);
  double t = static_cast<double>(d(gen_)) / static_cast<double>(kSteps);
  return static_cast<float>(min + (max - min) * t);
}

float Random::value() { return range(0.0f, 1.0f); }

glm::vec2 Random::insideUnitCircle() {
  float a = range(0.0f, 6.2831853f);
  // Area grows with the radius squared; the root keeps points from crowding the centre (0.25 gives
  // 0.5).
  float r = std::sqrt(value());
  return {r * std::cos(a), r * std::sin(a)};
}

glm::vec2 Random::onUnitCircle() {
  float a = range(0.0f, 6.2831853f);
  return {std::cos(a), std::sin(a)};
}

}  // namespace bb
