#pragma once
// A playable sound: one or more variants of synthesised 16-bit mono PCM (see synth.h). The device
// copy (converted to the output format, as an SDL_mixer chunk) is made by the AudioSystem when the
// clip first plays, so clips can be built before a device is open and survive a device change.
#include "engine/audio/synth.h"

#include <memory>
#include <string>
#include <vector>

namespace bb {

class AudioClip {
 public:
  // Needs at least one variant with samples; throws std::invalid_argument otherwise, because a
  // clip that can never sound is a content fault to report, not to discover by ear.
  AudioClip(std::string name, std::vector<PcmClip> variants, bool loop = false);

  // Renders a recipe into `variants` variants (seeds 1..n); a recipe with pitch jitter gets its
  // variety from them. AssetError when the recipe is invalid.
  static std::shared_ptr<AudioClip> fromRecipe(const SoundRecipe& recipe, int variants = 1);

  const std::string& name() const { return name_; }
  // Seconds, of the longest variant.
  float length() const;
  // The recipe was made to loop seamlessly.
  bool isLoop() const { return loop_; }
  int variantCount() const { return static_cast<int>(variants_.size()); }
  const PcmClip& variant(int i) const { return variants_.at(static_cast<std::size_t>(i)); }

 private:
  std::string name_;
  std::vector<PcmClip> variants_;
  bool loop_ = false;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace bb
