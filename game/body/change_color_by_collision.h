#pragma once
// A testing aid: paints every contact point red through the object's BitmapMask and writes the
// point to the log.
#include "engine/core/component.h"

namespace bb::game {

class ChangeColorByCollision : public Component {
  BB_COMPONENT(ChangeColorByCollision)
 public:
  static void declare(Fields&) {}
  void onCollisionEnter(const Collision& c) override;
};

}  // namespace bb::game
