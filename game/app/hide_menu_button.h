/*
 * A click button that remembers whether the interface is shown and passes each change on to its
 * UiController.
 */
#pragma once
// The HUD's hide/show-interface button.
#include "engine/render/sprite.h"
#include "game/interaction/button_click.h"

namespace bb {
class UiImage;
}

namespace bb::game {

class UiController;

class HideMenuButton : public ButtonClick {
  BB_COMPONENT(HideMenuButton)
 public:
  Ref<UiImage> buttonImage;
  SpritePtr show;
  SpritePtr hide;
  Ref<UiController> uiController;
  // Starts true, so the first click passes false to toggleHideUi.
  bool isShowing = true;

  static void declare(Fields& f);

  void setupButton(std::function<void()> onButtonClick, const ButtonArgs& args) override;
  void buttonClicked() override;
};

}  // namespace bb::game
