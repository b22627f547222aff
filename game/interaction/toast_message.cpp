/*
 * Shows a message panel and fades it in one coroutine, whose handle is kept so that the next
 * message can stop it.
 */
#include "game/interaction/toast_message.h"

#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_text.h"

namespace bb::game {

void ToastMessage::declare(Fields& f) {
  f.field("toastPanel", &ToastMessage::toastPanel)
      .field("toastMessage", &ToastMessage::toastMessage)
      .field("toastGroup", &ToastMessage::toastGroup);
}

void ToastMessage::sendToastMessage(const std::string& message) {
  // A fade left running would go on writing alpha and hide the panel under the new message.
  if (process) stopRoutine(process);
  process = startRoutine(showMessage(message));
}

// Taken by value because the routine can outlive the caller's string.
Routine ToastMessage::showMessage(std::string message) {
  if (toastMessage) toastMessage->text = message;
  if (toastPanel) toastPanel->setActive(true);
  if (toastGroup) toastGroup->alpha = 1;
  float t = 1;
  for (;;) {
    t -= engine().time().deltaTime;
    if (toastGroup) toastGroup->alpha = t;
    co_await WaitEndOfFrame{};
    if (t <= 0) break;
  }
  if (toastPanel) toastPanel->setActive(false);
}

void toast(Engine& engine, const std::string& message) {
  if (ToastMessage* t = ToastMessage::existing(engine)) t->sendToastMessage(message);
}

}  // namespace bb::game
