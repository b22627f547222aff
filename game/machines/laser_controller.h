#pragma once
// The laser room's emitter: while the room is occupied it sits still 3 s, travels 3 s between its
// two ends (ping-pong) and then fires a beam 2 s later, every 6 s; an empty room freezes it where
// it is. The beam passes through everything on its line: each body part it meets is cut off at
// once (a laser hit takes no health), and each object body takes a blow of `damage`.
#include "game/body/take_damage_behavior.h"

#include <string>

namespace bb {
class LineRenderer;
}

namespace bb::game {

class LaserRoom;

class LaserController : public TakeDamageBehavior {
  BB_COMPONENT(LaserController)
 public:
  Ref<LaserRoom> room;
  Ref<SceneObject> startPos, endPos;  // ends of the emitter's travel
  float speed = 3;                    // seconds of one traverse
  std::string slashSound;
  Ref<SceneObject> shotPoint;  // the beam runs along its right direction
  Ref<LineRenderer> lineRenderer;

  static constexpr float kPeriod = 6;
  static constexpr float kStill = 3;
  static constexpr float kShotDelay = 2;
  static constexpr float kBeamSeconds = 0.2f;

  static void declare(Fields& f);

  // Where on its travel the emitter is: the ping-pong of t between 0 and 1.
  float travel() const;
  int shotsFired() const { return shots_; }

  void onStart() override;
  void update() override;

 private:
  Routine shot();
  void place();
  float t_ = 0;
  float deltaMove_ = 0;
  int shots_ = 0;
};

}  // namespace bb::game
