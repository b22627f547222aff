#include "game/app/game_references.h"

#include "game/app/player_prefs.h"

namespace bb::game {

void GameReferences::declare(Fields& f) {
  f.field("metalhitPrefap", &GameReferences::metalhitPrefap)
      .field("fireParticlePrefap", &GameReferences::fireParticlePrefap)
      .field("axitBodyParticlePrefap", &GameReferences::axitBodyParticlePrefap)
      .field("iceBodyParticlePrefap", &GameReferences::iceBodyParticlePrefap)
      .field("newMark", &GameReferences::newMark);
}

int GameReferences::currentCoin() const { return PlayerPrefs::of(engine()).getInt(CURRENT_COIN, 0); }

void GameReferences::setCurrentCoin(int value) { PlayerPrefs::of(engine()).setInt(CURRENT_COIN, value); }

}  // namespace bb::game
