/*
 * Flips the interface between shown and hidden on each click and swaps the button's picture to
 * match. setupButton puts the button in the shown state without calling the UiController.
 */
#include "game/app/hide_menu_button.h"

#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "game/app/ui_controller.h"

namespace bb::game {

void HideMenuButton::declare(Fields& f) {
  f.field("buttonImage", &HideMenuButton::buttonImage)
      .field("show", &HideMenuButton::show)
      .field("hide", &HideMenuButton::hide)
      .field("uiController", &HideMenuButton::uiController);
}

void HideMenuButton::setupButton(std::function<void()> onButtonClick, const ButtonArgs& args) {
  ButtonClick::setupButton(std::move(onButtonClick), args);
  if (buttonImage && hide) buttonImage->sprite = hide;
  if (UiButton* b = button(); b && hide) b->icon = hide;
  isShowing = true;
}

void HideMenuButton::buttonClicked() {
  ButtonClick::buttonClicked();
  isShowing = !isShowing;
  // The picture offers the next action, so it is hide while the interface shows. A missing sprite
  // leaves the old picture in place.
  SpritePtr icon = isShowing ? hide : show;
  if (buttonImage && icon) buttonImage->sprite = icon;
  if (UiButton* b = button(); b && icon) b->icon = icon;
  if (uiController) uiController->toggleHideUi(isShowing);
}

}  // namespace bb::game
