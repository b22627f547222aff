/*
 * Draws the interface's shapes, sprites and text into a Dear ImGui draw list, turning y-up screen
 * rectangles into ImGui's y-down pixels on the way. rect() and panel() try the box painter first
 * and fall back to plain list calls when there is none or it declines. Text is sized by
 * fitTextSize(), which measures through layoutLines(), the same splitter text() draws from. Radii,
 * offsets and thicknesses of boxes are reference pixels scaled by px(), while circle() and ring()
 * take screen pixels. A dry run adds nothing to the list.
 */
#include "engine/ui/ui_draw.h"

#include "engine/core/math.h"
#include "engine/ui/ui_box.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace bb {
namespace {

// Points into the caller's text without owning it, so a Line must not outlive that text.
struct Line {
  const char* begin;
  const char* end;
  float width;
};

// Lines of the text at a pixel size: hard breaks at '\n', and word wrapping at wrapWidth (0 = none).
std::vector<Line> layoutLines(const ImFont* font, float pixels, std::string_view text, float wrapWidth) {
  std::vector<Line> lines;
  const char* s = text.data();
  const char* end = s + text.size();
  const float scale = pixels / font->FontSize;
  auto width = [&](const char* b, const char* e) { return font->CalcTextSizeA(pixels, FLT_MAX, 0, b, e).x; };
  // The end itself is included so that a trailing line break counts: "a\n" yields "a" and then an
  // empty line.
  while (s <= end) {
    const char* hard = std::find(s, end, '\n');
    if (wrapWidth > 0 && s < hard) {
      while (s < hard) {
        const char* brk = font->CalcWordWrapPositionA(scale, s, hard, wrapWidth);
        if (brk <= s) {  // a word wider than the box: break inside it, at least one character
          // Bytes of the form 10xxxxxx continue a UTF-8 character; stepping over them keeps a
          // multi-byte character whole.
          brk = s + 1;
          while (brk < hard && (static_cast<unsigned char>(*brk) & 0xC0) == 0x80) ++brk;
        }
        // Spaces around a wrap are dropped on both sides, so they do not shift centred or
        // right-aligned lines.
        const char* e = brk;
        while (e > s && e[-1] == ' ') --e;
        lines.push_back({s, e, width(s, e)});
        s = brk;
        while (s < hard && *s == ' ') ++s;
      }
    } else {
      lines.push_back({s, hard, width(s, hard)});
    }
    if (hard == end) break;
    s = hard + 1;
  }
  return lines;
}

// The band border() strokes, as a box layer. Dear ImGui strokes a rectangle's outline half a
// pixel inside it; a whole-pixel width comes from its baked line texture as the full width plus
// a pixel of soft edge on each side (a band a pixel wider, from the rectangle's edge), other
// widths fade within their width (a band as wide, from half a pixel in).
BoxLayer borderLayer(float radiusPixels, float thicknessPixels, ImU32 color) {
  // ImGui's baked lines stop below a width of 63. A thickness of 3 takes the first form, a band of
  // 4.5 from the edge; 2.5 takes the second, a band of 2.5 starting half a pixel in.
  const bool whole = std::abs(thicknessPixels - std::round(thicknessPixels)) < 1e-4f && thicknessPixels < 63;
  if (whole)
    return BoxLayer{0, 0, 0, 0, radiusPixels + 0.5f, ImDrawFlags_RoundCornersAll, thicknessPixels + 1.5f, color};
  return BoxLayer{0.5f, 0.5f, -0.5f, -0.5f, radiusPixels, ImDrawFlags_RoundCornersAll, thicknessPixels, color};
}

}  // namespace

ImU32 UiDrawContext::color(const Color& c, float extraAlpha) const {
  // The colour's alpha, the context's and the extra factor multiply: 0.8, 0.5 and 0.45 give 0.18.
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, clamp01(c.a * alpha * extraAlpha)));
}

void UiDrawContext::rect(const UiRect& r, const Color& c, float radius, ImDrawFlags corners) const {
  if (dryRun() || c.a <= 0 || r.empty()) return;
  if (boxes && radius > 0) {
    BoxLayer body;
    body.radius = px(radius);
    // ImGui's own fill treats zero flags as all corners rounded; spelling that out gives the layer
    // the same shape as the fallback below.
    body.corners = corners ? corners : ImDrawFlags_RoundCornersAll;
    body.color = color(c);
    if (boxes->draw(*list, renderer, imMin(r), imMax(r), &body, 1)) return;
  }
  list->AddRectFilled(imMin(r), imMax(r), color(c), px(radius), corners);
}

