/*
 * Keeps the coin balance in PlayerPrefs and answers the body layer's question about water through
 * NaturalController. Nothing is cached here, so each read of the balance goes to the store.
 */
#include "game/app/game_references.h"

#include "engine/ui/ui_text.h"
#include "game/app/ui_controller.h"
#include "game/body/player_prefs.h"
#include "game/environment/natural_controller.h"
#include "game/monetization/coin_collection.h"

namespace bb::game {

void GameReferences::declare(Fields& f) { BodyServices::declare(f); }

void GameReferences::earnCoin(glm::vec2 at, int amount) {
  setCurrentCoin(currentCoin() + amount);
  // Read back after the write, so the display gets the stored total: 5 coins earned on top of 120
  // pass amount 5 and balance 125.
  const int balance = currentCoin();
  if (CoinCollection* collector = CoinCollection::existing(engine())) {
    collector->spawnCoin(glm::vec3(at, 0), amount, balance);
    return;
  }
  // Without a collector the HUD's own counter shows the balance.
  if (UiController* hud = UiController::existing(engine()); hud && hud->currentCoinText)
    hud->currentCoinText->text = std::to_string(balance);
}

namespace {
// The environment's water power, once it can answer.
template <class Natural>
bool waterPowerHas(const Natural* natural, const Transform& t) {
  // Decided at compile time: a Natural without isInsideWater(t) still compiles and answers false.
  // This needs a template, where the untaken branch is not instantiated.
  if constexpr (requires { natural->isInsideWater(t); }) {
    return natural && natural->isInsideWater(t);
  } else {
    (void)natural;
    (void)t;
    return false;
  }
}
}  // namespace

bool GameReferences::isInsideWater(const Transform& t) const {
  return waterPowerHas(NaturalController::existing(engine()), t);
}

int GameReferences::currentCoin() const { return PlayerPrefs::of(engine()).getInt(kCurrentCoinKey, 0); }

void GameReferences::setCurrentCoin(int value) { PlayerPrefs::of(engine()).setInt(kCurrentCoinKey, value); }

}  // namespace bb::game
