#pragma once
// The few pieces of math glm leaves to us, shared by the engine and the game: rotations are in
// degrees (about z, counter-clockwise, x to the right and y up), and directions too short to point
// anywhere have the angle 0 rather than whatever atan2 makes of rounding noise.
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bb {

inline constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
inline constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;
// A direction this long or shorter counts as no direction at all.
inline constexpr float kMinDirectionLength = 1e-5f;

constexpr float toRadians(float degrees) { return degrees * kDegToRad; }
constexpr float toDegrees(float radians) { return radians * kRadToDeg; }

inline bool isFinite(float v) { return std::isfinite(v); }
inline bool isFinite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
inline float finiteOr(float v, float fallback) { return isFinite(v) ? v : fallback; }
inline glm::vec2 finiteOr(glm::vec2 v, glm::vec2 fallback) { return isFinite(v) ? v : fallback; }

// std::clamp that also settles NaN, on the low end: a NaN weight or fraction must not spread.
inline float clampFinite(float v, float lo, float hi) { return std::isnan(v) ? lo : std::clamp(v, lo, hi); }
inline float clamp01(float v) { return clampFinite(v, 0.0f, 1.0f); }

// The angle of a direction in degrees, in (-180, 180]; 0 for a direction of length
// kMinDirectionLength or less and for one that is not finite.
inline float angleOf(glm::vec2 direction) {
  if (!isFinite(direction) || glm::length(direction) <= kMinDirectionLength) return 0;
  return toDegrees(std::atan2(direction.y, direction.x));
}

// The rotation (degrees) that turns an object's x axis along the direction: angleOf, named for
// the caller that points something.
inline float lookRotation(glm::vec2 direction) { return angleOf(direction); }

// The unit vector at an angle in degrees.
inline glm::vec2 directionOf(float degrees) {
  const float r = toRadians(degrees);
  return {std::cos(r), std::sin(r)};
}

// v turned counter-clockwise by the angle in degrees.
inline glm::vec2 rotated(glm::vec2 v, float degrees) {
  // Most parents (a character's root, a map's folders) are not turned: the same result without
  // the sine and cosine, which every world pose below them would otherwise pay.
  if (degrees == 0) return v;
  const float r = toRadians(degrees), c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace bb
