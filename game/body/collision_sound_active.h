#pragma once
// Plays a sound on its object's first contact, once: it removes itself right after.
#include "engine/core/component.h"

#include <string>

namespace bb::game {

class CollisionSoundActive : public Component {
  BB_COMPONENT(CollisionSoundActive)
 public:
  std::string collisionSound;  // a sound name of the clip library

  static void declare(Fields& f) { f.field("collisionSound", &CollisionSoundActive::collisionSound); }

  void onCollisionEnter(const Collision& c) override;

 private:
  bool played_ = false;
};

}  // namespace bb::game
