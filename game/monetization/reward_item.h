#pragma once
// Locked items and the rewarded-unlock request. The advertising layer fills RewardPanel in; with
// no panel in the scene a request is simply not made.
#include "engine/core/engine.h"

#include <functional>

namespace bb::game {

class IRewardItem {
 public:
  virtual ~IRewardItem() = default;
  virtual void unlock() = 0;
};

class RewardPanel : public ServiceOf<RewardPanel> {
  BB_COMPONENT(RewardPanel)
 public:
  // Plays a rewarded advertisement; calls back with true when the reward was earned.
  virtual void requestUnlockItem(std::function<void(bool)> callback) {
    if (callback) callback(false);
  }
};

}  // namespace bb::game
