#include "game/body/collision_sound_active.h"

#include "game/body/body_services.h"

namespace bb::game {

void CollisionSoundActive::onCollisionEnter(const Collision&) {
  if (played_) return;
  played_ = true;
  if (SoundSink* sounds = soundSink(engine()); sounds && !collisionSound.empty()) sounds->playFxSound(collisionSound);
  // Removal waits for the next safe point; the flag covers further contacts of this step.
  engine().destroy(*this);
}

}  // namespace bb::game
