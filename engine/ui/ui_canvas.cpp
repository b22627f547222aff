/*
 * Computes a canvas's scale from the screen size and keeps the UI system's list of canvases in
 * step with which ones are enabled.
 */
#include "engine/ui/ui_canvas.h"

#include "engine/core/math.h"
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

namespace bb {

void UiCanvas::declare(Fields& f) {
  f.field("sortOrder", &UiCanvas::sortOrder)
      .field("referenceResolution", &UiCanvas::referenceResolution)
      .field("matchWidthOrHeight", &UiCanvas::matchWidthOrHeight);
}

float UiCanvas::scaleFor(glm::vec2 screen) const {
  // A zero or negative size has no usable logarithm, so the scale falls back to 1.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  // Blending in log space keeps the blend symmetric: half way between x2 and x0.5 is x1.
  const float lw = std::log2(screen.x / referenceResolution.x);
  const float lh = std::log2(screen.y / referenceResolution.y);
  const float m = clamp01(matchWidthOrHeight);
  // For 2400 x 1080 against 1920 x 1080, a match of 0 gives 1.25, 1 gives 1, and 0.5 gives about
  // 1.118.
  return std::exp2(lw + (lh - lw) * m);
}

void UiCanvas::onCreate() { order_ = engine().system<UiSystem>().nextCanvasOrder(); }

void UiCanvas::onEnable() { engine().system<UiSystem>().addCanvas(*this); }

void UiCanvas::onDisable() {
  if (UiSystem* ui = engine().findSystem<UiSystem>()) ui->removeCanvas(*this);
}

void UiCanvasGroup::declare(Fields& f) {
  f.field("alpha", &UiCanvasGroup::alpha)
      .field("interactable", &UiCanvasGroup::interactable)
      .field("blocksRaycasts", &UiCanvasGroup::blocksRaycasts);
}

}  // namespace bb
