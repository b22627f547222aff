#include "game/monetization/coin_collection.h"

#include "engine/ui/ui_text.h"
#include "game/app/game_references.h"
#include "game/app/player_prefs.h"

namespace bb::game {

void CoinCollection::declare(Fields& f) {
  f.field("coinText", &CoinCollection::coinText)
      .field("animatedCoin", &CoinCollection::animatedCoin)
      .field("maxCoinsPerSecond", &CoinCollection::maxCoinsPerSecond);
}

namespace {
int addToBalance(Engine& engine, int amount) {
  if (GameReferences* refs = GameReferences::existing(engine)) {
    refs->setCurrentCoin(refs->currentCoin() + amount);
    return refs->currentCoin();
  }
  // Without the references service the balance still lives under its key.
  PlayerPrefs& prefs = PlayerPrefs::of(engine);
  int now = prefs.getInt(GameReferences::kCurrentCoinKey, 0) + amount;
  prefs.setInt(GameReferences::kCurrentCoinKey, now);
  return now;
}
}  // namespace

void CoinCollection::spawnCoin(glm::vec3, int totalCoinAmount) {
  int balance = addToBalance(engine(), totalCoinAmount);
  if (coinText) coinText->text = std::to_string(balance);
}

}  // namespace bb::game
