#pragma once
// The tutorial pages as the game opens them. The tutorial fills this in; without a controller in
// the scene no page opens.
#include "engine/core/engine.h"

namespace bb::game {

class TutorialController : public Component {
  BB_COMPONENT(TutorialController)
 public:
  static inline Ref<TutorialController> instance;
  int lastRequestedPage = -1;
  void onCreate() override { instance = this; }
  virtual void openTutorialIndex(int indexTarget, float delay) {
    (void)delay;
    lastRequestedPage = indexTarget;
  }
};

}  // namespace bb::game
