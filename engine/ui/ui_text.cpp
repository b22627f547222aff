/*
 * Publishes the label's settings by name and draws its string with those settings packed into a
 * TextStyle.
 */
#include "engine/ui/ui_text.h"

namespace bb {

void UiText::declare(Fields& f) {
  f.field("text", &UiText::text)
      .field("fontSize", &UiText::fontSize)
      .field("color", &UiText::color)
      .field("alignment", &UiText::alignment)
      .field("bold", &UiText::bold)
      .field("wrap", &UiText::wrap)
      .field("bestFit", &UiText::bestFit)
      .field("minFontSize", &UiText::minFontSize)
      .field("shadow", &UiText::shadow)
      .field("outlineColor", &UiText::outlineColor)
      .field("raycastTarget", &UiText::raycast);
}

// Built afresh from the fields for each draw, so a changed colour, size or wrap setting shows in
// the next frame with no further call.
TextStyle UiText::style() const {
  TextStyle s;
  s.size = fontSize;
  s.color = color;
  s.bold = bold;
  s.alignment = alignment;
  s.wrap = wrap;
  s.bestFit = bestFit;
  s.minSize = minFontSize;
  s.shadow = shadow;
  s.outline = outlineColor;
  return s;
}

void UiText::draw(UiDrawContext& ctx) { ctx.text(rect(), text, style()); }

}  // namespace bb
