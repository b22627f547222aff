#pragma once
// Turns a one-sided machine (the spiked wall) to face the open map when it appears: its front,
// drawn facing +x, ends up pointing away from the nearer of the map's side walls.
#include "engine/core/engine.h"

namespace bb::game {

class FaceOpenSide : public Component {
  BB_COMPONENT(FaceOpenSide)
 public:
  static void declare(Fields&) {}

  // Which way the open side lies from `from`: +1 (right) or -1 (left), by the distance to the
  // first fixed collider (one without a body, as the map's walls are) each way; a side with no
  // wall is open.
  static float openSide(Engine& engine, glm::vec2 from);

  void onStart() override;
};

}  // namespace bb::game
