#pragma once
// A text field (Dear ImGui's text editing in a HUD frame): tap to edit, type, Enter or a tap
// elsewhere to finish. onValueChanged is raised for every edit, onEndEdit when editing ends.
// An integer field accepts only digits and a leading minus sign (a decimal one also one point),
// so a number typed into the properties panel always parses.
#include "engine/core/event.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_style.h"

#include <string>

namespace bb {

class UiInputField : public UiElement {
  BB_COMPONENT(UiInputField)

 public:
  std::string text;
  std::string placeholder;
  InputContentType contentType = InputContentType::Standard;
  int characterLimit = 0;  // 0 = none
  bool interactable = true;
  float fontSize = 34;
  Color textColor = ui_style::kText;
  Color placeholderColor = ui_style::kTextMuted;
  Color backgroundColor = ui_style::kField;
  Color borderColor = ui_style::kFieldBorder;
  Color focusedBorderColor = ui_style::kAccent;

  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;

  static void declare(Fields& f);

  bool isEditing() const { return editing_; }
  // The text filtered for the content type (what the field would hold had it been typed).
  static std::string sanitize(const std::string& s, InputContentType type, int characterLimit);

  bool raycastTarget() const override { return true; }
  bool handlesPointer() const override { return true; }
  bool selfInteractable() const override { return interactable; }
  void draw(UiDrawContext& ctx) override;

 private:
  bool editing_ = false;
};

}  // namespace bb
