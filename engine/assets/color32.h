#pragma once
// An 8-bit-per-channel RGBA colour: the pixel format of every texture built at run time, and the
// colour form content files use ("#rrggbb" or "#rrggbbaa").
#include <cstdint>
#include <optional>
#include <string_view>

namespace bb {

struct Color32 {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 0;

  friend constexpr bool operator==(const Color32&, const Color32&) = default;

  static constexpr Color32 transparent() { return {0, 0, 0, 0}; }
  static constexpr Color32 white() { return {255, 255, 255, 255}; }
  static constexpr Color32 black() { return {0, 0, 0, 255}; }
};

// Parses "#rgb", "#rgba", "#rrggbb" or "#rrggbbaa" (hex digits in either case; a missing alpha is
// opaque). Returns nothing for anything else, so callers can report the bad value with its key.
constexpr std::optional<Color32> parseHexColor(std::string_view text) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (text.empty() || text[0] != '#') return std::nullopt;
  text.remove_prefix(1);
  const bool shortForm = text.size() == 3 || text.size() == 4;
  if (!shortForm && text.size() != 6 && text.size() != 8) return std::nullopt;
  uint8_t channels[4] = {0, 0, 0, 255};
  const size_t count = shortForm ? text.size() : text.size() / 2;
  for (size_t i = 0; i < count; ++i) {
    if (shortForm) {
      const int d = digit(text[i]);
      if (d < 0) return std::nullopt;
      channels[i] = static_cast<uint8_t>(d * 17);  // "#f80" means "#ff8800"
    } else {
      const int hi = digit(text[2 * i]);
      const int lo = digit(text[2 * i + 1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      channels[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
  }
  return Color32{channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace bb
