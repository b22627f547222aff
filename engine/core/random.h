#pragma once
// A seedable random source. Integer ranges exclude the maximum, float ranges include both ends,
// as game code written against the usual engine conventions expects.
#include <cstdint>
#include <random>

#include <glm/vec2.hpp>

namespace bb {

class Random {
 public:
  explicit Random(uint64_t seed = 5489u) : gen_(seed) {}
  void seed(uint64_t s) { gen_.seed(s); }

  // [min, max); returns min when max <= min.
  int range(int min, int max);
  // [min, max], both ends included.
  float range(float min, float max);
  // [0, 1]
  float value();
  // A point inside the unit circle, uniformly.
  glm::vec2 insideUnitCircle();
  // A unit vector in a uniformly random direction.
  glm::vec2 onUnitCircle();
  bool chance(float probability) { return value() < probability; }

 private:
  std::mt19937_64 gen_;
};

}  // namespace bb
