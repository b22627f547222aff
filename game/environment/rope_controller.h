#pragma once
// The rope tool's controller; the item bar and the powers clear it when they are chosen.
#include "engine/core/engine.h"

namespace bb::game {

class RopeController : public ServiceOf<RopeController> {
  BB_COMPONENT(RopeController)
 public:
  bool isSelected = false;
  Ref<SceneObject> panel;

  static void declare(Fields& f) { f.field("panel", &RopeController::panel); }

  void hidePanel() {
    if (panel) panel->setActive(false);
  }
  void clearRope() { isSelected = false; }
};

}  // namespace bb::game
