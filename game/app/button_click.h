#pragma once
// The base of every button with code behaviour. A press runs the code handler, then the handlers
// configured on the button, plays the click sound and gives the interstitial a chance to show.
#include "engine/core/engine.h"
#include "engine/render/sprite.h"

#include <any>
#include <functional>
#include <vector>

namespace bb {
class UiButton;
class UiImage;
}  // namespace bb

namespace bb::game {

class UIController;

using ButtonArgs = std::vector<std::any>;

class ButtonClick : public Component {
  BB_COMPONENT(ButtonClick)
 public:
  Event<> onClick;
  std::function<void()> OnButtonClicked;

  UiButton* button() const;

  virtual void SetupButton(std::function<void()> _OnButtonClick, const ButtonArgs& args);
  virtual void ButtonClicked();

  void onStart() override;
};

// A button with a normal and a selected look.
class UISelectedButtton : public ButtonClick {
  BB_COMPONENT(UISelectedButtton)
 public:
  Ref<UiImage> targetImage;
  SpritePtr normal;
  SpritePtr selected;
  // Colours of the two looks, for buttons drawn without sprites.
  Color normalColor = Color::rgba8(52, 62, 84);
  Color selectedColor = Color::rgba8(255, 166, 48);

  static void declare(Fields& f);

  UiImage* buttonImage() const;
  void SetSelected();
  void SetUnSelected();
  bool isSelectedLook() const { return selectedLook_; }

 private:
  bool selectedLook_ = false;
};

// The HUD's hide/show-interface button.
class HideMenuButton : public ButtonClick {
  BB_COMPONENT(HideMenuButton)
 public:
  Ref<UiImage> buttonImage;
  SpritePtr show;
  SpritePtr hide;
  Ref<UIController> uiController;
  bool isShowing = true;

  static void declare(Fields& f);

  void SetupButton(std::function<void()> _OnButtonClick, const ButtonArgs& args) override;
  void ButtonClicked() override;
};

}  // namespace bb::game
