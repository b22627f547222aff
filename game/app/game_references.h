#pragma once
// The coin balance and the effect templates that several parts of the game share.
#include "game/app/singleton.h"

namespace bb::game {

class GameReferences : public Singleton<GameReferences> {
  BB_COMPONENT(GameReferences)
 public:
  static constexpr const char* kCurrentCoinKey = "CURRENTCOIN";

  TemplateRef metalHitPrefab;
  TemplateRef fireParticlePrefab;
  TemplateRef acidBodyParticlePrefab;
  TemplateRef iceBodyParticlePrefab;
  TemplateRef newMark;

  static void declare(Fields& f);

  // The balance lives only in the settings store: read and written through here.
  int currentCoin() const;
  void setCurrentCoin(int value);
};

}  // namespace bb::game
