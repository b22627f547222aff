#pragma once
// The coin counter's collector: every coin a hit on a body earns comes through spawnCoin, once
// the game references have added it to the balance. Until the flying coin icons come, the
// counter shows the new balance at once.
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

  // totalCoinAmount coins were earned for a hit at the world position pos, making the balance
  // `balance` (the balance itself is kept by whoever pays: the game references).
  void spawnCoin(glm::vec3 pos, int totalCoinAmount, int balance);
};

}  // namespace bb::game
