#pragma once
// The tutorial pages as the game opens them. The tutorial fills this in; without a controller in
// the scene no page opens.
#include "engine/core/engine.h"

namespace bb::game {

class TutorialController : public ServiceOf<TutorialController> {
  BB_COMPONENT(TutorialController)
 public:
  int lastRequestedPage = -1;
  virtual void openTutorialIndex(int indexTarget, float delay) {
    (void)delay;
    lastRequestedPage = indexTarget;
  }
};

}  // namespace bb::game
