#pragma once
// The rope tool in the scene: the touches, the camera, the toasts and the item bar that the rope
// controller (environment) cannot reach from its layer, and the HUD's rope buttons. The buttons
// read the controller's state each frame for their look instead of being told.
#include "game/environment/rope_controller.h"
#include "game/interaction/button_click.h"

namespace bb::game {

class RopeTool : public RopeToolHost {
  BB_COMPONENT(RopeTool)
 public:
  Ref<RopeController> controller;
  // The HUD button that opens and closes the rope panel.
  Ref<UiSelectedButton> ropeSelectedButton;

  static void declare(Fields& f);

  float currentZoom() const override;
  bool pointerOverUi() const override;
  glm::vec2 fingerWorld() const override;
  void showToast(const std::string& message) override;
  void clearItemSelection() override;
  void pinMade(SceneObject& pin, SceneObject& rope) override;

  void onStart() override;
  void lateUpdate() override;

 private:
  bool subscribed_ = false;
};

// One rope kind's button on the rope panel.
class RopeSelector : public UiSelectedButton {
  BB_COMPONENT(RopeSelector)
 public:
  RopeType rope = RopeType::None;
  Ref<RopeController> controller;

  static void declare(Fields& f);

  // args[0], when given, is the RopeController* the button chooses on.
  void setupButton(std::function<void()> onButtonClick, const ButtonArgs& args) override;
  void buttonClicked() override;
  void lateUpdate() override;
};

}  // namespace bb::game
