/*
 * Keeps a panel's active state, its button's selected look and isShowing in step. onStart hooks
 * changePanel to the button and onSingleClicked to the touch manager's click event; the first
 * flips the panel, the second can only close it. onDestroy drops the event subscription.
 */
#include "game/app/toggle_panel_controller.h"

#include "game/interaction/touch_event_manager.h"

namespace bb::game {

void TogglePanelController::declare(Fields& f) {
  f.field("button", &TogglePanelController::button).field("togglePanel", &TogglePanelController::togglePanel);
}

void TogglePanelController::onStart() {
  Ref<TogglePanelController> self(this);
  if (button)
    button->setupButton(
        [self] {
          if (self) self->changePanel();
        },
        {});
  // Sets only the flag, leaving panel and button as they are, so the first press takes the hide
  // path.
  isShowing = true;
  if (TouchEventManager* tm = TouchEventManager::instance(engine()))
    subscription_ = tm->firstPointSingleClick.add([self](glm::vec2 p) {
      if (self) self->onSingleClicked(p);
    });
}

void TogglePanelController::onDestroy() {
  // subscription_ stays 0 when onStart found no manager, and then there is nothing to remove.
  if (TouchEventManager* touchEventManager = TouchEventManager::existing(engine()); subscription_ && touchEventManager)
    touchEventManager->firstPointSingleClick.remove(subscription_);
}

void TogglePanelController::changePanel() {
  bool wasShown = isShowing;
  isShowing = !isShowing;
  if (wasShown)
    hidePanel();
  else
    showPanel();
}

void TogglePanelController::showPanel() {
  isShowing = true;
  if (togglePanel) togglePanel->setActive(true);
  if (button) button->setSelected();
}

void TogglePanelController::hidePanel() {
  isShowing = false;
  if (togglePanel) togglePanel->setActive(false);
  if (button) button->setUnselected();
}

void TogglePanelController::onSingleClicked(glm::vec2) {
  TouchEventManager* tm = TouchEventManager::instance(engine());
  if (tm && tm->firstPointIsTouchDown && !TouchEventManager::isPointerOverUiElement()) hidePanel();
}

}  // namespace bb::game
