#pragma once
// A text label: size in reference pixels, colour, alignment in its rectangle, bold, wrapping,
// shrink-to-fit, and a drop shadow or outline so it reads over the busy game world.
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_element.h"

#include <string>

namespace bb {

class UiText : public UiElement {
  BB_COMPONENT(UiText)

 public:
  std::string text;
  float fontSize = 36;
  Color color = ui_style::kText;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool bold = false;
  bool wrap = true;
  bool bestFit = false;
  float minFontSize = 14;
  bool shadow = true;
  Color outlineColor = Color::clear();
  bool raycast = false;

  static void declare(Fields& f);

  TextStyle style() const;
  bool raycastTarget() const override { return raycast; }
  void draw(UiDrawContext& ctx) override;
};

}  // namespace bb
