/*
 * Runs what a button press sets off and switches a button between its two looks. onStart() hooks
 * the component to the UiButton on the same object, and each press then goes through the virtual
 * buttonClicked(), so a derived class can replace the whole reaction.
 */
#include "game/interaction/button_click.h"

#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "game/body/body_services.h"
#include "game/monetization/mobile_ads_controller.h"

namespace bb::game {

UiButton* ButtonClick::button() const { return getComponent<UiButton>(); }

// An empty function leaves the earlier handler in place, so this call can't clear it. The
// arguments are ignored here and serve overriding classes.
void ButtonClick::setupButton(std::function<void()> onButtonClick, const ButtonArgs&) {
  if (onButtonClick) onButtonClicked = std::move(onButtonClick);
}

void ButtonClick::buttonClicked() {
  if (onButtonClicked) onButtonClicked();
  onClick.raise();
  if (SoundSink* sounds = soundSink(engine())) sounds->playButtonClick();
  if (MobileAdsController* mobileAdsController = MobileAdsController::existing(engine()))
    mobileAdsController->interstitial.tryShowAd();
}

void ButtonClick::onStart() {
  if (UiButton* b = button()) {
    // The button's handler list may outlast this component, so the handler holds a Ref and tests
    // it instead of using a bare this.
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

// The flag changes even if there is no image, sprite or button to show it. A missing sprite leaves
// the current one, and the colour alone marks the look.
void UiSelectedButton::setSelected() {
  selectedLook_ = true;
  if (UiImage* img = buttonImage(); img && selected) img->sprite = selected;
  if (UiButton* b = button()) b->normalColor = selectedColor;
}

void UiSelectedButton::setUnselected() {
  selectedLook_ = false;
  if (UiImage* img = buttonImage(); img && normal) img->sprite = normal;
  if (UiButton* b = button()) b->normalColor = normalColor;
}

}  // namespace bb::game
