/*
 * Plays clips on SDL_mixer channels, or keeps the same books without a device. play() chooses a
 * variant, gets a device chunk from chunkFor(), takes a channel from pickChannel() and records a
 * Voice; update() retires finished voices and reapplies volumes, so it has to run regularly.
 * voices_ and channelVoice_ describe the same state from two sides, with 0 for a channel without a
 * voice, and have to change together. In silent mode the engine's unscaled clock, not SDL, decides
 * when a sound ends.
 */
#include "engine/audio/audio_system.h"

#include "engine/assets/template_library.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/math.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace bb {
namespace {
// SDL_mixer has one output per process; the system holding it.
AudioSystem* gDeviceOwner = nullptr;
}  // namespace

AudioSystem::AudioSystem(Engine& engine) : engine_(engine) {
  channelVoice_.assign(kChannels, 0);
  mixerChanged_ = Subscription<>(mixer_.changed(), [this] {
    for (Voice& v : voices_) applyVolume(v);
  });
}

AudioSystem::~AudioSystem() { closeDevice(); }

// True only when a real device was opened. A failure still leaves open_ and silent_ set, so play()
// works and counts without sound.
bool AudioSystem::openDevice(bool silent) {
  closeDevice();
  open_ = true;
  silent_ = true;
  channelVoice_.assign(kChannels, 0);
  if (silent) return false;
  if (gDeviceOwner) {
    log::warn("audio: another engine holds the sound device; this one plays silently");
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log::warn("audio: no sound ({}); playing silently", SDL_GetError());
    return false;
  }
  subsystemStarted_ = true;
  if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, 2, 1024) != 0) {
    log::warn("audio: cannot open the sound device ({}); playing silently", Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemStarted_ = false;
    return false;
  }
  // SDL may open something other than what was asked for, so chunkFor() converts to the format
  // reported here.
  int freq = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&freq, &format, &channels);
  deviceFrequency_ = freq;
  deviceFormat_ = format;
  deviceChannels_ = channels;
  Mix_AllocateChannels(kChannels);
  gDeviceOwner = this;
  silent_ = false;
  return true;
}

void AudioSystem::closeDevice() {
  if (!open_) return;
  voices_.clear();
  channelVoice_.assign(kChannels, 0);
  if (!silent_) {
    // Order matters: channels stop before their chunks are freed, and chunks are freed while the
    // mixer is still open.
    Mix_HaltChannel(-1);
    freeChunks();
    Mix_CloseAudio();
    gDeviceOwner = nullptr;
  }
  if (subsystemStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystemStarted_ = false;
  open_ = false;
  silent_ = true;
}

// ---------------------------------------------------------------- clips

void AudioSystem::loadClips() { loadClips((std::filesystem::path(defaultAssetRoot()) / "sounds").string()); }

void AudioSystem::loadClips(const std::string& folder) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  // A folder that cannot be opened sets ec and yields an empty loop, so the check can wait until
  // here.
  if (ec) throw AssetError(folder, "", "cannot read the sounds folder: " + ec.message());
  std::sort(files.begin(), files.end());  // the same order on every machine
  for (const auto& file : files) {
    SoundRecipes recipes = loadSoundRecipes(file.string());
    for (auto& [name, recipe] : recipes) addClip(AudioClip::fromRecipe(recipe, recipe.pitchJitter > 0 ? 3 : 1));
  }
}

void AudioSystem::addClip(AudioClipPtr clip) {
  if (!clip) return;
  clips_[clip->name()] = std::move(clip);
}

AudioClipPtr AudioSystem::clip(std::string_view name) const {
  auto it = clips_.find(name);
  if (it != clips_.end()) return it->second;
  // Logged once per name; a sound requested every frame would flood the log.
  if (!reported_[std::string(name)]) {
    reported_[std::string(name)] = true;
    log::error("audio: no sound named '{}'", name);
  }
  return nullptr;
}

std::vector<std::string> AudioSystem::clipNames() const {
  std::vector<std::string> out;
  for (auto& [name, c] : clips_) out.push_back(name);
  return out;
}

