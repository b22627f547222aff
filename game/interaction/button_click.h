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

using ButtonArgs = std::vector<std::any>;

class ButtonClick : public Component {
  BB_COMPONENT(ButtonClick)
 public:
  Event<> onClick;
  std::function<void()> onButtonClicked;

  UiButton* button() const;

  virtual void setupButton(std::function<void()> onButtonClick, const ButtonArgs& args);
  virtual void buttonClicked();

  void onStart() override;
};

// A button with a normal and a selected look.
class UiSelectedButton : public ButtonClick {
  BB_COMPONENT(UiSelectedButton)
 public:
  Ref<UiImage> targetImage;
  SpritePtr normal;
  SpritePtr selected;
  // Colours of the two looks, for buttons drawn without sprites.
  Color normalColor = Color::rgba8(52, 62, 84);
  Color selectedColor = Color::rgba8(255, 166, 48);

  static void declare(Fields& f);

  UiImage* buttonImage() const;
  void setSelected();
  void setUnselected();
  bool isSelectedLook() const { return selectedLook_; }

 private:
  bool selectedLook_ = false;
};

}  // namespace bb::game
