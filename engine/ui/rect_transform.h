#pragma once
// Where a UI element sits inside its parent's rectangle, in the usual anchor model:
//   anchorMin/anchorMax  corners of the parent rectangle, as fractions 0..1 (equal = a point,
//                        apart = the element stretches with the parent)
//   pivot                the point of the element (fractions of its own size) that the position moves
//   anchoredPosition     the pivot's offset from the anchors' reference point, in reference pixels
//   sizeDelta            the size beyond the anchors' span, in reference pixels (for point anchors:
//                        the size itself)
// Reference pixels are the canvas's (1920 x 1080 by default, matched by height), so a layout
// reads the same on any screen. The object's local scale scales the rectangle about its pivot and
// everything inside it (buttons pop with a scale tween). Rotation is not applied to UI.
//
// An object without a RectTransform fills its parent's rectangle.
#include "engine/core/component.h"
#include "engine/ui/ui_rect.h"

#include <glm/vec2.hpp>

namespace bb {

class RectTransform : public Component {
  BB_COMPONENT(RectTransform)

 public:
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 anchoredPosition{0, 0};
  glm::vec2 sizeDelta{100, 100};

  static void declare(Fields& f);

  // Both anchors at one point of the parent, with a fixed size.
  void setPoint(glm::vec2 anchor, glm::vec2 position, glm::vec2 size);
  // Stretch between the anchors, with the edges inset by offsetMin (left, bottom) and
  // offsetMax (right, top; positive moves the edge outwards) in reference pixels.
  void setStretch(glm::vec2 anchorMinimum, glm::vec2 anchorMaximum, glm::vec2 offsetMin = {0, 0},
                  glm::vec2 offsetMax = {0, 0});

  // The rectangle inside a parent rectangle, with `scale` screen pixels per reference pixel.
  UiRect computeRect(const UiRect& parent, float scale) const;

  // The rectangle of the last layout, in screen pixels (empty before the first one).
  const UiRect& rect() const { return rect_; }

 private:
  friend class UiSystem;
  friend class UiScrollView;  // keeps the rectangle current while it scrolls
  UiRect rect_;
};

}  // namespace bb
