#pragma once
// A one-line message in the middle of the screen that fades out over about a second; a new
// message restarts the fade at full opacity.
#include "engine/core/engine.h"

namespace bb {
class UiText;
class UiCanvasGroup;
}  // namespace bb

namespace bb::game {

class ToastMessage : public ServiceOf<ToastMessage> {
  BB_COMPONENT(ToastMessage)
 public:
  Ref<SceneObject> toastPanel;
  Ref<UiText> toastMessage;
  Ref<UiCanvasGroup> toastGroup;
  RoutineHandle process;

  static void declare(Fields& f);

  void sendToastMessage(const std::string& message);

 private:
  Routine showMessage(std::string message);
};

// Sends a toast when the scene has one.
void toast(Engine& engine, const std::string& message);

}  // namespace bb::game
