#pragma once
// Sound effects synthesised at load time from small recipes, so the game ships no sampled audio and
// every sound is ours. A recipe is a list of layers; each layer is one oscillator with a pitch
// sweep, an envelope, optional filters and drive; the layers are summed and the sum is scaled to a
// fixed peak. The recipe file format is described in assets/sounds/README.md.
//
// Rendering is deterministic: the same recipe and seed give the same samples on every machine
// (noise comes from our own generator, not the standard library's distributions), so a sound can
// be tested, and a few seeds give a few variants of one sound.
#include "engine/assets/asset_error.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace bb {

struct PcmClip {
  int sampleRate = 44100;
  std::vector<int16_t> samples;  // mono
  float durationSeconds() const {
    return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate) : 0.0f;
  }
};

enum class Wave {
  Sine,
  Square,  // pulse; `duty` sets the width
  Saw,
  Triangle,
  Noise,    // white noise, or with a frequency, smooth random values at that rate (lower = darker)
  Crackle,  // sparse random pops; frequency is their average number per second
};

enum class Sweep { Exponential, Linear };

struct SoundLayer {
  Wave wave = Wave::Sine;
  float frequency = 440.0f;          // Hz at the start; for plain white noise, 0
  float frequencyEnd = 0.0f;         // Hz at the end of the layer; 0 = no sweep
  Sweep sweep = Sweep::Exponential;  // exponential glides sound even to the ear
  float duty = 0.5f;                 // square only, 0.05..0.95

  // Timing, seconds. The layer sounds from `start` for `duration`; within that, the level rises over
  // `attack`, falls over `decay` to `sustain` (0..1) and holds; the last `release` seconds fade it out.
  // Attack and release are never shorter than kMinEdgeSeconds, so no layer starts or stops with a click.
  float start = 0.0f;
  float duration = 0.2f;
  float attack = 0.002f;
  float decay = 0.05f;
  float sustain = 1.0f;
  float release = 0.02f;

  float volume = 1.0f;  // relative to the other layers, 0..4

  // Filters, Hz; 0 = off. The low-pass may glide to lowpassEnd over the layer (0 = stays put).
  float lowpass = 0.0f;
  float lowpassEnd = 0.0f;
  float highpass = 0.0f;
  float distortion = 0.0f;  // 0..1: soft clipping before the filters, for grit and weight
};

struct SoundRecipe {
  std::string name;
  std::string source;  // the file it came from, for error messages; empty when built in code
  std::vector<SoundLayer> layers;
  float peak = 0.9f;         // the loudest sample after normalising, as a fraction of full scale
  float pitchJitter = 0.0f;  // 0..0.5: each seed shifts every frequency by up to this fraction
  // A loop renders its layers, then blends its last `crossfade` seconds into its start so the clip
  // wraps without a seam; the clip is that much shorter than the layers. One-shots instead fade
  // to silence at both ends.
  bool loop = false;
  float crossfade = 0.05f;
};

inline constexpr float kMinEdgeSeconds = 0.001f;
inline constexpr float kMaxSoundSeconds = 30.0f;  // far beyond any effect; guards against typos
inline constexpr int kMaxLayers = 32;

// Checks a recipe built in code or loaded; AssetError(source or "(recipe)", "sounds.NAME...", why).
void validateSoundRecipe(const SoundRecipe& recipe);

// Length in seconds of the rendered clip (the longest layer, less the crossfade for a loop).
float soundLength(const SoundRecipe& recipe);

// Renders the recipe. Throws AssetError when the recipe is invalid (see validateSoundRecipe) and
// std::invalid_argument for a sample rate outside 8000..192000.
PcmClip synthesize(const SoundRecipe& recipe, uint32_t seed, int sampleRate = 44100);

using SoundRecipes = std::map<std::string, SoundRecipe, std::less<>>;

// Reads a recipe file: { "sounds": { "NAME": { ... }, ... } }. AssetError on any fault.
SoundRecipes loadSoundRecipes(const std::string& path);
SoundRecipes parseSoundRecipes(std::string_view text, const std::string& nameForErrors);

}  // namespace bb
