#pragma once
// A button that shows and hides a panel; a tap on the scene (not on the UI) closes the panel.
#include "game/interaction/button_click.h"

namespace bb::game {

class TogglePanelController : public Component {
  BB_COMPONENT(TogglePanelController)
 public:
  Ref<UiSelectedButton> button;
  Ref<SceneObject> togglePanel;
  bool isShowing = false;

  static void declare(Fields& f);

  void changePanel();
  void showPanel();
  void hidePanel();
  void onSingleClicked(glm::vec2 pos);

  void onStart() override;
  void onDestroy() override;

 private:
  int subscription_ = 0;
};

}  // namespace bb::game
