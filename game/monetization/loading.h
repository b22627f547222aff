#pragma once
// The loading screen as the game calls it: every scene change goes through startLoad. The
// loading layer fills it in; without it, scenes are loaded directly.
#include "engine/core/engine.h"

#include <string>

namespace bb::game {

class Loading : public ServiceOf<Loading> {
  BB_COMPONENT(Loading)
 public:
  bool firstLoad = true;
  virtual void startLoad(int sceneIndex, const std::string& /*message*/, bool /*delay*/) {
    engine().loadScene(sceneIndex);
  }
};

}  // namespace bb::game
