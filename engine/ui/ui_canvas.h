#pragma once
// The root of a UI tree and the groups inside it.
//
// A UiCanvas covers the whole screen and scales its contents from a reference resolution, so a
// layout written for 1920 x 1080 reads the same on a phone: screen pixels per reference pixel is
// the screen's height over the reference height (matchWidthOrHeight 1), its width over the
// reference width (0), or a blend of the two in between. Canvases draw in sortOrder (higher on
// top); canvases of equal order in creation order.
//
// A UiCanvasGroup fades its subtree (alpha multiplies down the hierarchy), can make it
// non-interactable (drawn, blocks touches, answers nothing) or let touches fall through it.
#include "engine/core/component.h"

#include <glm/vec2.hpp>

namespace bb {

class UiCanvas : public Component {
  BB_COMPONENT(UiCanvas)

 public:
  int sortOrder = 0;
  glm::vec2 referenceResolution{1920, 1080};
  float matchWidthOrHeight = 1;  // 0 = width, 1 = height

  static void declare(Fields& f);

  // Screen pixels per reference pixel on a screen of this size.
  float scaleFor(glm::vec2 screenSize) const;

  // The UI finds its canvases from these, not by searching every component of the scene.
  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  // Canvases of equal sortOrder draw in the order they were made.
  uint64_t creationOrder() const { return order_; }

 private:
  uint64_t order_ = 0;
};

class UiCanvasGroup : public Component {
  BB_COMPONENT(UiCanvasGroup)

 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;

  static void declare(Fields& f);
};

}  // namespace bb
