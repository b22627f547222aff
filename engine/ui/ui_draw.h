#pragma once
// What an element draws with: the frame's ImGui draw list, the scale and alpha of its place in
// the hierarchy, the fonts, and helpers for the HUD look (rounded shapes with shadows, text laid
// out in a box with alignment, wrapping, shrink-to-fit and a drop shadow, sprites).
//
// Each frame is drawn twice over: a measuring pass (dryRun) in which nothing is drawn but every
// font size is noted, so the atlas can be rebuilt before the real pass draws crisp text.
// Positions given to the helpers are screen pixels, origin lower-left, as layout gives them.
#include "engine/core/color.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui_fonts.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_style.h"

#include <imgui.h>

#include <string>
#include <string_view>
#include <vector>

struct SDL_Renderer;

namespace bb {

class UiBoxPainter;
class UiSystem;

struct TextStyle {
  float size = 36;  // reference pixels
  Color color = ui_style::kText;
  bool bold = false;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;
  bool bestFit = false;            // shrink (down to minSize) until it fits the box
  float minSize = 12;              // reference pixels
  bool shadow = false;             // a soft drop shadow under the letters
  Color outline = Color::clear();  // drawn round the letters when not transparent
};

struct UiDrawContext {
  UiSystem* ui = nullptr;
  ImDrawList* list = nullptr;  // nullptr in the measuring pass
  SDL_Renderer* renderer = nullptr;
  UiFonts* fonts = nullptr;
  UiBoxPainter* boxes = nullptr;  // draws rounded boxes in one pass when set (needs a renderer)
  float screenHeight = 0;
  float scale = 1;  // screen pixels per reference pixel of the element being drawn
  float alpha = 1;  // canvas-group alpha of the element being drawn
  bool interactable = true;

  bool dryRun() const { return list == nullptr; }
  float px(float referencePixels) const { return referencePixels * scale; }
  ImVec2 im(glm::vec2 p) const { return {p.x, screenHeight - p.y}; }
  ImVec2 imMin(const UiRect& r) const { return {r.min.x, screenHeight - r.max.y}; }
  ImVec2 imMax(const UiRect& r) const { return {r.max.x, screenHeight - r.min.y}; }
  ImU32 color(const Color& c, float extraAlpha = 1) const;

  // Radii and offsets in reference pixels.
  void rect(const UiRect& r, const Color& c, float radius = 0, ImDrawFlags corners = 0) const;
  void border(const UiRect& r, const Color& c, float radius, float thickness) const;
  void shadow(const UiRect& r, float radius, float offset = ui_style::kShadowOffset,
              const Color& c = ui_style::kShadow) const;
  // The HUD's panel: the drop shadow (offset 0 for none) under a rounded rectangle with a border
  // band along its edge (thickness 0 for none). Looks as shadow(), rect() and border() one after
  // the other, but covers each pixel once where the box painter can draw it.
  void panel(const UiRect& r, const Color& fill, float radius, float shadowOffset,
             const Color& borderColor = Color::clear(), float borderThickness = 0) const;
  // Pixel radius.
  void circle(glm::vec2 center, float radiusPixels, const Color& c) const;
  void ring(glm::vec2 center, float radiusPixels, const Color& c, float thicknessPixels) const;
  // The sprite in the rectangle; preserveAspect fits it inside, centred.
  void sprite(const UiRect& r, const Sprite& s, const Color& tint, bool preserveAspect = true) const;

  // The font size (screen pixels) the text will be drawn at in this box.
  float fitTextSize(const UiRect& box, std::string_view text, const TextStyle& style) const;
  // Size of the text at a pixel size, wrapped at wrapWidth (0 = no wrapping).
  glm::vec2 measureText(std::string_view text, float pixels, bool bold, float wrapWidth) const;
  void text(const UiRect& box, std::string_view text, const TextStyle& style) const;
};

}  // namespace bb
