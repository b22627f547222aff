#include "game/body/collision_sound_active.h"

#include "game/app/sound_player.h"

namespace bb::game {

void CollisionSoundActive::onCollisionEnter(const Collision&) {
  if (played_) return;
  played_ = true;
  if (SoundPlayer::existing(engine()) && !collisionSound.empty()) SoundPlayer::existing(engine())->playFxSound(collisionSound);
  // Removal waits for the next safe point; the flag covers further contacts of this step.
  engine().destroy(*this);
}

}  // namespace bb::game
