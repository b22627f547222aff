#pragma once
// One-shot sound effects for the whole run: effects on one source, interface sounds on another,
// and body hits spaced at least hitSoundDelay apart so a pile of limbs does not roar.
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "game/body/body_services.h"

namespace bb::game {

class SoundPlayer : public SoundSink {
  BB_COMPONENT(SoundPlayer)
 public:
  Ref<AudioSource> fxAudioSource;
  Ref<AudioSource> buttonAudioSource;
  std::string buttonClick = "button_click";
  std::string spawnedSound = "item_spawn";
  float deltaHit = 0;
  float hitSoundDelay = 0.1f;

  static void declare(Fields& f);

  static SoundPlayer* instance(Engine& e) { return ServiceOf::instance<SoundPlayer>(e); }
  static SoundPlayer* existing(Engine& e) { return e.findService<SoundPlayer>(); }

  void playFxSound(const std::string& soundClip) override;
  void playBodyHit(const std::string& hitClip) override;
  void playButtonClick() override;
  void playSpawnedSound() override;

  void update() override;
};

}  // namespace bb::game
