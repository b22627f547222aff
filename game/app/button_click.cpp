/*
 * Connects a button on the same object to code, and keeps two-state buttons' looks in step with
 * their state. onStart subscribes to the button, and a press then goes through the virtual
 * buttonClicked, which a derived button extends by calling the base version first.
 */
#include "game/app/button_click.h"

#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "game/app/sound_player.h"
#include "game/app/ui_controller.h"
#include "game/monetization/mobile_ads_controller.h"

namespace bb::game {

UiButton* ButtonClick::button() const { return getComponent<UiButton>(); }

void ButtonClick::setupButton(std::function<void()> onButtonClick, const ButtonArgs&) {
  // An empty function leaves the handler set earlier in place instead of clearing it.
  if (onButtonClick) onButtonClicked = std::move(onButtonClick);
}

void ButtonClick::buttonClicked() {
  if (onButtonClicked) onButtonClicked();
  onClick.raise();
  if (SoundPlayer* soundPlayer = SoundPlayer::existing(engine())) soundPlayer->playButtonClick();
  if (MobileAdsController* mobileAdsController = MobileAdsController::existing(engine())) mobileAdsController->interstitial.tryShowAd();
}

void ButtonClick::onStart() {
  if (UiButton* b = button()) {
    // The listener holds a Ref and tests it, so a press after this component has gone does
    // nothing.
    Ref<ButtonClick> self(this);
    b->onClick.add([self] {
      if (self) self->buttonClicked();  // the most derived handler
    });
  }
}

void UiSelectedButton::declare(Fields& f) {
  f.field("targetImage", &UiSelectedButton::targetImage)
      .field("normal", &UiSelectedButton::normal)
      .field("selected", &UiSelectedButton::selected)
      .field("normalColor", &UiSelectedButton::normalColor)
      .field("selectedColor", &UiSelectedButton::selectedColor);
}

UiImage* UiSelectedButton::buttonImage() const { return targetImage ? targetImage.get() : getComponent<UiImage>(); }

void UiSelectedButton::setSelected() {
  selectedLook_ = true;
  // A missing sprite leaves the image unchanged; the button's colour is switched either way, so
  // buttons without sprites still show their state.
  if (UiImage* img = buttonImage(); img && selected) img->sprite = selected;
  if (UiButton* b = button()) b->normalColor = selectedColor;
}

void UiSelectedButton::setUnselected() {
  selectedLook_ = false;
  if (UiImage* img = buttonImage(); img && normal) img->sprite = normal;
  if (UiButton* b = button()) b->normalColor = normalColor;
}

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
  // The icon shows what the next press will do: a press while the interface is showing sets
  // isShowing to false, picks the show icon and passes false to the controller.
  SpritePtr icon = isShowing ? hide : show;
  if (buttonImage && icon) buttonImage->sprite = icon;
  if (UiButton* b = button(); b && icon) b->icon = icon;
  if (uiController) uiController->toggleHideUi(isShowing);
}

}  // namespace bb::game
