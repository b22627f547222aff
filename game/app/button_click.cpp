#include "game/app/button_click.h"

#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "game/app/sound_player.h"
#include "game/app/ui_controller.h"
#include "game/monetization/mobile_ads_controller.h"

namespace bb::game {

UiButton* ButtonClick::button() const { return getComponent<UiButton>(); }

void ButtonClick::SetupButton(std::function<void()> _OnButtonClick, const ButtonArgs&) {
  if (_OnButtonClick) OnButtonClicked = std::move(_OnButtonClick);
}

void ButtonClick::ButtonClicked() {
  if (OnButtonClicked) OnButtonClicked();
  onClick.raise();
  if (SoundPlayer::Instance) SoundPlayer::Instance->ButtonClickSound();
  if (MobileAdsController::Instance) MobileAdsController::Instance->interstitial.TryShowAd();
}

void ButtonClick::onStart() {
  if (UiButton* b = button()) {
    Ref<ButtonClick> self(this);
    b->onClick.add([self] {
      if (self) self->ButtonClicked();  // the most derived handler
    });
  }
}

void UISelectedButtton::declare(Fields& f) {
  f.field("targetImage", &UISelectedButtton::targetImage)
      .field("normal", &UISelectedButtton::normal)
      .field("selected", &UISelectedButtton::selected)
      .field("normalColor", &UISelectedButtton::normalColor)
      .field("selectedColor", &UISelectedButtton::selectedColor);
}

UiImage* UISelectedButtton::buttonImage() const { return targetImage ? targetImage.get() : getComponent<UiImage>(); }

void UISelectedButtton::SetSelected() {
  selectedLook_ = true;
  if (UiImage* img = buttonImage(); img && selected) img->sprite = selected;
  if (UiButton* b = button()) b->normalColor = selectedColor;
}

void UISelectedButtton::SetUnSelected() {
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

void HideMenuButton::SetupButton(std::function<void()> _OnButtonClick, const ButtonArgs& args) {
  ButtonClick::SetupButton(std::move(_OnButtonClick), args);
  if (buttonImage && hide) buttonImage->sprite = hide;
  if (UiButton* b = button(); b && hide) b->icon = hide;
  isShowing = true;
}

void HideMenuButton::ButtonClicked() {
  ButtonClick::ButtonClicked();
  isShowing = !isShowing;
  SpritePtr icon = isShowing ? hide : show;
  if (buttonImage && icon) buttonImage->sprite = icon;
  if (UiButton* b = button(); b && icon) b->icon = icon;
  if (uiController) uiController->ToggleHideUI(isShowing);
}

}  // namespace bb::game
