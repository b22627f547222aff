#pragma once
// A sound emitter on a scene object. play() plays the source's own clip (restarting it, looping
// when `loop` is set) and stops when the source is disabled or destroyed, so a looping engine hum
// never outlives its machine. playOneShot() starts an independent voice that overlaps any other
// and plays to its end even if the source goes away (a grenade's bang outlasts the grenade).
//
// Fields in templates: "clip" (a sound name from the clip library), "volume" 0..1, "loop",
// "playOnAwake" (play when enabled), "group" (the mixer group, "FX" unless set).
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/core/component.h"

#include <string>
#include <string_view>

namespace bb {

class AudioSource : public Component {
  BB_COMPONENT(AudioSource)

 public:
  std::string clip;  // library name
  float volume = 1;  // read live by the voices this source started
  bool loop = false;
  bool playOnAwake = false;
  std::string group = "FX";

  static void declare(Fields& f);

  // A clip set by code wins over the named one.
  void setClip(AudioClipPtr c) { override_ = std::move(c); }
  AudioClipPtr resolvedClip() const;

  void play();
  void stop();
  bool isPlaying() const;
  void playOneShot(const AudioClipPtr& c, float volumeScale = 1);
  void playOneShot(std::string_view clipName, float volumeScale = 1);

  void onEnable() override;
  void onDisable() override;

 private:
  AudioSystem& system() const;
  AudioClipPtr override_;
  AudioSystem::VoiceId voice_ = 0;
};

}  // namespace bb
