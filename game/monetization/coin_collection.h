#pragma once
// The coin counter's collector: hits on bodies earn coins through spawnCoin. Until the flying
// coin icons come, every coin is added to the balance at once and the counter shows the new
// balance.
#include "engine/core/engine.h"

#include <glm/vec3.hpp>

namespace bb {
class UiText;
}

namespace bb::game {

class CoinCollection : public ServiceOf<CoinCollection> {
  BB_COMPONENT(CoinCollection)
 public:
  Ref<UiText> coinText;
  bool animatedCoin = false;
  int maxCoinsPerSecond = 5;
  int currentCoinWorking = 0;

  static void declare(Fields& f);

  // Earns totalCoinAmount coins for a hit at the world position pos.
  void spawnCoin(glm::vec3 pos, int totalCoinAmount);
};

}  // namespace bb::game
