/*
 * Writes the balance it is handed into the coin text; position and amount are ignored, so it does
 * no adding of its own.
 */
#include "game/monetization/coin_collection.h"

#include "engine/ui/ui_text.h"

namespace bb::game {

void CoinCollection::declare(Fields& f) {
  f.field("coinText", &CoinCollection::coinText)
      .field("animatedCoin", &CoinCollection::animatedCoin)
      .field("maxCoinsPerSecond", &CoinCollection::maxCoinsPerSecond);
}

void CoinCollection::spawnCoin(glm::vec3, int, int balance) {
  if (coinText) coinText->text = std::to_string(balance);
}

}  // namespace bb::game
