#pragma once
// The environment powers in the sandbox: the hand the powers see (the touch manager and the grab
// interactor, forwarded to NaturalController; the item bar as a tool the powers clear), the HUD
// button that opens the
// power panel, one button per power, the water body and its level slider, and the effects the
// powers show at the finger.
#include "engine/core/engine.h"
#include "game/environment/natural_controller.h"
#include "game/interaction/button_click.h"

#include <vector>

namespace bb::game {

class PowerHandBridge : public Component, public PowerHand {
  BB_COMPONENT(PowerHandBridge)
 public:
  static void declare(Fields&) {}

  bool fingerDown() const override;
  bool touchBeganOnUi() const override;
  bool pointerOverUi() const override;
  bool holdingObject() const override;
  glm::vec2 fingerWorld() const override;
  glm::vec2 fingerDownWorld() const override;
  glm::vec2 worldOf(glm::vec2 screen) const override;

  void onStart() override;
  void onDestroy() override;
};

// One power button; its look follows the current power.
class NaturalSelector : public UiSelectedButton {
  BB_COMPONENT(NaturalSelector)
 public:
  Natural natural = Natural::None;
  static void declare(Fields& f);
  void buttonClicked() override;
  void update() override;
};

// The HUD button that opens and closes the power panel; selected while it is open.
class PowerPanelButton : public UiSelectedButton {
  BB_COMPONENT(PowerPanelButton)
 public:
  static void declare(Fields& f) { UiSelectedButton::declare(f); }
  void buttonClicked() override;
  void update() override;
};

void registerPowerClasses();

// Builds the powers into the scene: the controller and its hand under `services`, the effects
// and the water under `root`, the buttons and the slider on `hud` (the button and the panel
// join `hideable`).
void buildPowers(Engine& e, SceneObject& services, SceneObject& root, SceneObject& hud,
                 std::vector<Ref<SceneObject>>& hideable);

// The run report's "powers" section.
void addPowersReportSection(Engine& engine);

}  // namespace bb::game
