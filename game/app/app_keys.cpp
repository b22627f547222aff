#include "game/app/app_keys.h"

#include "engine/input/input.h"
#include "engine/ui/ui_system.h"
#include "game/app/ui_controller.h"
#include "game/body/player_prefs.h"
#include "game/interaction/toast_message.h"

namespace bb::game {

void AppKeys::update() {
  Input& input = engine().system<Input>();
  if (!input.keyDown(SDLK_ESCAPE)) return;
  if (UiSystem* ui = engine().findSystem<UiSystem>(); ui && ui->wantsKeyboard()) return;
  if (UiController* hud = UiController::existing(engine()); hud && hud->backDialog && hud->backDialog->activeSelf()) {
    hud->backDialog->setActive(false);
    return;
  }
  engine().requestQuit();
}

void SettingsNotice::onStart() {
  SettingsStore& store = PlayerPrefs::of(engine()).store();
  static bool told = false;  // once per run, whatever the scene reloads
  if (!store.recoveredFromCorruption() || told) return;
  told = true;
  // After the toast has registered itself on its first frame.
  invoke(0.2f, [this] { toast(engine(), kMessage); });
}

}  // namespace bb::game
