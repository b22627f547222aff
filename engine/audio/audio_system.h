#pragma once
// The audio output: an SDL_mixer device (44100 Hz, stereo, 16-bit) or a silent one, the clip
// library, the mixer groups, and the voices playing on the mixer's channels.
//
// The silent device behaves exactly like the real one — channels are taken and freed, voices end
// when their clip would have ended, volumes follow the mixer — but nothing is output. Headless
// runs and tests use it, and tests assert on what would have played (played(), activeVoices()).
// A real device that cannot be opened falls back to the silent one with a warning: the game
// plays on without sound rather than stopping.
//
// One-shots overlap, each on a free channel; when all are busy the oldest non-looping voice is
// cut so the newest sound is heard. A voice's channel volume is its source's volume x the
// one-shot's scale x its group's gain (parents included), kept up to date every frame and at
// once when a mixer parameter changes.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct Mix_Chunk;

namespace bb {

class AudioSource;

class AudioSystem : public EngineSystem {
 public:
  static constexpr int kChannels = 32;
  static constexpr int kFrequency = 44100;
  static constexpr std::size_t kPlayedKept = 512;  // recent play records kept for inspection

  explicit AudioSystem(Engine& engine);
  ~AudioSystem() override;

  // Opens the output; a device already open is closed first. Returns true when a real device
  // is open, false when the output is silent (asked for, or the real one failed).
  bool openDevice(bool silent);
  void closeDevice();
  bool isOpen() const { return open_; }
  bool isSilent() const { return silent_; }

  // ---- clips ----
  // Loads every recipe file (*.json) in the folder, synthesising each sound (three variants for
  // a sound with pitch jitter). AssetError naming the file and key when one is bad; sounds from
  // files loaded before the bad one stay. The default folder is <asset root>/sounds.
  void loadClips(const std::string& folder);
  void loadClips();
  void addClip(AudioClipPtr clip);
  // The clip by name, or nullptr with one error line per unknown name.
  AudioClipPtr clip(std::string_view name) const;
  std::vector<std::string> clipNames() const;

  AudioMixer& mixer() { return mixer_; }

  // ---- voices ----
  using VoiceId = uint64_t;  // 0 is "none"
  struct PlayRequest {
    AudioClipPtr clip;
    std::string group = "FX";
    float volume = 1;  // the source's volume (read live from `source` when it is set)
    float scale = 1;   // a one-shot's own volume scale
    bool loop = false;
    const AudioSource* source = nullptr;
  };
  // Starts a voice; 0 when there is no clip. A device that was never opened opens silent.
  VoiceId play(const PlayRequest& request);
  void stop(VoiceId voice);
  bool isPlaying(VoiceId voice) const;
  void stopAll();

  // The channel of a playing voice (-1 if it is not playing) and its channel volume 0..1.
  int channelOf(VoiceId voice) const;
  float effectiveVolume(VoiceId voice) const;
  int activeVoices() const;
  // The volume 0..1 currently set on a channel (what Mix_Volume holds on a real device); 0 when free.
  float channelVolume(int channel) const;

  // ---- what played ----
  struct PlayRecord {
    std::string clip;
    std::string group;
    float volume = 0;  // channel volume 0..1 when it started
    bool loop = false;
    int channel = -1;
    double time = 0;  // unscaled engine time
  };
  // The most recent starts, oldest first (at most kPlayedKept), and the total ever started.
  const std::deque<PlayRecord>& played() const { return played_; }
  uint64_t playCount() const { return playCount_; }
  int playCountOf(std::string_view clip) const;
  void clearPlayed();

  void update() override;

 private:
  struct Voice {
    VoiceId id = 0;
    int channel = -1;
    AudioClipPtr clip;
    int variant = 0;
    std::string group;
    float volume = 1, scale = 1;
    bool loop = false;
    Ref<Component> source;  // live volume; empty once the source is gone
    double startTime = 0;
    uint64_t seq = 0;  // start order, for stealing the oldest
  };
  struct DeviceChunk {
    std::weak_ptr<const AudioClip> clip;
    std::vector<uint8_t> bytes;  // the chunk plays from here
    Mix_Chunk* chunk = nullptr;
  };
  Mix_Chunk* chunkFor(const AudioClipPtr& clip, int variant);
  void freeChunks();
  int pickChannel();
  float computeVolume(const Voice& v) const;
  void applyVolume(Voice& v);
  void retire(std::size_t index);
  bool voiceDone(const Voice& v) const;

  Engine& engine_;
  bool open_ = false;
  bool silent_ = true;
  bool subsystemStarted_ = false;
  int deviceFrequency_ = kFrequency;
  uint16_t deviceFormat_ = 0;
  int deviceChannels_ = 2;

  std::map<std::string, AudioClipPtr, std::less<>> clips_;
  mutable std::map<std::string, bool, std::less<>> reported_;
  std::map<std::pair<const AudioClip*, int>, DeviceChunk> chunks_;
  AudioMixer mixer_;
  Subscription<> mixerChanged_;

  std::vector<Voice> voices_;
  std::vector<VoiceId> channelVoice_;  // per channel: the voice on it, or 0
  VoiceId nextVoice_ = 1;
  uint64_t nextSeq_ = 1;
  Random random_{1};  // variant choice; its own stream so sound never shifts the game's randomness

  std::deque<PlayRecord> played_;
  uint64_t playCount_ = 0;
  std::map<std::string, int, std::less<>> playCounts_;
};

}  // namespace bb
