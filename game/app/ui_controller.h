#pragma once
// The sandbox HUD: the live-character list with its limit and counter, hide-UI, reset, home with
// its confirm dialog (leave for the main screen, or quit while there is none), and the time
// played on this map.
#include "engine/core/engine.h"
#include "game/ragdoll/character_roster.h"

namespace bb {
class UiText;
}

namespace bb::game {

class RagdollController;

class UiController : public CharacterRoster {
  BB_COMPONENT(UiController)
 public:
  Ref<UiText> currentCoinText;
  Ref<UiText> characterCountText;
  int maxCharacter = 5;

  static UiController* instance(Engine& e) { return ServiceOf::instance<UiController>(e); }
  static UiController* existing(Engine& e) { return e.findService<UiController>(); }

  bool full() override { return liveCharacters() >= maxCharacter; }
  std::vector<RagdollController*> liveList() override;
  Ref<SceneObject> debugRect;
  Ref<SceneObject> backDialog;
  std::vector<Ref<RagdollController>> currentCharacter;
  float levelPlayedTime = 0;
  std::vector<Ref<SceneObject>> hideableUi;
  // Without a main screen to go back to, leaving the map quits the program.
  bool quitOnLeave = false;

  static void declare(Fields& f);

  void homeClick();
  void backToHome();
  void resetScene();
  void toggleHideUi(bool show);
  void updateActor(RagdollController* change, bool add);
  // The live characters, without any that were destroyed without saying so.
  int liveCharacters();

  void onCreate() override;
  void onStart() override;
  void update() override;

 private:
  void refreshCounter();
};

}  // namespace bb::game
