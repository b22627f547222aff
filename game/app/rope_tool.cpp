/*
 * Bridges the rope controller and the parts of the scene it has no access to. RopeTool answers the
 * controller's questions about zoom, finger and UI, passes its requests on to the toast and the
 * item bar, and forwards touch events and the rope button's click to it. RopeSelector does the
 * same for one rope kind's button. Both read the controller in lateUpdate and restyle their button
 * only when its look differs.
 */
#include "game/app/rope_tool.h"

#include "game/interaction/camera_drag.h"
#include "game/interaction/grab_components.h"
#include "game/interaction/item_bar_controller.h"
#include "game/interaction/toast_message.h"
#include "game/interaction/touch_event_manager.h"

namespace bb::game {

void RopeTool::declare(Fields& f) {
  f.field("controller", &RopeTool::controller).field("ropeSelectedButton", &RopeTool::ropeSelectedButton);
}

// Zero stands for no camera or no touch manager, so callers must be able to cope with it.
float RopeTool::currentZoom() const {
  TouchEventManager* tm = TouchEventManager::existing(engine());
  CameraDrag* cam = tm ? tm->cameraController.get() : nullptr;
  return cam ? cam->currentZoom() : 0.0f;
}

// True if the last press landed on the UI or the pointer is over it now. Without a manager the
// second test decides alone.
bool RopeTool::pointerOverUi() const {
  TouchEventManager* tm = TouchEventManager::existing(engine());
  return (tm && tm->lastClickOnUi) || TouchEventManager::isPointerOverUiElement();
}

glm::vec2 RopeTool::fingerWorld() const {
  TouchEventManager* tm = TouchEventManager::existing(engine());
  return tm ? glm::vec2(tm->firstPointInWorldPoint()) : glm::vec2(0, 0);
}

void RopeTool::showToast(const std::string& message) { toast(engine(), message); }

void RopeTool::clearItemSelection() {
  if (ItemBarController* bar = ItemBarController::existing(engine())) bar->clearSelected();
}

// Tells the pin which rope it holds. A pin object without a DraggablePin is left as it is.
void RopeTool::pinMade(SceneObject& pin, SceneObject& rope) {
  if (DraggablePin* p = pin.getComponent<DraggablePin>()) p->rope = &rope;
}

void RopeTool::onStart() {
  TouchEventManager* tm = TouchEventManager::instance(engine());
  // The flag stops a second start from subscribing twice, which would deliver each touch twice.
  if (!tm || subscribed_) return;
  subscribed_ = true;
  // The handlers keep the controller as it is now, so the field has to be set before the start.
  Ref<RopeController> c = controller;
  tm->firstPointSingleClick.add([c](glm::vec2 p) {
    if (c) c->onSingleClick(p);
  });
  tm->firstPointDown.add([c](glm::vec2 p) {
    if (c) c->onTouchDownOne(p);
  });
  tm->firstPointUp.add([c](glm::vec2 p) {
    if (c) c->onTouchUpOne(p);
  });
  if (ropeSelectedButton)
    ropeSelectedButton->setupButton(
        [c] {
          if (c) c->panelChange();
        },
        {});
}

void RopeTool::lateUpdate() {
  UiSelectedButton* b = ropeSelectedButton.get();
  RopeController* c = controller.get();
  if (!b || !c || b->isSelectedLook() == c->isShowing) return;
  if (c->isShowing)
    b->setSelected();
  else
    b->setUnselected();
}

void RopeSelector::declare(Fields& f) {
  UiSelectedButton::declare(f);
  f.field("rope", &RopeSelector::rope).field("controller", &RopeSelector::controller);
}

void RopeSelector::setupButton(std::function<void()> onButtonClick, const ButtonArgs& args) {
  UiSelectedButton::setupButton(std::move(onButtonClick), args);
  // The pointer form of any_cast gives null for another type, and the controller then keeps its
  // value. The argument must be exactly a RopeController*.
  if (!args.empty())
    if (auto* c = std::any_cast<RopeController*>(&args[0])) controller = *c;
}

void RopeSelector::buttonClicked() {
  UiSelectedButton::buttonClicked();
  if (RopeController* c = controller.get()) c->selectRope(rope);
}

void RopeSelector::lateUpdate() {
  RopeController* c = controller.get();
  // With no controller nothing counts as chosen, and the button falls back to its plain look.
  const bool chosen = c && c->currentSelectedRope == rope;
  if (chosen == isSelectedLook()) return;
  if (chosen)
    setSelected();
  else
    setUnselected();
}

}  // namespace bb::game
