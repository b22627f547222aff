#include "game/app/ui_controller.h"

#include "engine/render/renderer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_text.h"
#include "game/app/game_references.h"
#include "game/app/scene_controller.h"
#include "game/environment/natural_controller.h"
#include "game/environment/rope_controller.h"
#include "game/monetization/analytics_reporter.h"
#include "game/monetization/loading.h"
#include "game/ragdoll/ragdoll_controller.h"

#include <algorithm>

namespace bb::game {

void UIController::declare(Fields& f) {
  f.field("currentCoinText", &UIController::currentCoinText)
      .field("characterCountText", &UIController::characterCountText)
      .field("maxCharacter", &UIController::maxCharacter)
      .field("debugRect", &UIController::debugRect)
      .field("backDialog", &UIController::backDialog)
      .field("NormalUIComponents", &UIController::NormalUIComponents)
      .field("UIs", &UIController::UIs);
}

void UIController::onCreate() {
  Instance = this;
  Ref<UIController> self(this);
  UpdateActorCount.add([self](RagdollController* r, bool add) {
    if (self) self->updateActor(r, add);
  });
}

void UIController::onStart() {
  if (currentCoinText && GameReferences::Exists())
    currentCoinText->text = std::to_string(GameReferences::Instance()->currentCoin());
  else if (currentCoinText)
    currentCoinText->text = "0";
  if (debugRect)
    if (auto* rt = debugRect->getComponent<RectTransform>())
      rt->anchoredPosition.y = static_cast<float>(engine().system<Renderer>().height()) * 0.15f;
  refreshCounter();
}

void UIController::update() { levelPlayedTime += engine().time().deltaTime; }

void UIController::updateActor(RagdollController* change, bool add) {
  if (add) {
    currentCharacter.push_back(change);
  } else {
    auto it = std::find_if(currentCharacter.begin(), currentCharacter.end(),
                           [change](const Ref<RagdollController>& r) { return r.address() == change; });
    if (it != currentCharacter.end()) currentCharacter.erase(it);
  }
  refreshCounter();
}

int UIController::liveCharacters() {
  // A character erased along with its whole tree says so on destruction; one whose handle is
  // gone without that (a scene change) no longer counts either.
  std::erase_if(currentCharacter, [](const Ref<RagdollController>& r) { return !r; });
  return static_cast<int>(currentCharacter.size());
}

void UIController::refreshCounter() {
  if (characterCountText)
    characterCountText->text =
        "Character :" + std::to_string(currentCharacter.size()) + "/" + std::to_string(maxCharacter);
}

void UIController::HomeClick() {
  if (backDialog) backDialog->setActive(true);
}

void UIController::BackToHome() {
  if (AnalyticsReporter::Instance)
    AnalyticsReporter::Instance->LevelPassed(std::to_string(SceneController::currentMap(engine())),
                                             static_cast<int>(levelPlayedTime));
  if (Loading::Instance)
    Loading::Instance->StartLoad(0, "", true);
  else
    engine().loadScene(0);
}

void UIController::ResetScene() {
  if (AnalyticsReporter::Instance)
    AnalyticsReporter::Instance->LevelPassed(std::to_string(SceneController::currentMap(engine())),
                                             static_cast<int>(levelPlayedTime));
  if (Loading::Instance)
    Loading::Instance->StartLoad(engine().activeScene(), "", false);
  else
    engine().loadScene(engine().activeScene());
}

void UIController::ToggleHideUI(bool show) {
  for (auto& o : UIs)
    if (o) o->setActive(show);
  if (RopeController::Exists()) RopeController::Instance()->hidePanel();
  if (NaturalController::Instance) NaturalController::Instance->hidePanel();
}

}  // namespace bb::game
