#include "game/app/toggle_panel_controller.h"

#include "game/interaction/touch_event_manager.h"

namespace bb::game {

void TogglePanelController::declare(Fields& f) {
  f.field("button", &TogglePanelController::button).field("togglePanel", &TogglePanelController::togglePanel);
}

void TogglePanelController::onStart() {
  Ref<TogglePanelController> self(this);
  if (button)
    button->SetupButton(
        [self] {
          if (self) self->ChangePanel();
        },
        {});
  isShowing = true;
  if (TouchEventManager* tm = TouchEventManager::Instance())
    subscription_ = tm->FirstPointSingleClick.add([self](glm::vec2 p) {
      if (self) self->OnSingleClicked(p);
    });
}

void TogglePanelController::onDestroy() {
  if (subscription_ && TouchEventManager::Exists())
    TouchEventManager::Instance()->FirstPointSingleClick.remove(subscription_);
}

void TogglePanelController::ChangePanel() {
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
  if (button) button->SetSelected();
}

void TogglePanelController::hidePanel() {
  isShowing = false;
  if (togglePanel) togglePanel->setActive(false);
  if (button) button->SetUnSelected();
}

void TogglePanelController::OnSingleClicked(glm::vec2) {
  TouchEventManager* tm = TouchEventManager::Instance();
  if (tm && tm->firstPointIsTouchDown && !TouchEventManager::IsPointerOverUIElement()) hidePanel();
}

}  // namespace bb::game
