#pragma once
// The HUD's auto-attack switch. Off by default: characters are passive ragdolls. When it flips,
// every character hears of it (it arms itself and fights, or drops its weapon and stands), and so
// does the HUD button, which shows itself selected while the switch is on.
#include "engine/core/engine.h"

namespace bb::game {

class AutoAttackManager : public ServiceOf<AutoAttackManager> {
  BB_COMPONENT(AutoAttackManager)
 public:
  bool isActive = false;
  // Raised with the new value after every flip, synchronously, to subscribers in order.
  Event<bool> autoAttackChanged;

  static void declare(Fields& f);

  // Flips the switch and tells everyone.
  void toggle();

  // Whether auto-attack is on; false when the scene has no switch.
  static bool on(Engine& engine) {
    AutoAttackManager* m = existing(engine);
    return m && m->isActive;
  }
};

}  // namespace bb::game
