/*
 * Opens page 2 for the first stabbing item and page 1 for the first firearm, each guarded by its
 * own stored flag that is set after opening.
 */
#include "game/app/tutorial_controller.h"

#include "game/body/player_prefs.h"

namespace bb::game {

void TutorialController::itemSpawned(const Item& item) {
  PlayerPrefs& prefs = PlayerPrefs::of(engine());
  if (item.category == ItemCategory::Stabbing && prefs.getInt("stableTutorial", 0) <= 0) {
    openTutorialIndex(2, 2.0f);
    prefs.setInt("stableTutorial", 1);
  }
  if (item.category == ItemCategory::Firearms && prefs.getInt("fireArmTutorial", 0) <= 0) {
    openTutorialIndex(1, 2.0f);
    prefs.setInt("fireArmTutorial", 1);
  }
}

}  // namespace bb::game
