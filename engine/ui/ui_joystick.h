#pragma once
// A virtual joystick: a round base with a knob the finger drags within it. direction() is the
// knob's offset as a vector of length 0..1 (y up), with a dead zone at the centre so a resting
// thumb does not creep; on release the knob returns to the centre. Any finger can hold it, so a
// player can steer with one thumb and tap buttons with the other.
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_style.h"

#include <glm/vec2.hpp>

namespace bb {

class UiJoystick : public UiElement {
  BB_COMPONENT(UiJoystick)

 public:
  Color baseColor = Color{1, 1, 1, 0.22f};
  Color knobColor = Color{1, 1, 1, 0.9f};
  float knobSize = 0.42f;  // knob diameter as a fraction of the base's
  float deadZone = 0.12f;  // fraction of the travel
  bool interactable = true;

  static void declare(Fields& f);

  glm::vec2 direction() const;
  bool isHeld() const { return held_; }
  // The knob's raw offset (length 0..1), before the dead zone.
  glm::vec2 knobOffset() const { return knob_; }

  bool raycastTarget() const override { return true; }
  bool handlesPointer() const override { return true; }
  bool dragsItself() const override { return true; }
  bool selfInteractable() const override { return interactable; }
  void pointerDown(const UiPointer& p) override;
  void pointerDrag(const UiPointer& p) override;
  void pointerUp(const UiPointer& p, bool inside) override;
  void pointerCancel() override;
  void onDisable() override;
  void draw(UiDrawContext& ctx) override;

 private:
  void follow(glm::vec2 screenPos);
  float radius() const;
  glm::vec2 knob_{0, 0};
  bool held_ = false;
};

}  // namespace bb
