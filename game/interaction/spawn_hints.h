#pragma once
// What else a spawn from the item bar sets off beyond the item itself: the first-spawn hints of
// the tutorial. The item bar owns the interface; the app's tutorial fills it in.
#include "engine/core/engine.h"
#include "game/interaction/item.h"

namespace bb::game {

class SpawnHints : public ServiceOf<SpawnHints> {
 public:
  virtual void itemSpawned(const Item& item) = 0;
};

}  // namespace bb::game
