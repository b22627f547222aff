/*
 * Turns finger events into clicks and draws the button's body, gloss, icon and label. The pointer
 * handlers keep a count of fingers holding the button and whether the finger is over it;
 * isPressed() joins the two, and draw() reads it to sink the body. A release inside ends in
 * click(), which raises onClick.
 */
#include "engine/ui/ui_button.h"

#include "engine/ui/ui_draw.h"

namespace bb {

void UiButton::declare(Fields& f) {
  f.field("interactable", &UiButton::interactable)
      .field("normalColor", &UiButton::normalColor)
      .field("pressedColor", &UiButton::pressedColor)
      .field("disabledColor", &UiButton::disabledColor)
      .field("label", &UiButton::label)
      .field("labelSize", &UiButton::labelSize)
      .field("labelColor", &UiButton::labelColor)
      .field("boldLabel", &UiButton::boldLabel)
      .field("icon", &UiButton::icon)
      .field("iconColor", &UiButton::iconColor)
      .field("cornerRadius", &UiButton::cornerRadius)
      .field("shadow", &UiButton::shadow);
}

void UiButton::click() {
  // Checked at the moment of the click, so a button made non-interactable while held raises
  // nothing on release.
  if (interactable && interactableInHierarchy() && isActiveAndEnabled()) onClick.raise();
}

void UiButton::pointerDown(const UiPointer&) {
  ++presses_;
  over_ = true;
}

void UiButton::pointerDrag(const UiPointer& p) { over_ = p.over; }

void UiButton::pointerUp(const UiPointer&, bool inside) {
  // After onDisable() has zeroed the count, a late release ends here, neither clicking nor taking
  // the count below zero.
  if (presses_ == 0) return;
  if (--presses_ == 0) over_ = false;
  if (inside) click();
}

void UiButton::pointerCancel() {
  if (presses_ > 0 && --presses_ == 0) over_ = false;
}

void UiButton::onDisable() {
  presses_ = 0;
  over_ = false;
}

void UiButton::draw(UiDrawContext& ctx) {
  const bool enabled = interactable && ctx.interactable;
  const bool down = enabled && isPressed();
  const Color body = !enabled ? disabledColor : down ? pressedColor : normalColor;
  // Pressed, the body sinks onto its shadow.
  const float drop = shadow ? ui_style::kShadowOffset : 0;
  UiRect r = rect();
  // UI space is y up, so the negative offset moves the body down. It sinks by 0.6 of the drop and
  // keeps 0.4 as its shadow offset, which leaves the shadow in place: for a drop of 10, 6 and 4.
  if (down) r = r.offset({0, -ctx.px(drop * 0.6f)});
  if (body.a > 0) {
    // The gloss lies inside the border band, so drawing it after the border looks the same.
    ctx.panel(r, body, cornerRadius, shadow ? (down ? drop * 0.4f : drop) : 0, ui_style::darker(body, 0.6f), 3);
    // A soft highlight on the upper half gives the body some volume.
    UiRect gloss{{r.min.x + ctx.px(4), r.center().y}, {r.max.x - ctx.px(4), r.max.y - ctx.px(4)}};
    ctx.rect(gloss, Color{1, 1, 1, 0.14f * body.a}, cornerRadius - 4, ImDrawFlags_RoundCornersTop);
  }
  UiRect inner = r.inset(ctx.px(14), ctx.px(8));
  Color labelTint = labelColor;
  if (!enabled) labelTint.a *= 0.6f;
  TextStyle style;
  style.size = labelSize;
  style.color = labelTint;
  style.bold = boldLabel;
  style.wrap = false;
  style.bestFit = true;
  style.minSize = labelSize * 0.45f;
  style.shadow = true;
  if (icon) {
    UiRect iconBox = inner;
    // min.y is the bottom edge: with a label, an inner height of 100 gives the icon the upper 68
    // and the label the lower 32.
    if (!label.empty()) iconBox.min.y = inner.min.y + inner.height() * 0.32f;
    Color tint = iconColor;
    if (!enabled) tint.a *= 0.6f;
    ctx.sprite(iconBox.inset(ctx.px(2)), *icon, tint, true);
    if (!label.empty()) {
      UiRect labelBox = inner;
      labelBox.max.y = iconBox.min.y;
      style.size = labelSize * 0.7f;
      ctx.text(labelBox, label, style);
    }
  } else {
    ctx.text(inner, label, style);
  }
}

}  // namespace bb
