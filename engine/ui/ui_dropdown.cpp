/*
 * Holds a choice from a list of strings, drawn as a closed field and, while open, a list of rows
 * beside it. setOpen registers the dropdown with the UiSystem or releases it. drawList recomputes
 * the list's rectangle and scroll, which optionAt reads to turn a point into an option. setValue
 * and select notify of a change, setValueWithoutNotify does not.
 */
#include "engine/ui/ui_dropdown.h"

#include "engine/core/engine.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

namespace bb {

void UiDropdown::declare(Fields& f) {
  f.field("options", &UiDropdown::options)
      .field("value", &UiDropdown::value)
      .field("interactable", &UiDropdown::interactable)
      .field("fontSize", &UiDropdown::fontSize)
      .field("color", &UiDropdown::color)
      .field("textColor", &UiDropdown::textColor)
      .field("listColor", &UiDropdown::listColor)
      .field("highlightColor", &UiDropdown::highlightColor)
      .field("maxVisibleOptions", &UiDropdown::maxVisibleOptions);
}

void UiDropdown::setValueWithoutNotify(int v) {
  // An empty list stores 0, since clamp needs an upper bound no lower than 0. With 4 options, 9
  // becomes 3.
  value = options.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options.size()) - 1);
}

void UiDropdown::setValue(int v) {
  int old = value;
  setValueWithoutNotify(v);
  // Compared after clamping: asking for 9 when the last of 4 options is already chosen raises
  // nothing.
  if (value != old) onValueChanged.raise(value);
}

const std::string& UiDropdown::selectedText() const {
  static const std::string none;
  return value >= 0 && value < static_cast<int>(options.size()) ? options[static_cast<std::size_t>(value)] : none;
}

void UiDropdown::setOpen(bool open) {
  if (open == open_) return;
  open_ = open;
  UiSystem& ui = engine().system<UiSystem>();
  if (open) {
    // Open at the chosen option, so it is in view.
    listScroll_ = std::max(0.0f, static_cast<float>(value - maxVisibleOptions / 2) * rowHeight());
    // scrollList clamps against the height of list_, so the rectangle comes first. Value 9 of 10
    // options with 6 visible asks for 6 rows of scroll and gets 4.
    list_ = computeList(ui.screenSize().y);
    scrollList(0);
    ui.openDropdown(this);
  } else if (ui.openedDropdown() == this) {
    ui.closeDropdown();
  }
}

UiRect UiDropdown::computeList(float screenHeight) const {
  const UiRect& r = rect();
  const int rows = std::clamp(std::min(static_cast<int>(options.size()), maxVisibleOptions), 1, 64);
  const float h = rowHeight() * static_cast<float>(rows);
  UiRect below{{r.min.x, r.min.y - h}, {r.max.x, r.min.y}};
  // Above is used only when below would leave the screen and above fits. A field from 100 to 150
  // with a 300 pixel list opens upwards on a screen 1080 high, but downwards on one 400 high.
  if (below.min.y >= 0 || r.max.y + h > screenHeight) return below;
  return {{r.min.x, r.max.y}, {r.max.x, r.max.y + h}};
}

void UiDropdown::scrollList(float pixels) {
  const float total = rowHeight() * static_cast<float>(options.size());
  listScroll_ = std::clamp(listScroll_ + pixels, 0.0f, std::max(0.0f, total - list_.height()));
}

int UiDropdown::optionAt(glm::vec2 p) const {
  if (!list_.contains(p) || rowHeight() <= 0) return -1;
  // Screen y grows upwards, so rows count down from the top edge: with the top at 500, rows of 50,
  // a scroll of 100 and a point at 470, 130 / 50 gives option 2.
  const int i = static_cast<int>(std::floor((list_.max.y - p.y + listScroll_) / rowHeight()));
  return i >= 0 && i < static_cast<int>(options.size()) ? i : -1;
}

void UiDropdown::select(int option) {
  // Closed first, so handlers of onValueChanged find the list shut. An option of -1 would be
  // clamped to the first one.
  setOpen(false);
  setValue(option);
}

void UiDropdown::pointerUp(const UiPointer&, bool inside) {
  if (inside && !options.empty()) setOpen(!open_);
}

void UiDropdown::onDisable() {
  if (open_) setOpen(false);
}

void UiDropdown::draw(UiDrawContext& ctx) {
  const UiRect& r = rect();
  const bool enabled = interactable && ctx.interactable;
  ctx.shadow(r, 12, 4);
  ctx.rect(r, enabled ? color : ui_style::darker(color, 0.7f), 12);
  ctx.border(r, open_ ? highlightColor : ui_style::kFieldBorder, 12, 3);
  TextStyle style;
  style.size = fontSize;
  style.color = enabled ? textColor : ui_style::kTextMuted;
  style.alignment = TextAnchor::MiddleLeft;
  style.wrap = false;
  style.bestFit = true;
  const float arrow = r.height() * 0.5f;
  UiRect textBox{{r.min.x + ctx.px(18), r.min.y}, {r.max.x - arrow - ctx.px(24), r.max.y}};
  ctx.text(textBox, selectedText(), style);
  if (ctx.dryRun()) return;
  // The arrow: a small triangle pointing at where the list opens.
  const glm::vec2 c{r.max.x - ctx.px(18) - arrow * 0.5f, r.center().y};
  const float s = arrow * 0.32f;
  // With y growing upwards, -1 puts the tip below the base: down while closed, up while open.
  const float dir = open_ ? 1.0f : -1.0f;
  ctx.list->AddTriangleFilled(ctx.im({c.x - s, c.y - dir * s * 0.5f}), ctx.im({c.x + s, c.y - dir * s * 0.5f}),
                              ctx.im({c.x, c.y + dir * s * 0.7f}), ctx.color(style.color));
}

void UiDropdown::drawList(UiDrawContext& ctx) {
  list_ = computeList(ctx.screenHeight);
  scrollList(0);  // keeps the scroll inside the list if the options changed
  TextStyle style;
  style.size = fontSize;
  style.color = textColor;
  style.alignment = TextAnchor::MiddleLeft;
  style.wrap = false;
  style.bestFit = true;
  ctx.shadow(list_, 12, 8);
  // Opaque: the list covers other controls, which must not show through it.
  ctx.rect(list_, Color{listColor.r, listColor.g, listColor.b, 1}, 12);
  if (!ctx.dryRun()) ctx.list->PushClipRect(ctx.imMin(list_), ctx.imMax(list_), true);
  const float h = rowHeight();
  for (std::size_t i = 0; i < options.size(); ++i) {
    const float top = list_.max.y + listScroll_ - h * static_cast<float>(i);
    UiRect row{{list_.min.x, top - h}, {list_.max.x, top}};
    // Rows scrolled out of view are skipped in both passes, so only visible ones ask for a font
    // size.
    if (row.max.y < list_.min.y || row.min.y > list_.max.y) continue;
    if (static_cast<int>(i) == value) ctx.rect(row.inset(ctx.px(6)), highlightColor, 10);
    ctx.text(UiRect{{row.min.x + ctx.px(18), row.min.y}, {row.max.x - ctx.px(12), row.max.y}}, options[i], style);
  }
  if (!ctx.dryRun()) ctx.list->PopClipRect();
  ctx.border(list_, ui_style::kFieldBorder, 12, 3);
}

}  // namespace bb
