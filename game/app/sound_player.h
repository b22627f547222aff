#pragma once
// One-shot sound effects for the whole run: effects on one source, interface sounds on another,
// and body hits spaced at least hitSoundDelay apart so a pile of limbs does not roar.
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"

namespace bb::game {

class SoundPlayer : public ServiceOf<SoundPlayer, ServiceLifetime::Run> {
  BB_COMPONENT(SoundPlayer)
 public:

  Ref<AudioSource> fxAudioSource;
  Ref<AudioSource> buttonAudioSource;
  std::string buttonClick = "button_click";
  std::string spawnedSound = "item_spawn";
  float deltaHit = 0;
  float hitSoundDelay = 0.1f;

  static void declare(Fields& f);

  void playFxSound(const std::string& soundClip);
  void playBodyHit(const std::string& hitClip);
  void playButtonClick();
  void playSpawnedSound();

  void update() override;
};

}  // namespace bb::game
