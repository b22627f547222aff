#pragma once
// The properties panel's controller. Edit mode (propertiesActive) blocks spawning, grabbing,
// tapping and camera movement; the panel itself comes with the properties tools.
#include "engine/core/engine.h"

namespace bb::game {

class PropertiesPanelController : public ServiceOf<PropertiesPanelController> {
  BB_COMPONENT(PropertiesPanelController)
 public:
  bool propertiesActive = false;
};

// Whether edit mode is on; false when the scene has no properties panel.
inline bool editModeActive(Engine& engine) {
  PropertiesPanelController* panel = PropertiesPanelController::existing(engine);
  return panel && panel->propertiesActive;
}

}  // namespace bb::game