// Composes shadow, body and border into one stack for the box painter, and draws them one by one
// if that is not possible. The order is bottom to top in both paths.
void UiDrawContext::panel(const UiRect& r, const Color& fill, float radius, float shadowOffset,
                          const Color& borderColor, float borderThickness) const {
  if (dryRun() || r.empty()) return;
  const bool hasShadow = shadowOffset > 0 && ui_style::kShadow.a > 0;
  const bool hasBorder = borderColor.a > 0 && borderThickness > 0;
  if (boxes) {
    // The same layers shadow(), rect() and border() draw, in ImGui's y-down pixels.
    BoxLayer layers[4];
    // The array has room for exactly the fullest stack: two shadow layers, body and border.
    // Another layer needs a larger array.
    int n = 0;
    if (hasShadow) {
      // For an offset of 10 pixels, e is 3.5: the wide layer's edges are -3.5, 6.5, 3.5 and 13.5.
      // Its radius grows by e too, so its corners stay concentric with the narrower layer's.
      const float o = px(shadowOffset), e = o * 0.35f;
      layers[n++] = BoxLayer{
          -e, o - e, e, o + e, px(radius) + e, ImDrawFlags_RoundCornersAll, 0, color(ui_style::kShadow, 0.45f)};
      layers[n++] =
          BoxLayer{0, o, 0, o, px(radius), ImDrawFlags_RoundCornersAll, 0, color(ui_style::kShadow), px(radius) <= 0};
    }
    if (fill.a > 0)
      layers[n++] = BoxLayer{0, 0, 0, 0, px(radius), ImDrawFlags_RoundCornersAll, 0, color(fill), px(radius) <= 0};
    if (hasBorder) layers[n++] = borderLayer(px(radius), std::max(1.0f, px(borderThickness)), color(borderColor));
    // An empty stack is finished here; a refused one goes on to the separate calls.
    if (n == 0 || boxes->draw(*list, renderer, imMin(r), imMax(r), layers, n)) return;
  }
  if (hasShadow) shadow(r, radius, shadowOffset);
  UiDrawContext plain = *this;
  // Cleared on a copy, so rect() fills directly and does not ask the painter again for a body it
  // has just declined.
  plain.boxes = nullptr;
  plain.rect(r, fill, radius);
  if (hasBorder) border(r, borderColor, radius, borderThickness);
}

void UiDrawContext::border(const UiRect& r, const Color& c, float radius, float thickness) const {
  if (dryRun() || c.a <= 0 || r.empty() || thickness <= 0) return;
  const float t = std::max(1.0f, px(thickness));
  // The stroke is centred on the path: inset by half so it stays inside the rectangle.
  UiRect in = r.inset(t * 0.5f);
  // The path's radius shrinks by the same half thickness, which keeps the stroke's outer edge on
  // the requested radius.
  list->AddRect(imMin(in), imMax(in), color(c), std::max(0.0f, px(radius) - t * 0.5f), 0, t);
}

void UiDrawContext::shadow(const UiRect& r, float radius, float offset, const Color& c) const {
  if (dryRun() || c.a <= 0 || r.empty()) return;
  // Two layers, the wider one fainter, read as a soft shadow without a blur.
  const float o = px(offset);
  // In y-up space a negative offset moves the shadow down.
  UiRect s = r.offset({0, -o});
  // A negative inset grows the rectangle.
  list->AddRectFilled(imMin(s.inset(-o * 0.35f)), imMax(s.inset(-o * 0.35f)), color(c, 0.45f), px(radius) + o * 0.35f);
  list->AddRectFilled(imMin(s), imMax(s), color(c), px(radius));
}

void UiDrawContext::circle(glm::vec2 center, float radiusPixels, const Color& c) const {
  if (dryRun() || c.a <= 0 || radiusPixels <= 0) return;
  // One segment per two pixels of radius, within 16 to 64: a radius of 20 gets 16, 100 gets 50,
  // and 200 gets 64.
  list->AddCircleFilled(im(center), radiusPixels, color(c), std::clamp(static_cast<int>(radiusPixels / 2), 16, 64));
}

void UiDrawContext::ring(glm::vec2 center, float radiusPixels, const Color& c, float thicknessPixels) const {
  if (dryRun() || c.a <= 0 || radiusPixels <= 0) return;
  list->AddCircle(im(center), radiusPixels, color(c), std::clamp(static_cast<int>(radiusPixels / 2), 16, 64),
                  thicknessPixels);
}

