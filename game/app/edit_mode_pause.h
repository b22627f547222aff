#pragma once
// Tells the characters below that the player is editing: they hold still while the properties
// panel is open.
#include "game/properties/properties_panel_controller.h"
#include "game/ragdoll/behaviour_pause.h"

namespace bb::game {

class EditModePause : public BehaviourPause {
  BB_COMPONENT(EditModePause)
 public:
  static void declare(Fields&) {}
  bool paused() override { return editModeActive(engine()); }
};

}  // namespace bb::game
