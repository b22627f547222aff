#pragma once
// A scrolling viewport: its content (a child object with a RectTransform, bigger than the view)
// is dragged by a finger along the enabled axes, keeps gliding after a flick and slows down, and
// turns with the mouse wheel. Content is clipped to the view, for drawing and for touches. A drag
// that starts on a button inside (the item bar) scrolls, and the button does not click.
//
// The content never scrolls past its edges: its left edge stays at or left of the view's, its
// right edge at or right of it (the same vertically); content smaller than the view stays put.
#include "engine/core/component.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_style.h"

#include <glm/vec2.hpp>

namespace bb {

class RectTransform;

class UiScrollView : public UiElement {
  BB_COMPONENT(UiScrollView)

 public:
  bool horizontal = false;
  bool vertical = true;
  Ref<SceneObject> content;  // none: the first child
  bool inertia = true;
  float decelerationRate = 0.135f;  // share of the speed left after one second
  float scrollSensitivity = 90;     // reference pixels per wheel step
  Color backgroundColor = Color::clear();
  float cornerRadius = 0;
  bool interactable = true;

  static void declare(Fields& f);

  // 0 shows the start (left, top), 1 the end (right, bottom), per axis; 0 on an axis that fits.
  glm::vec2 normalizedPosition() const;
  void setNormalizedPosition(glm::vec2 n);
  // Moves the content by screen pixels (within its limits); returns how far it really moved.
  glm::vec2 scrollBy(glm::vec2 pixels);
  glm::vec2 velocity() const { return velocity_; }
  void stopMovement() { velocity_ = {0, 0}; }

  bool raycastTarget() const override { return true; }
  bool handlesPointer() const override { return true; }
  bool dragsItself() const override { return true; }
  bool selfInteractable() const override { return interactable; }
  void pointerDown(const UiPointer& p) override;
  void pointerDrag(const UiPointer& p) override;
  void pointerUp(const UiPointer& p, bool inside) override;
  void pointerCancel() override;
  bool wheel(glm::vec2 delta) override;
  void update() override;
  void onDisable() override { pointerCancel(); }
  void draw(UiDrawContext& ctx) override;

 private:
  RectTransform* contentTransform() const;
  bool dragging_ = false;
  glm::vec2 velocity_{0, 0};  // screen pixels per second
};

}  // namespace bb
