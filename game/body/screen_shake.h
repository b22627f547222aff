#pragma once
// Short shakes of the view that blasts ask for. Whoever moves the camera reads the offset each
// frame and adds it to where the view would be; the body layer only keeps the requests, so a
// blast never reaches up to the camera.
#include "engine/core/engine.h"

#include <glm/vec2.hpp>

#include <vector>

namespace bb::game {

class ScreenShake : public EngineSystem {
 public:
  static constexpr float kSeconds = 0.35f;    // how long one blast shakes the view
  static constexpr float kAmplitude = 0.25f;  // world units at the blast itself
  static constexpr float kReach = 3;          // felt out to this many blast radii

  explicit ScreenShake(Engine& engine) : engine_(engine) {}
  static ScreenShake& of(Engine& engine) { return engine.system<ScreenShake>(); }

  // A blast of the given radius at a world point.
  void blast(glm::vec2 at, float range);
  // How far to move a view centred at `view` now: the sum of the live shakes, each fading with
  // its distance and its age.
  glm::vec2 offset(glm::vec2 view) const;
  // Strength of the live shakes at a view centre, 0 when none reaches it.
  float strength(glm::vec2 view) const;

 private:
  struct Shake {
    glm::vec2 at;
    float range;
    double start;
  };
  Engine& engine_;
  std::vector<Shake> shakes_;
};

}  // namespace bb::game
