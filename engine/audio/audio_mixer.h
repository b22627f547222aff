#pragma once
// Mixer groups with volumes in decibels, as the settings screen and the game address them:
// "Master" with "FX" and "Button" below it, and exposed parameters "masterVolume", "fxVolume"
// and "buttonVolume" that set those groups' volumes. A group's gain is its own times its
// parents', so Master turns everything down.
//
// Decibels run from -80 (silence) to 0 (full level); values outside are clamped, because a
// stored setting from an older build must not make anything louder than full scale.
#include "engine/core/event.h"

#include <string>
#include <string_view>
#include <vector>

namespace bb {

class AudioMixer {
 public:
  static constexpr float kMinDb = -80.0f;
  static constexpr float kMaxDb = 0.0f;

  AudioMixer();

  // Sets an exposed parameter (dB); false when no parameter has that name.
  bool setFloat(std::string_view parameter, float db);
  // The parameter's value (dB) into `db`; false when no parameter has that name.
  bool getFloat(std::string_view parameter, float& db) const;

  bool hasGroup(std::string_view group) const { return findGroup(group) >= 0; }
  // Linear gain of a group, its parents' included; 1 for an unknown group (which plays under
  // Master: see AudioSystem).
  float groupGain(std::string_view group) const;
  float groupVolumeDb(std::string_view group) const;

  // More groups and parameters (the three above are always there).
  void addGroup(std::string name, std::string_view parent = "Master");
  void exposeParameter(std::string name, std::string_view group);
  std::vector<std::string> parameterNames() const;

  // Raised after any volume changes, so playing channels follow at once.
  Event<>& changed() { return changed_; }

  // -80 dB and below is silence (0); otherwise 10^(dB/20).
  static float dbToGain(float db);
  // The inverse, clamped to -80..0 dB.
  static float gainToDb(float gain);

 private:
  struct Group {
    std::string name;
    int parent = -1;
    float db = 0;
  };
  struct Parameter {
    std::string name;
    int group;
  };
  int findGroup(std::string_view name) const;
  const Parameter* findParameter(std::string_view name) const;

  std::vector<Group> groups_;
  std::vector<Parameter> parameters_;
  Event<> changed_;
};

}  // namespace bb
