#pragma once
// Builds the properties panel into the sandbox scene: the edit-mode (stop) button, the select
// panel with its editor buttons, the ten editor panels, the selection rectangle's line and the
// grid; and its wiring to the touch manager and the buttons' handlers. `normalUi` is the HUD that
// edit mode hides.
#include "engine/core/engine.h"

#include <vector>

namespace bb::game {

class PropertiesPanelController;
class TouchEventManager;

PropertiesPanelController& buildPropertiesPanel(Engine& e, SceneObject& root, SceneObject& hud,
                                                TouchEventManager& touch, std::vector<Ref<SceneObject>> normalUi);

}  // namespace bb::game
