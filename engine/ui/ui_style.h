#pragma once
// The look of the interface: a game HUD, not a tool. Rounded, saturated buttons with a drop
// shadow and bold white labels, dark translucent panels, large readable text. Elements take their
// default colours from here so that screens built in code and in templates match.
//
// Also the small enumerations UI fields use, written by name in templates ("middleCenter").
#include "engine/core/color.h"
#include "engine/core/fields.h"

#include <string>

namespace bb {

namespace ui_style {
inline constexpr Color kPanel = Color::rgba8(22, 28, 44, 230);
inline constexpr Color kPanelLight = Color::rgba8(44, 54, 80, 240);
inline constexpr Color kAccent = Color::rgba8(255, 153, 36);  // the main button colour
inline constexpr Color kAccentPressed = Color::rgba8(214, 112, 10);
inline constexpr Color kGreen = Color::rgba8(76, 196, 90);
inline constexpr Color kRed = Color::rgba8(230, 70, 60);
inline constexpr Color kBlue = Color::rgba8(60, 140, 235);
inline constexpr Color kDisabled = Color::rgba8(120, 126, 140);
inline constexpr Color kText = Color::rgba8(255, 255, 255);
inline constexpr Color kTextDark = Color::rgba8(30, 34, 46);
inline constexpr Color kTextMuted = Color::rgba8(170, 178, 196);
inline constexpr Color kShadow = Color::rgba8(0, 0, 0, 110);
inline constexpr Color kField = Color::rgba8(12, 16, 28, 235);
inline constexpr Color kFieldBorder = Color::rgba8(90, 104, 140);
inline constexpr Color kTrack = Color::rgba8(12, 16, 28, 220);
inline constexpr float kCornerRadius = 18;   // reference pixels
inline constexpr float kShadowOffset = 6;    // reference pixels, downwards
inline constexpr float kDragThreshold = 12;  // reference pixels before a press becomes a drag

// The colour a button shows while pressed when none is given: darker, same hue.
inline Color darker(const Color& c, float f = 0.78f) { return {c.r * f, c.g * f, c.b * f, c.a}; }
inline Color lighter(const Color& c, float f = 0.25f) {
  return {c.r + (1 - c.r) * f, c.g + (1 - c.g) * f, c.b + (1 - c.b) * f, c.a};
}
}  // namespace ui_style

// Where text sits in its box.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

// What an input field accepts.
enum class InputContentType { Standard, IntegerNumber, DecimalNumber };

const char* textAnchorName(TextAnchor a);
const char* contentTypeName(InputContentType t);

// Written by name in templates: "middleCenter", "integer"; a number is accepted too.
template <>
struct FieldTraits<TextAnchor> : FieldTraitsBase<TextAnchor> {
  static void load(TextAnchor& v, const json& j, LoadContext& ctx);
  static json print(const TextAnchor& v, const PrintContext&) { return textAnchorName(v); }
};
template <>
struct FieldTraits<InputContentType> : FieldTraitsBase<InputContentType> {
  static void load(InputContentType& v, const json& j, LoadContext& ctx);
  static json print(const InputContentType& v, const PrintContext&) { return contentTypeName(v); }
};

}  // namespace bb
