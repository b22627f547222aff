#include "game/app/scene_controller.h"

#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "game/body/player_prefs.h"
#include "game/interaction/camera_drag.h"
#include "game/monetization/analytics_reporter.h"

#include <algorithm>

namespace bb::game {

void SceneController::declare(Fields& f) {
  f.field("totalMaps", &SceneController::totalMaps).field("mapSizes", &SceneController::mapSizes);
}

int SceneController::currentMap(Engine& engine) {
  int map = PlayerPrefs::of(engine).getInt(kCurrentMapKey, 0);
  // A stored index is only ever set by a map button, but a damaged or older settings file must not
  // send the game past its maps.
  if (SceneController* self = existing(engine); self && !self->totalMaps.empty())
    map = std::clamp(map, 0, static_cast<int>(self->totalMaps.size()) - 1);
  return std::max(map, 0);
}

void SceneController::setCurrentMap(Engine& engine, int map) { PlayerPrefs::of(engine).setInt(kCurrentMapKey, map); }

void SceneController::onStart() {
  int map = currentMap(engine());
  for (auto& root : totalMaps)
    if (root) root->setActive(false);
  if (map < static_cast<int>(totalMaps.size()) && totalMaps[map]) totalMaps[map]->setActive(true);
  engine().system<PhysicsWorld>().setGravity(map == 2 ? glm::vec2(0, -6.867f) : glm::vec2(0, -9.81f));
  if (CameraDrag* drag = engine().findObjectOfType<CameraDrag>()) {
    drag->controllerAvailable = map != 0;
    if (map < static_cast<int>(mapSizes.size())) {
      drag->playArea = mapSizes[map];
      drag->keepInPlayArea();  // start inside it
    }
  }
  if (AnalyticsReporter* analyticsReporter = AnalyticsReporter::existing(engine()))
    analyticsReporter->levelStart(std::to_string(map));
}

}  // namespace bb::game
