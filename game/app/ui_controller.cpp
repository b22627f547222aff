/*
 * Runs the HUD from three inputs: actorCountChanged events, which add or remove list entries and
 * redraw the counter; calls for home, reset and hiding; and the frame clock, which sums the play
 * time. Both ways of leaving the map report that time first; unless the program quits, they then
 * hand over to Loading if it exists or load the scene directly. The list holds Ref handles that
 * can go empty, so liveList skips such entries and liveCharacters removes them.
 */
#include "game/app/ui_controller.h"

#include "engine/render/renderer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_text.h"
#include "game/app/game_references.h"
#include "game/app/scene_controller.h"
#include "game/environment/natural_controller.h"
#include "game/environment/rope_controller.h"
#include "game/interaction/item_bar_controller.h"
#include "game/monetization/analytics_reporter.h"
#include "game/monetization/loading.h"
#include "game/ragdoll/ragdoll_controller.h"

#include <algorithm>

namespace bb::game {

void UiController::declare(Fields& f) {
  f.field("currentCoinText", &UiController::currentCoinText)
      .field("characterCountText", &UiController::characterCountText)
      .field("maxCharacter", &UiController::maxCharacter)
      .field("debugRect", &UiController::debugRect)
      .field("backDialog", &UiController::backDialog)
      .field("hideableUi", &UiController::hideableUi)
      .field("quitOnLeave", &UiController::quitOnLeave);
}

void UiController::onCreate() {
  // The handler holds a Ref, not a raw this, so a call after this component is gone does nothing.
  Ref<UiController> self(this);
  actorCountChanged.add([self](RagdollController* r, bool add) {
    if (self) self->updateActor(r, add);
  });
}

void UiController::onStart() {
  if (GameReferences* refs = GameReferences::existing(engine()); currentCoinText && refs)
    currentCoinText->text = std::to_string(refs->currentCoin());
  else if (currentCoinText)
    currentCoinText->text = "0";
  // Places debugRect at 15% of the render height: 162 for a height of 1080.
  if (debugRect)
    if (auto* rt = debugRect->getComponent<RectTransform>())
      rt->anchoredPosition.y = static_cast<float>(engine().system<Renderer>().height()) * 0.15f;
  refreshCounter();
}

void UiController::update() { levelPlayedTime += engine().time().deltaTime; }

void UiController::updateActor(RagdollController* change, bool add) {
  if (add) {
    currentCharacter.push_back(change);
  } else {
    // Removing a character that is not listed leaves the list alone; one added twice loses only
    // its first entry.
    auto it = std::find_if(currentCharacter.begin(), currentCharacter.end(),
                           [change](const Ref<RagdollController>& r) { return r.address() == change; });
    if (it != currentCharacter.end()) currentCharacter.erase(it);
  }
  refreshCounter();
}

std::vector<RagdollController*> UiController::liveList() {
  std::vector<RagdollController*> out;
  for (const Ref<RagdollController>& r : currentCharacter)
    if (RagdollController* c = r.get()) out.push_back(c);
  return out;
}

// Prunes before counting, so a dead handle cannot hold a place: with maxCharacter 5 and five
// entries, one of them empty, this returns 4 and full() is false.
int UiController::liveCharacters() {
  // A character erased along with its whole tree says so on destruction; one whose handle is
  // gone without that (a scene change) no longer counts either.
  std::erase_if(currentCharacter, [](const Ref<RagdollController>& r) { return !r; });
  return static_cast<int>(currentCharacter.size());
}

void UiController::refreshCounter() {
  if (characterCountText)
    characterCountText->text =
        "Characters: " + std::to_string(currentCharacter.size()) + "/" + std::to_string(maxCharacter);
}

void UiController::homeClick() {
  if (backDialog) backDialog->setActive(true);
}

void UiController::backToHome() {
  // The cast drops the fraction of the play time: 75.9 s is reported as 75.
  if (AnalyticsReporter* analyticsReporter = AnalyticsReporter::existing(engine()))
    analyticsReporter->levelPassed(std::to_string(SceneController::currentMap(engine())),
                                   static_cast<int>(levelPlayedTime));
  // Quitting returns early, so no scene load is started as well.
  if (quitOnLeave) {
    engine().requestQuit();
    return;
  }
  if (Loading* loading = Loading::existing(engine()))
    loading->startLoad(0, "", true);
  else
    engine().loadScene(0);
}

void UiController::resetScene() {
  if (AnalyticsReporter* analyticsReporter = AnalyticsReporter::existing(engine()))
    analyticsReporter->levelPassed(std::to_string(SceneController::currentMap(engine())),
                                   static_cast<int>(levelPlayedTime));
  if (Loading* loading = Loading::existing(engine()))
    loading->startLoad(engine().activeScene(), "", false);
  else
    engine().loadScene(engine().activeScene());
}

void UiController::toggleHideUi(bool show) {
  // The item panel comes back only with an open category (its row and its items); shown on its
  // own it would be an empty strip.
  ItemBarController* bar = ItemBarController::existing(engine());
  SceneObject* itemPanel = bar ? bar->scrollSelectionObject.get() : nullptr;
  for (auto& o : hideableUi) {
    if (!o) continue;
    // bar cannot be null inside this branch: without a bar itemPanel is null, and null entries
    // were skipped above, so none can match it.
    if (o.get() == itemPanel)
      o->setActive(show && bar->currentCategory);
    else
      o->setActive(show);
  }
  // These two panels close whether the HUD is being shown or hidden.
  if (RopeController* ropeController = RopeController::existing(engine())) ropeController->hidePanel();
  if (NaturalController* naturalController = NaturalController::existing(engine())) naturalController->hidePanel();
}

}  // namespace bb::game
