#pragma once
// The environment powers' controller (fire, ice, lightning, gravity, water, wind, laser under the
// finger). The item bar, the powers and the rope tool exclude one another.
#include "engine/core/engine.h"

namespace bb::game {

enum class Natural { None = 0, Fire, Ice, Lighting, Gravity, Water, Wild, Laser };

class NaturalController : public Component {
  BB_COMPONENT(NaturalController)
 public:
  static inline Ref<NaturalController> Instance;
  Natural currentNature = Natural::None;
  Ref<SceneObject> panel;

  static void declare(Fields& f) { f.field("panel", &NaturalController::panel); }
  void onCreate() override { Instance = this; }

  void hidePanel() {
    if (panel) panel->setActive(false);
  }
  void ClearAllNatural() { currentNature = Natural::None; }
};

inline bool powerChosen() {
  return NaturalController::Instance && NaturalController::Instance->currentNature != Natural::None;
}

}  // namespace bb::game
