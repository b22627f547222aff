#pragma once
// The loading screen as the game calls it: every scene change goes through StartLoad. The
// loading layer fills it in; without it, scenes are loaded directly.
#include "engine/core/engine.h"

#include <string>

namespace bb::game {

class Loading : public Component {
  BB_COMPONENT(Loading)
 public:
  static inline Ref<Loading> Instance;
  bool firstLoad = true;
  void onCreate() override { Instance = this; }
  virtual void StartLoad(int sceneIndex, const std::string& /*message*/, bool /*delay*/) {
    engine().loadScene(sceneIndex);
  }
};

}  // namespace bb::game