Mix_Chunk* AudioSystem::chunkFor(const AudioClipPtr& clip, int variant) {
  auto key = std::make_pair(clip.get(), variant);
  auto it = chunks_.find(key);
  if (it != chunks_.end()) {
    if (!it->second.clip.expired()) return it->second.chunk;
    // A clip that died left its chunk; its address now belongs to a new clip.
    Mix_FreeChunk(it->second.chunk);
    chunks_.erase(it);
  }
  const PcmClip& pcm = clip->variant(variant);
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, pcm.sampleRate, deviceFormat_, static_cast<Uint8>(deviceChannels_),
                        deviceFrequency_) < 0) {
    log::error("audio: cannot convert '{}' to the device format: {}", clip->name(), SDL_GetError());
    return nullptr;
  }
  DeviceChunk dc;
  dc.clip = clip;
  const std::size_t inBytes = pcm.samples.size() * sizeof(int16_t);
  // SDL converts in place and may need len_mult times the input: 1000 samples are 2000 bytes, and
  // a len_mult of 4 asks for 8000. len_cvt then gives the size really filled.
  dc.bytes.resize(inBytes * static_cast<std::size_t>(std::max(1, cvt.len_mult)));
  std::memcpy(dc.bytes.data(), pcm.samples.data(), inBytes);
  std::size_t outBytes = inBytes;
  if (cvt.needed) {
    cvt.buf = dc.bytes.data();
    cvt.len = static_cast<int>(inBytes);
    if (SDL_ConvertAudio(&cvt) != 0) {
      log::error("audio: cannot convert '{}': {}", clip->name(), SDL_GetError());
      return nullptr;
    }
    outBytes = static_cast<std::size_t>(cvt.len_cvt);
  }
  // Trimmed before the chunk is made: Mix_QuickLoad_RAW keeps a pointer to these bytes, not a
  // copy, so they must not be resized or freed while the chunk lives.
  dc.bytes.resize(outBytes);
  dc.chunk = Mix_QuickLoad_RAW(dc.bytes.data(), static_cast<Uint32>(dc.bytes.size()));
  if (!dc.chunk) {
    log::error("audio: cannot make a chunk of '{}': {}", clip->name(), Mix_GetError());
    return nullptr;
  }
  Mix_Chunk* chunk = dc.chunk;
  chunks_.emplace(key, std::move(dc));  // the vector's buffer moves with it, unchanged
  return chunk;
}

// Mix_FreeChunk leaves the sample memory alone, since it belongs to the DeviceChunk; clear()
// releases it afterwards.
void AudioSystem::freeChunks() {
  for (auto& [key, dc] : chunks_)
    if (dc.chunk) Mix_FreeChunk(dc.chunk);
  chunks_.clear();
}

// ---------------------------------------------------------------- voices

float AudioSystem::computeVolume(const Voice& v) const {
  float source = v.volume;
  if (auto* s = static_cast<const AudioSource*>(v.source.get())) source = s->volume;
  float gain = mixer_.groupGain(mixer_.hasGroup(v.group) ? std::string_view(v.group) : std::string_view("Master"));
  return clamp01(source * v.scale) * gain;
}

void AudioSystem::applyVolume(Voice& v) {
  // Kept in the voice so that a one-shot whose source is destroyed goes on at the last volume
  // read.
  if (auto* s = static_cast<const AudioSource*>(v.source.get())) v.volume = s->volume;
  if (!silent_ && v.channel >= 0)
    Mix_Volume(v.channel, static_cast<int>(std::lround(computeVolume(v) * MIX_MAX_VOLUME)));
}

int AudioSystem::pickChannel() {
  // A channel is free only when no voice claims it and SDL has finished with it; a finished voice
  // holds its channel until it is retired.
  for (int ch = 0; ch < kChannels; ++ch)
    if (channelVoice_[static_cast<std::size_t>(ch)] == 0 && (silent_ || !Mix_Playing(ch))) return ch;
  // All busy: cut the oldest one-shot, or if everything loops, the oldest voice.
  const Voice* oldest = nullptr;
  for (const Voice& v : voices_)
    if (!v.loop && (!oldest || v.seq < oldest->seq)) oldest = &v;
  if (!oldest)
    for (const Voice& v : voices_)
      if (!oldest || v.seq < oldest->seq) oldest = &v;
  if (!oldest) return 0;
  // Read before stop(), which erases the voice that oldest points to.
  int ch = oldest->channel;
  stop(oldest->id);
  return ch;
}