void UiDrawContext::sprite(const UiRect& r, const Sprite& s, const Color& tint, bool preserveAspect) const {
  if (dryRun() || !s.texture || r.empty() || s.rect.w <= 0 || s.rect.h <= 0) return;
  SDL_Texture* tex = s.texture->sdlTexture(renderer);
  if (!tex) return;
  UiRect box = r;
  if (preserveAspect) {
    const float aspect = static_cast<float>(s.rect.w) / static_cast<float>(s.rect.h);
    glm::vec2 size = r.size();
    // A box wider than the sprite's shape limits by height, otherwise by width: a 2:1 sprite in a
    // 100 x 100 box becomes 100 x 50, centred.
    if (size.x / size.y > aspect) {
      size.x = size.y * aspect;
    } else {
      size.y = size.x / aspect;
    }
    box = UiRect::fromSize(r.center() - size * 0.5f, size);
  }
  // The GPU copy is top row first, the sprite rectangle counts rows from the bottom.
  const float tw = static_cast<float>(s.texture->width()), th = static_cast<float>(s.texture->height());
  // In a texture 256 high, a sprite at y 0 with height 64 spans v from 0.75 to 1, the bottom
  // quarter of the top-first copy.
  const ImVec2 uv0(static_cast<float>(s.rect.x) / tw, (th - static_cast<float>(s.rect.y + s.rect.h)) / th);
  const ImVec2 uv1(static_cast<float>(s.rect.x + s.rect.w) / tw, (th - static_cast<float>(s.rect.y)) / th);
  list->AddImage(reinterpret_cast<ImTextureID>(tex), imMin(box), imMax(box), uv0, uv1, color(tint));
}

glm::vec2 UiDrawContext::measureText(std::string_view text, float pixels, bool bold, float wrapWidth) const {
  ImFont* font = fonts ? fonts->get(pixels, bold) : nullptr;
  if (!font || text.empty()) return {0, 0};
  auto lines = layoutLines(font, pixels, text, wrapWidth);
  float w = 0;
  for (const Line& l : lines) w = std::max(w, l.width);
  return {w, pixels * static_cast<float>(lines.size())};
}

float UiDrawContext::fitTextSize(const UiRect& box, std::string_view text, const TextStyle& style) const {
  float pixels = px(style.size);
  if (style.bestFit) {
    // Taking the smaller value keeps a minSize above the wanted size from enlarging the text.
    const float minimum = std::min(pixels, px(style.minSize));
    // Each step shrinks by a tenth, such as 40, 36, 32.4, and measures again, since wrapping can
    // change with size. On reaching the minimum the loop ends without another measurement, so the
    // text may still overflow the box.
    for (int i = 0; i < 24 && pixels > minimum; ++i) {
      glm::vec2 size = measureText(text, pixels, style.bold, style.wrap ? box.width() : 0);
      if (size.x <= box.width() + 0.5f && size.y <= box.height() + 0.5f) break;
      pixels = std::max(minimum, pixels * 0.9f);
    }
  }
  return static_cast<float>(UiFonts::quantize(pixels));
}

void UiDrawContext::text(const UiRect& box, std::string_view text, const TextStyle& style) const {
  if (text.empty() || !fonts) return;
  const float pixels = fitTextSize(box, text, style);
  // The font is requested before the dry-run return, so a dry run still reaches the font store
  // with the fitted size.
  ImFont* font = fonts->get(pixels, style.bold);
  if (dryRun() || !font || style.color.a <= 0) return;
  auto lines = layoutLines(font, pixels, text, style.wrap ? box.width() : 0);
  const float total = pixels * static_cast<float>(lines.size());
  // The alignment's value counts row by row, three columns each: 4 gives row 1, column 1, centred
  // both ways.
  const int a = static_cast<int>(style.alignment);
  const int row = a / 3, column = a % 3;  // row 0 = upper; column 0 = left
  // The y-up position of the first line's upper edge; the lines below step down from it by the
  // font size.
  float top = row == 0 ? box.max.y : row == 1 ? box.center().y + total * 0.5f : box.min.y + total;
  const ImU32 main = color(style.color);
  // Follows the text's own alpha, so a fading label takes its shadow with it.
  const ImU32 shadowColor = color(Color{0, 0, 0, 0.5f * style.color.a});
  const ImU32 outlineColor = color(style.outline);
  // Shadow and outline distance grows with the text, at least one pixel: 48-pixel text gets 3.
  const float o = std::max(1.0f, std::round(pixels / 16.0f));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    float x = column == 0 ? box.min.x : column == 1 ? box.center().x - l.width * 0.5f : box.max.x - l.width;
    ImVec2 pos(std::round(x), std::round(screenHeight - (top - pixels * static_cast<float>(i))));
    if (style.shadow) list->AddText(font, pixels, ImVec2(pos.x, pos.y + o * 1.5f), shadowColor, l.begin, l.end);
    if (style.outline.a > 0) {
      // Eight shifted copies make the outline. They go in after the shadow and before the main
      // text, which has to come last to stay on top.
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
          if (dx || dy)
            list->AddText(font, pixels, ImVec2(pos.x + dx * o, pos.y + dy * o), outlineColor, l.begin, l.end);
    }
    list->AddText(font, pixels, pos, main, l.begin, l.end);
  }
}

}  // namespace bb
