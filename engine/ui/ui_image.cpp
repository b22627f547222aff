/*
 * Draws a sprite, or a plain shape with optional shadow and outline that can be cut short as a
 * bar.
 */
#include "engine/ui/ui_image.h"

#include "engine/core/math.h"
#include "engine/ui/ui_draw.h"

#include <algorithm>

namespace bb {

void UiImage::declare(Fields& f) {
  f.field("color", &UiImage::color)
      .field("sprite", &UiImage::sprite)
      .field("cornerRadius", &UiImage::cornerRadius)
      .field("preserveAspect", &UiImage::preserveAspect)
      .field("shadow", &UiImage::shadow)
      .field("outlineColor", &UiImage::outlineColor)
      .field("outlineWidth", &UiImage::outlineWidth)
      .field("fillAmount", &UiImage::fillAmount)
      .field("raycastTarget", &UiImage::raycast);
}

void UiImage::draw(UiDrawContext& ctx) {
  UiRect r = rect();
  const float fill = clamp01(fillAmount);
  // An empty bar draws nothing at all, not even its outline.
  if (fill <= 0) return;
  if (sprite) {
    ctx.sprite(r, *sprite, color, preserveAspect);
    return;
  }
  if (fill >= 1) {
    ctx.panel(r, color, cornerRadius, shadow ? ui_style::kShadowOffset : 0, outlineColor, outlineWidth);
    return;
  }
  if (shadow) ctx.shadow(r, cornerRadius);
  UiRect shown = r;
  shown.max.x = r.min.x + r.width() * fill;
  // A thin rounded bar cannot have corners wider than itself.
  const float radius = std::min(cornerRadius, shown.width() / (2 * ctx.scale));
  // The shadow and outline keep the full rectangle; only the fill is cut. At scale 2, 5 pixels
  // shown limit the radius to 1.25 reference pixels, half the shown width.
  ctx.rect(shown, color, radius);
  ctx.border(r, outlineColor, cornerRadius, outlineWidth);
}

}  // namespace bb
