/*
 * Keeps mixer groups as a flat list in which each group points to its parent by index, and
 * parameters that point to a group the same way. setFloat() stores a clamped level and raises
 * changed_; groupGain() walks up the parents and multiplies their linear gains. Indices stay valid
 * because groups are only appended.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace bb {

AudioMixer::AudioMixer() {
  // Master has to be entry 0: unknown parents and unknown groups fall back to that index, and its
  // parent of -1 ends the walk in groupGain().
  groups_.push_back({"Master", -1, 0});
  addGroup("FX");
  addGroup("Button");
  exposeParameter("masterVolume", "Master");
  exposeParameter("fxVolume", "FX");
  exposeParameter("buttonVolume", "Button");
}

float AudioMixer::dbToGain(float db) {
  if (!(db > kMinDb)) return 0.0f;  // NaN counts as silence too
  return std::pow(10.0f, std::min(db, kMaxDb) / 20.0f);
}

float AudioMixer::gainToDb(float gain) {
  if (!(gain > 0)) return kMinDb;
  return std::clamp(20.0f * std::log10(gain), kMinDb, kMaxDb);
}

int AudioMixer::findGroup(std::string_view name) const {
  for (std::size_t i = 0; i < groups_.size(); ++i)
    if (groups_[i].name == name) return static_cast<int>(i);
  return -1;
}

const AudioMixer::Parameter* AudioMixer::findParameter(std::string_view name) const {
  for (const Parameter& p : parameters_)
    if (p.name == name) return &p;
  return nullptr;
}

void AudioMixer::addGroup(std::string name, std::string_view parent) {
  // A repeated name changes nothing, so the first parent stands.
  if (findGroup(name) >= 0) return;
  int p = findGroup(parent);
  groups_.push_back({std::move(name), p < 0 ? 0 : p, 0});
}

void AudioMixer::exposeParameter(std::string name, std::string_view group) {
  int g = findGroup(group);
  if (g < 0 || findParameter(name)) return;
  parameters_.push_back({std::move(name), g});
}

std::vector<std::string> AudioMixer::parameterNames() const {
  std::vector<std::string> out;
  for (const Parameter& p : parameters_) out.push_back(p.name);
  return out;
}

bool AudioMixer::setFloat(std::string_view parameter, float db) {
  const Parameter* p = findParameter(parameter);
  if (!p) return false;
  // std::clamp would let NaN through, since it compares false with both bounds.
  if (std::isnan(db)) db = kMinDb;
  groups_[static_cast<std::size_t>(p->group)].db = std::clamp(db, kMinDb, kMaxDb);
  changed_.raise();
  return true;
}

bool AudioMixer::getFloat(std::string_view parameter, float& db) const {
  const Parameter* p = findParameter(parameter);
  if (!p) return false;
  db = groups_[static_cast<std::size_t>(p->group)].db;
  return true;
}

float AudioMixer::groupGain(std::string_view group) const {
  int g = findGroup(group);
  if (g < 0) g = 0;
  // FX at -20 dB under Master at -6 dB gives about 0.1 * 0.5 = 0.05.
  float gain = 1;
  for (; g >= 0; g = groups_[static_cast<std::size_t>(g)].parent)
    gain *= dbToGain(groups_[static_cast<std::size_t>(g)].db);
  return gain;
}

float AudioMixer::groupVolumeDb(std::string_view group) const {
  int g = findGroup(group);
  return g < 0 ? 0.0f : groups_[static_cast<std::size_t>(g)].db;
}

}  // namespace bb
