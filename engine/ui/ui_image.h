#pragma once
// A coloured rectangle (square or rounded), or a sprite tinted by the colour: panels, icons,
// bars. fillAmount < 1 draws only the left part (health and progress bars).
#include "engine/render/sprite.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_style.h"

namespace bb {

class UiImage : public UiElement {
  BB_COMPONENT(UiImage)

 public:
  Color color = Color::white();
  SpritePtr sprite;            // none: a plain shape in `color`
  float cornerRadius = 0;      // reference pixels
  bool preserveAspect = true;  // sprites keep their proportions inside the rectangle
  bool shadow = false;
  Color outlineColor = Color::clear();
  float outlineWidth = 0;  // reference pixels
  float fillAmount = 1;    // 0..1 from the left
  bool raycast = true;     // blocks touches (written "raycastTarget" in templates)

  static void declare(Fields& f);

  bool raycastTarget() const override { return raycast; }
  void draw(UiDrawContext& ctx) override;
};

}  // namespace bb
