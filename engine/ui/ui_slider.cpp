/*
 * Maps a finger's x to a value and the value back to a handle position, both over a travel that
 * stops one handle radius short of each end. Press and drag share a path: valueAt() gives the raw
 * value, and setValue() passes it through clampValue(), stores it and raises the event if it
 * differs.
 */
#include "engine/ui/ui_slider.h"

#include "engine/core/math.h"
#include "engine/ui/ui_draw.h"

#include <algorithm>
#include <cmath>

namespace bb {

void UiSlider::declare(Fields& f) {
  f.field("minValue", &UiSlider::minValue)
      .field("maxValue", &UiSlider::maxValue)
      .field("value", &UiSlider::value)
      .field("wholeNumbers", &UiSlider::wholeNumbers)
      .field("interactable", &UiSlider::interactable)
      .field("fillColor", &UiSlider::fillColor)
      .field("trackColor", &UiSlider::trackColor)
      .field("handleColor", &UiSlider::handleColor);
}

float UiSlider::clampValue(float v) const {
  // The ends may be given in reverse order; std::clamp needs them sorted.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  // In a range of 0.5..3.7, 3.6 rounds to 4 and is brought back to 3. A range such as 0.2..0.8
  // holds no whole number, so the value stays unrounded.
  if (wholeNumbers && std::ceil(lo) <= std::floor(hi)) v = std::clamp(std::round(v), std::ceil(lo), std::floor(hi));
  return v;
}

void UiSlider::setValueWithoutNotify(float v) { value = clampValue(v); }

void UiSlider::setValue(float v) {
  float c = clampValue(v);
  if (c == value) return;
  value = c;
  // Raised after storing, so a listener that sets the same value again causes no second event.
  onValueChanged.raise(value);
}

float UiSlider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  return clamp01((value - minValue) / (maxValue - minValue));
}

float UiSlider::valueAt(float screenX) const {
  const UiRect& r = rect();
  const float travel = r.width() - 2 * handleRadius();
  if (travel <= 0) return minValue;
  // At width 200 and height 40 the travel is 160, so a finger 60 from the left edge gives 0.25.
  const float t = clamp01((screenX - r.min.x - handleRadius()) / travel);
  return minValue + (maxValue - minValue) * t;
}

void UiSlider::pointerDown(const UiPointer& p) { setValue(valueAt(p.position.x)); }

void UiSlider::pointerDrag(const UiPointer& p) { setValue(valueAt(p.position.x)); }

void UiSlider::draw(UiDrawContext& ctx) {
  const UiRect& r = rect();
  const bool enabled = interactable && ctx.interactable;
  const float hr = handleRadius();
  const float trackH = r.height() * 0.36f;
  UiRect track{{r.min.x + hr * 0.3f, r.center().y - trackH * 0.5f},
               {r.max.x - hr * 0.3f, r.center().y + trackH * 0.5f}};
  const float radius = trackH * 0.5f / ctx.scale;
  ctx.rect(track, trackColor, radius);
  const float hx = r.min.x + hr + (r.width() - 2 * hr) * normalizedValue();
  UiRect fill = track;
  // At the lowest value the handle's centre lies slightly less than trackH from the track's start;
  // this minimum leaves room for both rounded ends.
  fill.max.x = std::max(hx, track.min.x + trackH);
  ctx.rect(fill, enabled ? fillColor : ui_style::kDisabled, radius);
  const glm::vec2 c{hx, r.center().y};
  ctx.circle(c - glm::vec2(0, ctx.px(4)), hr * 0.92f, ui_style::kShadow);
  ctx.circle(c, hr * 0.9f, handleColor);
  ctx.ring(c, hr * 0.9f, ui_style::darker(enabled ? fillColor : ui_style::kDisabled, 0.8f), std::max(2.0f, ctx.px(4)));
}

}  // namespace bb
