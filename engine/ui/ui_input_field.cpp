/*
 * Edits a string through an ImGui input widget laid over a background and border drawn by the
 * element itself. ImGui works on the text member directly, while editCallback resizes it and
 * passes each edit through sanitize. Once the widget is done, draw queues onValueChanged and
 * onEndEdit with the UiSystem instead of raising them in the middle of drawing.
 */
#include "engine/ui/ui_input_field.h"

#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_system.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

namespace bb {

void UiInputField::declare(Fields& f) {
  f.field("text", &UiInputField::text)
      .field("placeholder", &UiInputField::placeholder)
      .field("contentType", &UiInputField::contentType)
      .field("characterLimit", &UiInputField::characterLimit)
      .field("interactable", &UiInputField::interactable)
      .field("fontSize", &UiInputField::fontSize)
      .field("textColor", &UiInputField::textColor)
      .field("placeholderColor", &UiInputField::placeholderColor)
      .field("backgroundColor", &UiInputField::backgroundColor)
      .field("borderColor", &UiInputField::borderColor)
      .field("focusedBorderColor", &UiInputField::focusedBorderColor);
}

// Numeric types keep digits, a minus that comes before anything else kept, and for DecimalNumber
// the first point or comma, written as a point. "-1,5.2" becomes "-1.52" as a decimal and "-152"
// otherwise.
std::string UiInputField::sanitize(const std::string& s, InputContentType type, int limit) {
  std::string out;
  if (type == InputContentType::Standard) {
    out = s;
  } else {
    bool point = false;
    for (char c : s) {
      if (c >= '0' && c <= '9') {
        out += c;
      } else if (c == '-' && out.empty()) {
        out += c;
      } else if ((c == '.' || c == ',') && type == InputContentType::DecimalNumber && !point) {
        out += '.';
        point = true;
      }
    }
  }
  // The limit counts bytes, and 0 or less means none. A two-byte letter after "n", cut at 2, would
  // be split, so the cut moves back to 1 and leaves "n".
  if (limit > 0 && static_cast<int>(out.size()) > limit) {
    std::size_t cut = static_cast<std::size_t>(limit);
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;  // whole characters only
    out.resize(cut);
  }
  return out;
}

namespace {
int editCallback(ImGuiInputTextCallbackData* d) {
  auto* field = static_cast<UiInputField*>(d->UserData);
  if (d->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    field->text.resize(static_cast<std::size_t>(d->BufTextLen));
    // Resizing may move the string's storage, so ImGui must be given the new pointer.
    d->Buf = field->text.data();
  } else if (d->EventFlag == ImGuiInputTextFlags_CallbackEdit) {
    std::string current(d->Buf, static_cast<std::size_t>(d->BufTextLen));
    std::string clean = UiInputField::sanitize(current, field->contentType, field->characterLimit);
    // Rewritten only when something was filtered out, because replacing the whole text moves the
    // caret to its end.
    if (clean != current) {
      d->DeleteChars(0, d->BufTextLen);
      d->InsertChars(0, clean.c_str());
    }
  }
  return 0;
}
}  // namespace

void UiInputField::draw(UiDrawContext& ctx) {
  const UiRect& r = rect();
  const float pixels = static_cast<float>(UiFonts::quantize(ctx.px(fontSize)));
  // Asked for before the dry run returns, so the measuring pass notes the size for the next atlas
  // build.
  ImFont* font = ctx.fonts->get(pixels, false);
  if (ctx.dryRun() || !font) return;
  const bool enabled = interactable && ctx.interactable;
  ctx.rect(r, backgroundColor, 12);
  ctx.border(r, editing_ ? focusedBorderColor : borderColor, 12, editing_ ? 4 : 3);

  ImGui::PushID(this);
  // Must be taken under the same ID stack as the widget below, or it would not match the active
  // ID. Pushing this keeps fields with the same label apart.
  const ImGuiID id = ImGui::GetID("##field");
  // Only the element the pointer belongs to may take ImGui's mouse, so a tap on a button drawn
  // over this field does not also start editing it.
  const bool mine = ctx.ui && ctx.ui->imguiPointerOwner() == this;
  // A field already being edited stays enabled when the pointer belongs to another element.
  const bool allowed = enabled && (mine || ImGui::GetActiveID() == id);
  ImGui::PushItemFlag(ImGuiItemFlags_Disabled, !allowed);
  ImGui::PushFont(font);
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ctx.alpha);
  const float padX = ctx.px(16);
  // Centres the line and makes the frame as tall as the element: a height of 60 with a 24 pixel
  // font gives 18 above and below.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(padX, std::max(0.0f, (r.height() - pixels) * 0.5f)));
  ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_FrameBgActive, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_Text,
                        ImGui::ColorConvertFloat4ToU32(ImVec4(textColor.r, textColor.g, textColor.b, textColor.a)));
  ImGui::PushStyleColor(ImGuiCol_TextDisabled,
                        ImGui::ColorConvertFloat4ToU32(
                            ImVec4(placeholderColor.r, placeholderColor.g, placeholderColor.b, placeholderColor.a)));
  ImGui::PushStyleColor(ImGuiCol_TextSelectedBg, ctx.color(focusedBorderColor, 0.45f));
  ImGui::SetCursorScreenPos(ctx.imMin(r));
  ImGui::SetNextItemWidth(r.width());

  if (text.capacity() < 16) text.reserve(16);
  ImGuiInputTextFlags flags =
      ImGuiInputTextFlags_CallbackResize | ImGuiInputTextFlags_CallbackEdit | ImGuiInputTextFlags_AutoSelectAll;
  if (contentType != InputContentType::Standard) flags |= ImGuiInputTextFlags_CharsNoBlank;
  // The size passed is the capacity plus the terminator; longer text goes through the resize
  // callback.
  const bool changed = ImGui::InputTextWithHint("##field", placeholder.c_str(), text.data(), text.capacity() + 1, flags,
                                                editCallback, this);
  const bool ended = ImGui::IsItemDeactivated();
  // Both queries refer to the last item submitted, so they must directly follow the widget. The
  // border above uses editing_ from the previous draw.
  editing_ = ImGui::IsItemActive();

  ImGui::PopStyleColor(6);
  ImGui::PopStyleVar(2);
  ImGui::PopFont();
  ImGui::PopItemFlag();
  ImGui::PopID();

  // The queued calls hold a Ref and test it, since the field may be gone when they run, and carry
  // their own copy of the text.
  Ref<Component> self(this);
  if (changed) {
    std::string value = text;
    ctx.ui->defer([self, value] {
      if (auto* f = static_cast<UiInputField*>(self.get())) f->onValueChanged.raise(value);
    });
  }
  if (ended) {
    // Cleaned once more before onEndEdit, which is raised even if nothing was changed.
    text = sanitize(text, contentType, characterLimit);
    std::string value = text;
    ctx.ui->defer([self, value] {
      if (auto* f = static_cast<UiInputField*>(self.get())) f->onEndEdit.raise(value);
    });
  }
}

}  // namespace bb
