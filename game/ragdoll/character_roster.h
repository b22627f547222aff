#pragma once
// Who hears of characters joining and leaving the live list. The ragdoll owns the interface and
// tells it; the HUD above implements it and keeps the list and its counter.
#include "engine/core/engine.h"

#include <vector>

namespace bb::game {

class RagdollController;

class CharacterRoster : public ServiceOf<CharacterRoster> {
 public:
  // (character, true) when it starts; (character, false) when it dies or is destroyed, which can
  // come more than once for one character: listeners remove only what they still list.
  Event<RagdollController*, bool> actorCountChanged;

  // Whether the live list is at its limit, so no further character may be spawned.
  virtual bool full() = 0;
  // The live characters in the order they joined (fighters look for enemies among them).
  virtual std::vector<RagdollController*> liveList() { return {}; }
};

}  // namespace bb::game
