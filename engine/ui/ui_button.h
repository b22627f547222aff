#pragma once
// A tappable button: a rounded, coloured body with a drop shadow that sinks when pressed, and a
// bold label and/or an icon. onClick is raised once per tap that goes down and comes up on the
// button (a finger that slides off and lifts elsewhere does not click), at the start of the frame.
#include "engine/core/event.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_style.h"

#include <string>

namespace bb {

class UiButton : public UiElement {
  BB_COMPONENT(UiButton)

 public:
  bool interactable = true;
  Color normalColor = ui_style::kAccent;
  Color pressedColor = ui_style::kAccentPressed;
  Color disabledColor = ui_style::kDisabled;
  std::string label;
  float labelSize = 40;  // reference pixels; shrinks to fit
  Color labelColor = ui_style::kText;
  bool boldLabel = true;
  SpritePtr icon;
  Color iconColor = Color::white();
  float cornerRadius = ui_style::kCornerRadius;
  bool shadow = true;

  Event<> onClick;

  static void declare(Fields& f);

  // Pressed and the finger still on it (what the player sees as held down).
  bool isPressed() const { return presses_ > 0 && over_; }
  // Clicks as a tap would (when interactable).
  void click();

  bool raycastTarget() const override { return true; }
  bool handlesPointer() const override { return true; }
  bool selfInteractable() const override { return interactable; }
  void pointerDown(const UiPointer& p) override;
  void pointerDrag(const UiPointer& p) override;
  void pointerUp(const UiPointer& p, bool inside) override;
  void pointerCancel() override;
  void onDisable() override;
  void draw(UiDrawContext& ctx) override;

 private:
  int presses_ = 0;  // fingers holding it: two fingers tapping it are two clicks
  bool over_ = false;
};

}  // namespace bb
