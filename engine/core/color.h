/*
 * Represents an RGBA colour as four floats, built from bytes or named constants, then blended or
 * multiplied channel by channel, alpha included.
 */
#pragma once
#include <algorithm>
#include <cstdint>

namespace bb {

// A colour with float channels in 0..1, as renderers, tints and palettes use it.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  static constexpr Color rgba8(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    // Dividing by 255 maps 0 to 0 and 255 to exactly 1; 51 becomes 0.2.
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  static Color lerp(const Color& x, const Color& y, float t) {
    // Keeps the blend between the two colours: a t of 1.5 gives y, and -1 gives x.
    t = std::clamp(t, 0.0f, 1.0f);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  friend bool operator==(const Color&, const Color&) = default;

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color cyan() { return {0, 1, 1, 1}; }
};

}  // namespace bb
