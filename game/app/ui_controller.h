#pragma once
// The sandbox HUD: the live-character list with its limit and counter, hide-UI, reset, home with
// its confirm dialog, and the time played on this map.
#include "engine/core/engine.h"

namespace bb {
class UiText;
}

namespace bb::game {

class RagdollController;

class UIController : public Component {
  BB_COMPONENT(UIController)
 public:
  static inline Ref<UIController> Instance;
  Ref<UiText> currentCoinText;
  Ref<UiText> characterCountText;
  Event<RagdollController*, bool> UpdateActorCount;
  int maxCharacter = 5;
  Ref<SceneObject> debugRect;
  Ref<SceneObject> backDialog;
  std::vector<Ref<SceneObject>> NormalUIComponents;
  std::vector<Ref<RagdollController>> currentCharacter;
  float levelPlayedTime = 0;
  std::vector<Ref<SceneObject>> UIs;

  static void declare(Fields& f);

  void HomeClick();
  void BackToHome();
  void ResetScene();
  void ToggleHideUI(bool show);
  void updateActor(RagdollController* change, bool add);
  void SetEditMode() {}
  void HelpClick() {}
  // The live characters, without any that were destroyed without saying so.
  int liveCharacters();

  void onCreate() override;
  void onStart() override;
  void update() override;

 private:
  void refreshCounter();
};

}  // namespace bb::game