AudioSystem::VoiceId AudioSystem::play(const PlayRequest& r) {
  if (!r.clip) return 0;
  if (!open_) openDevice(true);
  // The "group:" prefix keeps these entries apart from clip names in the same map.
  if (!mixer_.hasGroup(r.group) && !reported_["group:" + r.group]) {
    reported_["group:" + r.group] = true;
    log::warn("audio: no mixer group '{}'; '{}' plays under Master", r.group, r.clip->name());
  }
  Voice v;
  v.id = nextVoice_++;
  v.seq = nextSeq_++;
  v.clip = r.clip;
  v.variant = r.clip->variantCount() > 1 ? random_.range(0, r.clip->variantCount()) : 0;
  v.group = r.group;
  v.volume = r.volume;
  v.scale = r.scale;
  v.loop = r.loop;
  v.source = const_cast<AudioSource*>(r.source);  // read only, for its live volume
  v.startTime = engine_.time().unscaledTime;

  Mix_Chunk* chunk = nullptr;
  if (!silent_) {
    // Made before a channel is picked, so a failed conversion does not cut off another voice.
    chunk = chunkFor(r.clip, v.variant);
    if (!chunk) return 0;
  }
  v.channel = pickChannel();
  if (!silent_) {
    // Set before playing, or the sound would start at the volume the channel's previous voice
    // left.
    Mix_Volume(v.channel, static_cast<int>(std::lround(computeVolume(v) * MIX_MAX_VOLUME)));
    if (Mix_PlayChannel(v.channel, chunk, r.loop ? -1 : 0) < 0) {
      log::warn("audio: cannot play '{}': {}", r.clip->name(), Mix_GetError());
      return 0;
    }
  }
  channelVoice_[static_cast<std::size_t>(v.channel)] = v.id;

  PlayRecord rec{r.clip->name(), v.group, computeVolume(v), v.loop, v.channel, v.startTime};
  played_.push_back(rec);
  // Only the latest records are kept; the counters below go on counting until clearPlayed().
  if (played_.size() > kPlayedKept) played_.pop_front();
  ++playCount_;
  ++playCounts_[r.clip->name()];
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

void AudioSystem::retire(std::size_t index) {
  Voice& v = voices_[index];
  // The id is compared so that a channel already given to another voice is not marked free.
  if (v.channel >= 0 && channelVoice_[static_cast<std::size_t>(v.channel)] == v.id)
    channelVoice_[static_cast<std::size_t>(v.channel)] = 0;
  voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(index));
}

void AudioSystem::stop(VoiceId id) {
  for (std::size_t i = 0; i < voices_.size(); ++i)
    if (voices_[i].id == id) {
      if (!silent_ && voices_[i].channel >= 0) Mix_HaltChannel(voices_[i].channel);
      retire(i);
      return;
    }
}

void AudioSystem::stopAll() {
  if (!silent_ && open_) Mix_HaltChannel(-1);
  voices_.clear();
  channelVoice_.assign(kChannels, 0);
}

bool AudioSystem::isPlaying(VoiceId id) const {
  for (const Voice& v : voices_)
    if (v.id == id) return !voiceDone(v);
  return false;
}

int AudioSystem::channelOf(VoiceId id) const {
  for (const Voice& v : voices_)
    if (v.id == id) return v.channel;
  return -1;
}

float AudioSystem::effectiveVolume(VoiceId id) const {
  for (const Voice& v : voices_)
    if (v.id == id) return computeVolume(v);
  return 0;
}

int AudioSystem::activeVoices() const {
  return static_cast<int>(
      std::count_if(voices_.begin(), voices_.end(), [this](const Voice& v) { return !voiceDone(v); }));
}

float AudioSystem::channelVolume(int channel) const {
  for (const Voice& v : voices_)
    if (v.channel == channel) return computeVolume(v);
  return 0;
}

int AudioSystem::playCountOf(std::string_view clip) const {
  auto it = playCounts_.find(clip);
  return it == playCounts_.end() ? 0 : it->second;
}

void AudioSystem::clearPlayed() {
  played_.clear();
  playCount_ = 0;
  playCounts_.clear();
}

// A loop is never done by itself. In silent mode a 0.5 s clip started at 10.0 is done at 10.5 on
// the unscaled clock; with a device, SDL is asked.
bool AudioSystem::voiceDone(const Voice& v) const {
  if (v.loop) return false;
  if (silent_)
    return engine_.time().unscaledTime >=
           v.startTime + static_cast<double>(v.clip->variant(v.variant).durationSeconds());
  return !Mix_Playing(v.channel);
}

void AudioSystem::update() {
  // Backwards, because retire() erases entry i and shifts the later ones, which have been checked
  // already.
  for (std::size_t i = voices_.size(); i-- > 0;)
    if (voiceDone(voices_[i])) retire(i);
  // Picks up changes to a source's volume field, which raise no event.
  for (Voice& v : voices_) applyVolume(v);
}

}  // namespace bb
