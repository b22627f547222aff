/*
 * Scrolls by shifting the content's anchoredPosition; dragging, the wheel, gliding and
 * setNormalizedPosition() all pass through scrollBy(), which enforces the limits. During a drag
 * the distance it returns, not the distance asked for, feeds velocity_, so pushing against an edge
 * builds no speed. After release update() spends that velocity frame by frame until friction or an
 * edge ends it.
 */
#include "engine/ui/ui_scroll_view.h"

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_draw.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace bb {

void UiScrollView::declare(Fields& f) {
  f.field("horizontal", &UiScrollView::horizontal)
      .field("vertical", &UiScrollView::vertical)
      .field("content", &UiScrollView::content)
      .field("inertia", &UiScrollView::inertia)
      .field("decelerationRate", &UiScrollView::decelerationRate)
      .field("scrollSensitivity", &UiScrollView::scrollSensitivity)
      .field("backgroundColor", &UiScrollView::backgroundColor)
      .field("cornerRadius", &UiScrollView::cornerRadius)
      .field("interactable", &UiScrollView::interactable);
}

RectTransform* UiScrollView::contentTransform() const {
  SceneObject* c = content.get();
  if (!c && transform().childCount() > 0) c = &transform().child(0).object();
  return c ? c->getComponent<RectTransform>() : nullptr;
}

glm::vec2 UiScrollView::scrollBy(glm::vec2 shift) {
  RectTransform* ct = contentTransform();
  if (!ct || uiScale() <= 0) return {0, 0};
  const UiRect& view = rect();
  const UiRect& c = ct->rect();
  auto axis = [](bool on, float shiftA, float cMin, float cMax, float vMin, float vMax) {
    if (!on || cMax - cMin <= vMax - vMin) return 0.0f;
    // Moving by s keeps cMin + s <= vMin and cMax + s >= vMax.
    return std::clamp(shiftA, vMax - cMax, vMin - cMin);
  };
  // For a view of 0..100 and content at -50..150, the shift is held to -50..50. An axis that is
  // switched off, or whose content fits, gives 0.
  glm::vec2 s{axis(horizontal, shift.x, c.min.x, c.max.x, view.min.x, view.max.x),
              axis(vertical, shift.y, c.min.y, c.max.y, view.min.y, view.max.y)};
  if (s == glm::vec2(0, 0)) return s;
  // The shift is in screen pixels and anchoredPosition in unscaled units: at a scale of 2, 30
  // pixels add 15.
  ct->anchoredPosition += s / uiScale();
  // The next layout would say the same; keep the rectangle current for more moves this frame.
  ct->rect_ = ct->rect_.offset(s);
  return s;
}

glm::vec2 UiScrollView::normalizedPosition() const {
  RectTransform* ct = contentTransform();
  if (!ct) return {0, 0};
  const UiRect& v = rect();
  const UiRect& c = ct->rect();
  glm::vec2 n{0, 0};
  if (c.width() > v.width()) n.x = (v.min.x - c.min.x) / (c.width() - v.width());
  // Measured between the top edges because y points up: with a view of 0..100 and content 300
  // high, a content top at 100 gives 0 and at 300 gives 1.
  if (c.height() > v.height()) n.y = (c.max.y - v.max.y) / (c.height() - v.height());
  return glm::clamp(n, glm::vec2(0), glm::vec2(1));
}

void UiScrollView::setNormalizedPosition(glm::vec2 n) {
  RectTransform* ct = contentTransform();
  if (!ct) return;
  n = glm::clamp(n, glm::vec2(0), glm::vec2(1));
  const UiRect& v = rect();
  const UiRect& c = ct->rect();
  glm::vec2 shift{0, 0};
  // The inverse of normalizedPosition(): for a view of 0..100 and content 300 wide, n.x = 0.5 puts
  // the left edge at -100.
  if (c.width() > v.width()) shift.x = (v.min.x - n.x * (c.width() - v.width())) - c.min.x;
  if (c.height() > v.height()) shift.y = (v.max.y + n.y * (c.height() - v.height())) - c.max.y;
  // An axis that is not enabled keeps its place, since scrollBy() ignores its share.
  scrollBy(shift);
  velocity_ = {0, 0};
}

void UiScrollView::pointerDown(const UiPointer&) {
  dragging_ = true;
  // Touching gliding content stops it at once.
  velocity_ = {0, 0};
}

void UiScrollView::pointerDrag(const UiPointer& p) {
  if (!dragging_) return;
  const glm::vec2 moved = scrollBy(p.delta);
  const float dt = engine().time().unscaledDeltaTime;
  // From rest, two frames at 500 pixels per second give 300, then 420.
  if (dt > 0) velocity_ = glm::mix(velocity_, moved / dt, 0.6f);  // smoothed: one jerky frame is no flick
}

void UiScrollView::pointerUp(const UiPointer&, bool) {
  dragging_ = false;
  if (!inertia) velocity_ = {0, 0};
}

void UiScrollView::pointerCancel() {
  dragging_ = false;
  velocity_ = {0, 0};
}

bool UiScrollView::wheel(glm::vec2 d) {
  if (!interactable || (!horizontal && !vertical)) return false;
  const float step = scrollSensitivity * uiScale();
  glm::vec2 shift{0, 0};
  if (vertical) {
    shift.y = -d.y * step;  // wheel towards the player shows what is further down
    if (horizontal) shift.x = -d.x * step;
  } else {
    shift.x = (d.y - d.x) * step;  // a horizontal bar turns the ordinary wheel into sideways scrolling
  }
  scrollBy(shift);
  velocity_ = {0, 0};
  // True even at an edge, where nothing moved.
  return true;
}

void UiScrollView::update() {
  if (dragging_ || velocity_ == glm::vec2(0, 0)) return;
  const float dt = engine().time().unscaledDeltaTime;
  if (dt <= 0) return;
  const glm::vec2 want = velocity_ * dt;
  const glm::vec2 moved = scrollBy(want);
  // Stopped by an edge: that axis is done.
  if (std::abs(moved.x) < std::abs(want.x) * 0.5f) velocity_.x = 0;
  // A final step cut short by less than half keeps its speed; the next one, with no room left,
  // clears it.
  if (std::abs(moved.y) < std::abs(want.y) * 0.5f) velocity_.y = 0;
  // The power makes slowing independent of frame rate: two steps of half a second multiply to the
  // same share as one of a second.
  velocity_ *= std::pow(clamp01(decelerationRate), dt);
  // Decay alone only approaches zero, so a slow glide is cut off here and later updates return
  // early.
  if (glm::length(velocity_) < 20) velocity_ = {0, 0};
}

void UiScrollView::draw(UiDrawContext& ctx) { ctx.rect(rect(), backgroundColor, cornerRadius); }

}  // namespace bb
