/*
 * Draws the picker panel with its colour swatch and runs Dear ImGui's colour picker inside it. The
 * component's own colour is copied into ImGui's array each draw and written back when ImGui
 * reports a change; listeners then hear of it through a deferred call.
 */
#include "engine/ui/ui_color_picker.h"

#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_system.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

namespace bb {

void UiColorPicker::declare(Fields& f) {
  f.field("color", &UiColorPicker::color)
      .field("showAlpha", &UiColorPicker::showAlpha)
      .field("interactable", &UiColorPicker::interactable)
      .field("backgroundColor", &UiColorPicker::backgroundColor)
      .field("cornerRadius", &UiColorPicker::cornerRadius);
}

void UiColorPicker::draw(UiDrawContext& ctx) {
  const UiRect& r = rect();
  const float pixels = static_cast<float>(UiFonts::quantize(ctx.px(26)));
  // Requested ahead of the dry-run return, so a dry run still asks for this font size.
  ImFont* font = ctx.fonts->get(pixels, false);
  if (ctx.dryRun() || !font) return;
  const bool enabled = interactable && ctx.interactable;
  ctx.shadow(r, cornerRadius);
  ctx.rect(r, backgroundColor, cornerRadius);
  ctx.border(r, ui_style::kFieldBorder, cornerRadius, 3);

  const float pad = ctx.px(18);
  UiRect inner = r.inset(pad);
  // A swatch of the colour along the bottom, the picker above it.
  const float swatchH = std::min(inner.height() * 0.18f, ctx.px(64));
  UiRect swatch{inner.min, {inner.max.x, inner.min.y + swatchH}};
  ctx.rect(swatch, Color{color.r, color.g, color.b, 1}, 10);
  ctx.border(swatch, ui_style::kFieldBorder, 10, 2);
  inner.min.y = swatch.max.y + pad * 0.6f;

  // The ID keeps several pickers apart, as they all use the same "##picker" label. Each push from
  // here on needs its matching pop below, including the three style variables.
  ImGui::PushID(this);
  const bool mine = ctx.ui && ctx.ui->imguiPointerOwner() == this;
  // ImGui has one pointer, so only the picker that currently owns it reacts; the others are drawn
  // but take no input.
  ImGui::PushItemFlag(ImGuiItemFlags_Disabled, !(enabled && mine));
  ImGui::PushFont(font);
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ctx.alpha);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ctx.px(6), ctx.px(8)));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemInnerSpacing, ImVec2(ctx.px(14), ctx.px(8)));
  // ImGui sizes the bars from the frame height and the square from what is left of the width;
  // choose the width so the whole picker fits the height too.
  const float bar = ImGui::GetFrameHeight();
  const float bars = (showAlpha ? 2.0f : 1.0f) * (bar + ctx.px(14));
  // With a frame height of 42, a gap of 14 and no alpha bar, the bars take 56. An inner area of
  // 400 x 300 then gives a side of min(300, 344) = 300 and a width of 356. The side stays at least
  // 40 reference pixels.
  const float side = std::max(ctx.px(40), std::min(inner.height(), inner.width() - bars));
  const float width = side + bars;
  const glm::vec2 topLeft{inner.center().x - width * 0.5f, inner.max.y};
  ImGui::SetCursorScreenPos(ctx.im(topLeft));
  ImGui::SetNextItemWidth(width);
  square_ = UiRect{{topLeft.x, topLeft.y - side}, {topLeft.x + side, topLeft.y}};
  float c[4] = {color.r, color.g, color.b, color.a};
  ImGuiColorEditFlags flags = ImGuiColorEditFlags_NoSidePreview | ImGuiColorEditFlags_NoSmallPreview |
                              ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoLabel |
                              ImGuiColorEditFlags_PickerHueBar | ImGuiColorEditFlags_NoTooltip |
                              ImGuiColorEditFlags_DisplayRGB;
  flags |= showAlpha ? ImGuiColorEditFlags_AlphaBar : ImGuiColorEditFlags_NoAlpha;
  const bool changed = ImGui::ColorPicker4("##picker", c, flags);
  ImGui::PopStyleVar(3);
  ImGui::PopFont();
  ImGui::PopItemFlag();
  ImGui::PopID();

  if (changed) {
    // Without the alpha bar the colour keeps the alpha it had.
    color = Color{c[0], c[1], c[2], showAlpha ? c[3] : color.a};
    Ref<Component> self(this);
    Color value = color;
    // The lambda holds a Ref and looks the picker up again when it runs, raising nothing if it is
    // gone. The value is captured, so a later change to the colour does not alter what this event
    // reports.
    ctx.ui->defer([self, value] {
      if (auto* p = static_cast<UiColorPicker*>(self.get())) p->onColorChanged.raise(value);
    });
  }
}

}  // namespace bb
