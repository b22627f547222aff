#pragma once
// Whether the player is editing objects: characters then neither walk nor hop, and gunners hold
// their fire, while their behaviour states still run. The properties panel lives in a layer
// above, so the app files an implementation that asks it; without one nothing is paused.
#include "engine/core/engine.h"

namespace bb::game {

class BehaviourPause : public ServiceOf<BehaviourPause> {
 public:
  virtual bool paused() = 0;

  static bool active(Engine& engine) {
    BehaviourPause* p = existing(engine);
    return p && p->paused();
  }
};

}  // namespace bb::game
