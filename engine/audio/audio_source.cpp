/*
 * Starts and stops sounds for a scene object through the engine's AudioSystem. play() keeps one
 * voice id in voice_, where 0 means none, and stop(), isPlaying() and onDisable() act on that id.
 * One-shots drop their id, so nothing here can stop them.
 */
#include "engine/audio/audio_source.h"

#include "engine/core/engine.h"

namespace bb {

void AudioSource::declare(Fields& f) {
  f.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("group", &AudioSource::group);
}

AudioSystem& AudioSource::system() const { return engine().system<AudioSystem>(); }

AudioClipPtr AudioSource::resolvedClip() const {
  if (override_) return override_;
  // With neither clip set, play() passes on null and the system answers with voice 0.
  if (clip.empty()) return nullptr;
  return system().clip(clip);
}

void AudioSource::play() {
  if (!isActiveAndEnabled()) return;
  AudioSystem& audio = system();
  // Without this the old voice would play on with its id lost.
  if (voice_) audio.stop(voice_);
  AudioSystem::PlayRequest r;
  r.clip = resolvedClip();
  r.group = group;
  r.volume = volume;
  r.loop = loop;
  // Lets the system read volume live while this source exists.
  r.source = this;
  voice_ = audio.play(r);
}

void AudioSource::stop() {
  if (voice_) system().stop(voice_);
  voice_ = 0;
}

bool AudioSource::isPlaying() const { return voice_ && system().isPlaying(voice_); }

void AudioSource::playOneShot(const AudioClipPtr& c, float volumeScale) {
  if (!c || !isActiveAndEnabled()) return;
  AudioSystem::PlayRequest r;
  r.clip = c;
  r.group = group;
  r.volume = volume;
  r.scale = volumeScale;
  r.source = this;
  system().play(r);
}

void AudioSource::playOneShot(std::string_view clipName, float volumeScale) {
  playOneShot(system().clip(clipName), volumeScale);
}

void AudioSource::onEnable() {
  if (playOnAwake) play();
}

void AudioSource::onDisable() {
  // The source's own voice stops with it, looping or not; its one-shots play out.
  stop();
}

}  // namespace bb
