#pragma once
// The coin balance and the effect templates that several parts of the game share; it is what
// the body layer asks for coins, effects and water (body_services.h).
#include "engine/core/engine.h"
#include "game/body/body_services.h"

namespace bb::game {

class GameReferences : public BodyServices {
  BB_COMPONENT(GameReferences)
 public:
  static constexpr const char* kCurrentCoinKey = "CURRENTCOIN";

  static void declare(Fields& f);

  static GameReferences* instance(Engine& e) { return ServiceOf::instance<GameReferences>(e); }
  static GameReferences* existing(Engine& e) { return e.findService<GameReferences>(); }

  // Into the balance, shown through the scene's coin collector when there is one, otherwise on
  // the HUD's coin counter.
  void earnCoin(glm::vec2 at, int amount) override;
  bool isInsideWater(const Transform& t) const override;

  // The balance lives only in the settings store: read and written through here.
  int currentCoin() const;
  void setCurrentCoin(int value);
};

}  // namespace bb::game
