#pragma once
// The spring glove: a boxing glove on a spring, fixed where it is dropped, that punches over and
// over. Each cycle plays its punch sound, lets the spring out along slashCurve until it is two
// units long, pushes everything within one unit of the hit point away from it (except the
// glove's own colliders), and draws the spring back in. The head also shoves what it runs into.
#include "engine/core/curve.h"
#include "engine/core/engine.h"

#include <string>
#include <vector>

namespace bb {
class Collider;
class DistanceJoint2D;
class LineRenderer;
class Rigidbody2D;
}  // namespace bb

namespace bb::game {

class SpringGlove : public Component {
  BB_COMPONENT(SpringGlove)
 public:
  static constexpr float kFullExtension = 2;  // units of spring at the punch
  static constexpr float kShortest = 0.5f;    // the spring is never drawn shorter
  static constexpr float kPunchRadius = 1;

  Ref<Rigidbody2D> slasherRb;                // the glove head
  Ref<DistanceJoint2D> dis;                  // this object's joint to the head: the spring
  Ref<LineRenderer> r;                       // the spring as drawn
  Ref<Rigidbody2D> rb;                       // this object's body
  Ref<SceneObject> hitPoint;                 // centre of the punch
  Curve slashCurve = Curve::constant(0.1f);  // extension added per frame, by the cycle's time
  float force = 2000;                        // push on each body in the punch
  std::vector<Ref<Collider>> cols;           // the glove's own colliders, never pushed
  std::string punchClip;                     // played as every cycle starts

  float extension() const { return t_; }

  static void declare(Fields& f);
  void onStart() override;

 private:
  Routine cycle();
  void punch();
  void draw();
  float t_ = 0;
};

// The glove head: shoves what it runs into away from itself.
class SpringGloveHead : public Component {
  BB_COMPONENT(SpringGloveHead)
 public:
  float force = 1000;

  static void declare(Fields& f) { f.field("force", &SpringGloveHead::force); }
  void onCollisionEnter(const Collision& c) override;
};

}  // namespace bb::game
