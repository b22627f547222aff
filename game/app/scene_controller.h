#pragma once
// The sandbox's map set-up: on its first frame it shows the chosen map's root, sets the world's
// gravity and the camera's bounds for it, and reports the level start.
#include "engine/core/engine.h"

#include <glm/vec4.hpp>

namespace bb::game {

class SceneController : public ServiceOf<SceneController> {
  BB_COMPONENT(SceneController)
 public:
  static constexpr const char* kCurrentMapKey = "CURRENT_MAP";
  std::vector<Ref<SceneObject>> totalMaps;
  std::vector<glm::vec4> mapSizes;  // per map: its playable area (left, right, floor, top) for the camera

  static void declare(Fields& f);

  // The chosen map, clamped to the maps that exist.
  static int currentMap(Engine& engine);
  static void setCurrentMap(Engine& engine, int map);

  void onStart() override;
};

}  // namespace bb::game
