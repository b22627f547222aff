#include "game/monetization/coin_collection.h"

#include "engine/ui/ui_text.h"
#include "game/app/game_references.h"
#include "game/app/player_prefs.h"
#include "game/app/ui_controller.h"

namespace bb::game {

void CoinCollection::declare(Fields& f) {
  f.field("textMeshPro", &CoinCollection::textMeshPro)
      .field("animatedCoin", &CoinCollection::animatedCoin)
      .field("maxCoinperSecond", &CoinCollection::maxCoinperSecond);
}

namespace {
int addToBalance(Engine& engine, int amount) {
  if (GameReferences::Exists()) {
    GameReferences* refs = GameReferences::Instance();
    refs->setCurrentCoin(refs->currentCoin() + amount);
    return refs->currentCoin();
  }
  // Without the references service the balance still lives under its key.
  PlayerPrefs& prefs = PlayerPrefs::of(engine);
  int now = prefs.getInt(GameReferences::CURRENT_COIN, 0) + amount;
  prefs.setInt(GameReferences::CURRENT_COIN, now);
  return now;
}
}  // namespace

void CoinCollection::SpawnCoin(glm::vec3, int totalCoinAmout) {
  int balance = addToBalance(engine(), totalCoinAmout);
  if (textMeshPro) textMeshPro->text = std::to_string(balance);
}

void earnCoin(Engine& engine, glm::vec3 pos, int amount) {
  if (CoinCollection::Instance) {
    CoinCollection::Instance->SpawnCoin(pos, amount);
    return;
  }
  int balance = addToBalance(engine, amount);
  // Without a collector the HUD's own counter shows the balance.
  if (UIController::Instance && UIController::Instance->currentCoinText)
    UIController::Instance->currentCoinText->text = std::to_string(balance);
}

}  // namespace bb::game
