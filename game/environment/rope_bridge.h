#pragma once
// The drawn rope: a chain of points simulated with Verlet steps between the rope's two ends and
// drawn through the rope object's line renderer. The chain is laid out once, hanging straight
// down from the start; each frame it falls under its own gravity and is pulled back to its rest
// length by repeated constraint passes, with point 0 held on the start and the last point on the
// end. With followDistance the rest length grows with the distance between the ends, so a
// stretched rope reads taut; keepStartDistance makes it follow when the ends come closer too.
#include "engine/core/engine.h"

#include <glm/vec2.hpp>

#include <vector>

namespace bb {
class LineRenderer;
}

namespace bb::game {

class RopeConnectJoint;

struct RopeSegment {
  glm::vec2 posNow{0, 0};
  glm::vec2 posOld{0, 0};
};

class RopeBridge : public Component {
  BB_COMPONENT(RopeBridge)
 public:
  Ref<RopeConnectJoint> startPoint;
  Ref<LineRenderer> lineRenderer;
  std::vector<RopeSegment> ropeSegments;
  float ropeSegLen = 0.25f;
  float startRopeSegLen = 0;
  int segmentLength = 35;
  float lineWidth = 0.1f;
  int constraintCount = 50;
  bool followDistance = false;
  float startDistance = 0;
  bool keepStartDistance = false;
  glm::vec2 forceGravity{0, -1};

  static constexpr int kPoints = 10;

  static void declare(Fields& f);

  // Ties the drawing to the rope's link and lays out the chain.
  void startInit(RopeConnectJoint& link);
  void changeLength();

  void update() override;
  void fixedUpdate() override;
  void onDestroy() override;

 private:
  // The link is gone or has let go: the rope object goes. True when it did.
  bool goneIfLoose();
  void simulate();
  void applyConstraint(glm::vec2 start, glm::vec2 end);
  void drawRope();
};

}  // namespace bb::game
