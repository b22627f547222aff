/*
 * Holds the rendered PCM variants of one sound and rejects a clip that could not sound: the
 * constructor throws on no variants, empty samples or a sample rate of zero or less.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <stdexcept>

namespace bb {

AudioClip::AudioClip(std::string name, std::vector<PcmClip> variants, bool loop)
    : name_(std::move(name)), variants_(std::move(variants)), loop_(loop) {
  if (variants_.empty()) throw std::invalid_argument("audio clip '" + name_ + "' has no samples");
  for (const PcmClip& v : variants_)
    if (v.samples.empty() || v.sampleRate <= 0)
      throw std::invalid_argument("audio clip '" + name_ + "' has an empty variant");
}

std::shared_ptr<AudioClip> AudioClip::fromRecipe(const SoundRecipe& recipe, int variants) {
  std::vector<PcmClip> pcm;
  // A count of 0 or less still renders one variant, which the constructor requires.
  for (int i = 0; i < std::max(1, variants); ++i) pcm.push_back(synthesize(recipe, static_cast<uint32_t>(i + 1)));
  return std::make_shared<AudioClip>(recipe.name, std::move(pcm), recipe.loop);
}

float AudioClip::length() const {
  float longest = 0;
  for (const PcmClip& v : variants_) longest = std::max(longest, v.durationSeconds());
  return longest;
}

}  // namespace bb
