#pragma once
// The tutorial pages as the game opens them. The tutorial fills this in; without a controller in
// the scene no page opens.
#include "engine/core/engine.h"
#include "game/interaction/spawn_hints.h"

namespace bb::game {

class TutorialController : public SpawnHints {
  BB_COMPONENT(TutorialController)
 public:
  int lastRequestedPage = -1;

  static TutorialController* instance(Engine& e) { return ServiceOf::instance<TutorialController>(e); }
  static TutorialController* existing(Engine& e) { return e.findService<TutorialController>(); }

  // The first blade and the first gun spawned in this install open their tutorial pages.
  void itemSpawned(const Item& item) override;
  virtual void openTutorialIndex(int indexTarget, float delay) {
    (void)delay;
    lastRequestedPage = indexTarget;
  }
};

}  // namespace bb::game
