#pragma once
// A drop-down list: a field showing the chosen option; a tap opens the list of options over
// everything else (below the field, or above it when there is no room), a tap on an option picks
// it and raises onValueChanged (only when it changes), a tap anywhere else closes the list and
// does nothing more. A long list scrolls by dragging or with the wheel.
#include "engine/core/event.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_style.h"

#include <string>
#include <vector>

namespace bb {

class UiDropdown : public UiElement {
  BB_COMPONENT(UiDropdown)

 public:
  std::vector<std::string> options;
  int value = 0;
  bool interactable = true;
  float fontSize = 34;
  Color color = ui_style::kPanelLight;
  Color textColor = ui_style::kText;
  Color listColor = ui_style::kPanel;
  Color highlightColor = ui_style::kAccent;
  int maxVisibleOptions = 6;

  Event<int> onValueChanged;

  static void declare(Fields& f);

  // Clamped to the options; raises onValueChanged when it changes.
  void setValue(int v);
  void setValueWithoutNotify(int v);
  const std::string& selectedText() const;

  bool isOpen() const { return open_; }
  void setOpen(bool open);
  // The open list's rectangle and the option under a point (-1 for none), from the last frame.
  const UiRect& listRect() const { return list_; }
  int optionAt(glm::vec2 screenPos) const;
  void select(int option);        // picks and closes
  void scrollList(float pixels);  // positive shows later options

  bool raycastTarget() const override { return true; }
  bool handlesPointer() const override { return true; }
  bool selfInteractable() const override { return interactable; }
  void pointerUp(const UiPointer& p, bool inside) override;
  void onDisable() override;
  void draw(UiDrawContext& ctx) override;
  // The open list, drawn by the UiSystem over everything.
  void drawList(UiDrawContext& ctx);

 private:
  UiRect computeList(float screenHeight) const;
  float rowHeight() const { return rect().height(); }
  bool open_ = false;
  UiRect list_;
  float listScroll_ = 0;  // pixels scrolled from the first option
};

}  // namespace bb
