#include "game/app/game_references.h"

#include "game/app/player_prefs.h"

namespace bb::game {

void GameReferences::declare(Fields& f) {
  f.field("metalHitPrefab", &GameReferences::metalHitPrefab)
      .field("fireParticlePrefab", &GameReferences::fireParticlePrefab)
      .field("acidBodyParticlePrefab", &GameReferences::acidBodyParticlePrefab)
      .field("iceBodyParticlePrefab", &GameReferences::iceBodyParticlePrefab)
      .field("newMark", &GameReferences::newMark);
}

int GameReferences::currentCoin() const { return PlayerPrefs::of(engine()).getInt(kCurrentCoinKey, 0); }

void GameReferences::setCurrentCoin(int value) { PlayerPrefs::of(engine()).setInt(kCurrentCoinKey, value); }

}  // namespace bb::game
