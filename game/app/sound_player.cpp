/*
 * Plays clips through two audio sources held by reference, doing nothing when the source is
 * missing. update() feeds the clock that playBodyHit checks before it passes a clip to
 * playFxSound.
 */
#include "game/app/sound_player.h"

namespace bb::game {

void SoundPlayer::declare(Fields& f) {
  f.field("fxAudioSource", &SoundPlayer::fxAudioSource)
      .field("buttonAudioSource", &SoundPlayer::buttonAudioSource)
      .field("buttonClick", &SoundPlayer::buttonClick)
      .field("spawnedSound", &SoundPlayer::spawnedSound)
      .field("hitSoundDelay", &SoundPlayer::hitSoundDelay);
}

void SoundPlayer::update() { deltaHit += engine().time().deltaTime; }

void SoundPlayer::playFxSound(const std::string& soundClip) {
  if (fxAudioSource && !soundClip.empty()) fxAudioSource->playOneShot(soundClip);
}

void SoundPlayer::playBodyHit(const std::string& hitClip) {
  // With the default 0.1, a hit 0.06 s after the last one is dropped, not queued.
  if (deltaHit <= hitSoundDelay) return;
  playFxSound(hitClip);
  deltaHit = 0;
}

void SoundPlayer::playButtonClick() {
  if (buttonAudioSource) buttonAudioSource->playOneShot(buttonClick);
}

void SoundPlayer::playSpawnedSound() {
  if (buttonAudioSource) buttonAudioSource->playOneShot(spawnedSound);
}

}  // namespace bb::game
