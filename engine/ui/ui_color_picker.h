#pragma once
// A colour picker for the properties panel: Dear ImGui's saturation/value square with a hue bar
// (and an alpha bar when showAlpha) inside a rounded HUD panel with a swatch of the colour.
// onColorChanged is raised with each change a finger makes.
#include "engine/core/event.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_style.h"

namespace bb {

class UiColorPicker : public UiElement {
  BB_COMPONENT(UiColorPicker)

 public:
  Color color = Color::white();
  bool showAlpha = false;
  bool interactable = true;
  Color backgroundColor = ui_style::kPanel;
  float cornerRadius = ui_style::kCornerRadius;

  Event<Color> onColorChanged;

  static void declare(Fields& f);

  bool raycastTarget() const override { return true; }
  bool handlesPointer() const override { return true; }
  bool dragsItself() const override { return true; }
  bool selfInteractable() const override { return interactable; }
  void draw(UiDrawContext& ctx) override;

  // Where the picker's square was drawn last frame (for scripted touches and tests).
  const UiRect& pickerSquare() const { return square_; }

 private:
  UiRect square_;
};

}  // namespace bb
