/*
 * Turns a finger's position into a knob offset measured in base radii, and that offset into a
 * steering vector. Press and drag both go through follow(), which writes knob_; direction() and
 * draw() read it. Release, cancel and disabling all end in pointerCancel(), which centres the
 * knob.
 */
#include "engine/ui/ui_joystick.h"

#include "engine/ui/ui_draw.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace bb {

void UiJoystick::declare(Fields& f) {
  f.field("baseColor", &UiJoystick::baseColor)
      .field("knobColor", &UiJoystick::knobColor)
      .field("knobSize", &UiJoystick::knobSize)
      .field("deadZone", &UiJoystick::deadZone)
      .field("interactable", &UiJoystick::interactable);
}

float UiJoystick::radius() const { return std::min(rect().width(), rect().height()) * 0.5f; }

glm::vec2 UiJoystick::direction() const {
  const float len = glm::length(knob_);
  // The 0.95 cap keeps the divisor 1 - dz below from reaching zero.
  const float dz = std::clamp(deadZone, 0.0f, 0.95f);
  // With dz 0.12, a length of 0.56 gives (0.56 - 0.12) / 0.88 = 0.5.
  if (len <= dz || len == 0) return {0, 0};
  // Rescaled so the output still runs from 0 just outside the dead zone to 1 at the rim.
  return knob_ / len * ((std::min(len, 1.0f) - dz) / (1 - dz));
}

void UiJoystick::follow(glm::vec2 p) {
  const float r = radius();
  // A rectangle without area has no radius to divide by, so the knob stays where it was.
  if (r <= 0) return;
  glm::vec2 off = (p - rect().center()) / r;
  const float len = glm::length(off);
  if (len > 1) off /= len;
  knob_ = off;
}

void UiJoystick::pointerDown(const UiPointer& p) {
  held_ = true;
  follow(p.position);
}

void UiJoystick::pointerDrag(const UiPointer& p) {
  if (held_) follow(p.position);
}

void UiJoystick::pointerUp(const UiPointer&, bool) { pointerCancel(); }

void UiJoystick::pointerCancel() {
  held_ = false;
  knob_ = {0, 0};
}

void UiJoystick::onDisable() { pointerCancel(); }

void UiJoystick::draw(UiDrawContext& ctx) {
  const glm::vec2 c = rect().center();
  const float r = radius();
  const float kr = r * std::clamp(knobSize, 0.1f, 0.9f);
  ctx.circle(c, r, baseColor);
  ctx.ring(c, r - ctx.px(2), Color{1, 1, 1, std::min(1.0f, baseColor.a * 2)}, std::max(2.0f, ctx.px(4)));
  // Travel is r - kr, so at full offset the knob touches the rim from inside: r 100 and kr 42
  // allow 58.
  const glm::vec2 k = c + knob_ * (r - kr);
  ctx.circle(k - glm::vec2(0, ctx.px(5)), kr, ui_style::kShadow);
  ctx.circle(k, kr, held_ ? ui_style::lighter(knobColor, 0.3f) : knobColor);
}

}  // namespace bb
