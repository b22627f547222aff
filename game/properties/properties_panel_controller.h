#pragma once
// The properties panel's controller. Edit mode (propertiesActive) blocks spawning, grabbing,
// tapping and camera movement; the panel itself comes with the properties tools.
#include "game/app/singleton.h"

namespace bb::game {

class PropertiesPanelController : public Singleton<PropertiesPanelController> {
  BB_COMPONENT(PropertiesPanelController)
 public:
  bool propertiesActive = false;
};

// Whether edit mode is on; false when the scene has no properties panel.
inline bool editModeActive() {
  return PropertiesPanelController::exists() && PropertiesPanelController::instance()->propertiesActive;
}

}  // namespace bb::game
