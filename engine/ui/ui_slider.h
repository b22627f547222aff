#pragma once
// A horizontal slider: a rounded track filled up to a round handle. Touching it moves the handle
// to the finger and dragging follows it; onValueChanged is raised for every change of value
// (by a finger or by setValue), never for a value that stays the same.
#include "engine/core/event.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_style.h"

namespace bb {

class UiSlider : public UiElement {
  BB_COMPONENT(UiSlider)

 public:
  float minValue = 0;
  float maxValue = 1;
  float value = 0;
  bool wholeNumbers = false;
  bool interactable = true;
  Color fillColor = ui_style::kAccent;
  Color trackColor = ui_style::kTrack;
  Color handleColor = Color::white();

  Event<float> onValueChanged;

  static void declare(Fields& f);

  // Clamped to the range (and rounded for whole numbers); raises onValueChanged when it changes.
  void setValue(float v);
  void setValueWithoutNotify(float v);
  float normalizedValue() const;
  // The value a finger at this screen x would give.
  float valueAt(float screenX) const;

  bool raycastTarget() const override { return true; }
  bool handlesPointer() const override { return true; }
  bool dragsItself() const override { return true; }
  bool selfInteractable() const override { return interactable; }
  void pointerDown(const UiPointer& p) override;
  void pointerDrag(const UiPointer& p) override;
  void draw(UiDrawContext& ctx) override;

 private:
  float clampValue(float v) const;
  float handleRadius() const { return rect().height() * 0.5f; }
};

}  // namespace bb
