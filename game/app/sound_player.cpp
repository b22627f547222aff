#include "game/app/sound_player.h"

namespace bb::game {

void SoundPlayer::declare(Fields& f) {
  f.field("FX_AudioSource", &SoundPlayer::FX_AudioSource)
      .field("Button_AudioSource", &SoundPlayer::Button_AudioSource)
      .field("buttonClick", &SoundPlayer::buttonClick)
      .field("spawnedSound", &SoundPlayer::spawnedSound)
      .field("hitSoundDelay", &SoundPlayer::hitSoundDelay);
}

void SoundPlayer::onCreate() {
  if (!Instance) {
    Instance = this;
    engine().dontDestroyOnLoad(object());
  } else if (Instance.get() != this) {
    engine().destroy(object());  // the run's player already exists
  }
}

void SoundPlayer::update() { deltaHit += engine().time().deltaTime; }

void SoundPlayer::PlayFXSound(const std::string& soundClip) {
  if (FX_AudioSource && !soundClip.empty()) FX_AudioSource->playOneShot(soundClip);
}

void SoundPlayer::PlayBodyHit(const std::string& hitClip) {
  if (deltaHit <= hitSoundDelay) return;
  PlayFXSound(hitClip);
  deltaHit = 0;
}

void SoundPlayer::ButtonClickSound() {
  if (Button_AudioSource) Button_AudioSource->playOneShot(buttonClick);
}

void SoundPlayer::SpawnedSound() {
  if (Button_AudioSource) Button_AudioSource->playOneShot(spawnedSound);
}

}  // namespace bb::game
