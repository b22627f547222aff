#pragma once
// The environment powers' controller (fire, ice, lightning, gravity, water, wind, laser under the
// finger). The item bar, the powers and the rope tool exclude one another.
#include "engine/core/engine.h"

namespace bb::game {

enum class Natural { None = 0, Fire, Ice, Lightning, Gravity, Water, Wind, Laser };

class NaturalController : public ServiceOf<NaturalController> {
  BB_COMPONENT(NaturalController)
 public:
  Natural currentNature = Natural::None;
  Ref<SceneObject> panel;

  static void declare(Fields& f) { f.field("panel", &NaturalController::panel); }

  void hidePanel() {
    if (panel) panel->setActive(false);
  }
  void clearAllNatural() { currentNature = Natural::None; }
};

inline bool powerChosen(Engine& engine) {
  NaturalController* powers = NaturalController::existing(engine);
  return powers && powers->currentNature != Natural::None;
}

}  // namespace bb::game
