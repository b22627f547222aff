/*
 * Simulates and draws the rope as a chain of points, without applying force to the bodies it
 * joins. startInit must come first: it stores the link and lays out the points, and until then
 * both updates do nothing. Each frame moves the points, corrects their spacing and passes them to
 * the line renderer, while the physics step adjusts the spacing and also checks that the rope
 * still holds.
 */
#include "game/environment/rope_bridge.h"

#include "engine/render/line_renderer.h"
#include "game/environment/rope.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace bb::game {

namespace {

glm::vec2 normalizedOrZero(glm::vec2 v) {
  const float len = glm::length(v);
  // A near-zero vector has no usable direction, and dividing by its length could give infinities
  // or NaN.
  return len <= 0.00001f ? glm::vec2(0, 0) : v / len;
}

}  // namespace

void RopeBridge::declare(Fields& f) {
  f.field("lineRenderer", &RopeBridge::lineRenderer)
      .field("ropeSegLen", &RopeBridge::ropeSegLen)
      .field("segmentLength", &RopeBridge::segmentLength)
      .field("lineWidth", &RopeBridge::lineWidth)
      .field("constraintCount", &RopeBridge::constraintCount)
      .field("followDistance", &RopeBridge::followDistance)
      .field("keepStartDistance", &RopeBridge::keepStartDistance)
      .field("forceGravity", &RopeBridge::forceGravity);
}

void RopeBridge::startInit(RopeConnectJoint& link) {
  startDistance = glm::distance(link.startPosition(), link.endPosition());
  startPoint = &link;
  lineRenderer = getComponent<LineRenderer>();
  changeLength();
}

void RopeBridge::changeLength() {
  ropeSegments.clear();
  RopeConnectJoint* link = startPoint.get();
  if (!link) return;
  const glm::vec2 start = link->startPosition();
  const float d = glm::distance(start, link->endPosition());
  // Replaces a segmentLength loaded from the fields, so the count matches the points made below.
  segmentLength = kPoints;
  ropeSegLen = d / static_cast<float>(kPoints);
  glm::vec2 p = start;
  for (int i = 0; i < kPoints; ++i) {
    // Old and new positions are equal, so the chain starts at rest. For ends 5 apart the spacing
    // is 0.5, and the points run from the start down to 4.5 below it.
    ropeSegments.push_back({p, p});
    p.y -= ropeSegLen;
  }
  startRopeSegLen = ropeSegLen;
}

bool RopeBridge::goneIfLoose() {
  RopeConnectJoint* link = startPoint.get();
  if (link && link->holds()) return false;
  // A surviving link takes the rope down itself; with no link left, this object is destroyed
  // directly. Callers must return on true, as the code after them dereferences startPoint.
  if (link)
    link->destroyRope();
  else
    engine().destroy(object());
  return true;
}

void RopeBridge::update() {
  // Once tied, the points remain after the link goes, which tells a lost link from a rope never
  // tied.
  if (!startPoint && ropeSegments.empty()) return;  // not tied yet
  if (goneIfLoose()) return;
  simulate();
  drawRope();
}

void RopeBridge::fixedUpdate() {
  if (!startPoint && ropeSegments.empty()) return;
  if (goneIfLoose()) return;  // a body it held went: the rope goes at this physics step
  if (!followDistance) return;
  RopeConnectJoint& link = *startPoint;
  const float d = glm::distance(link.startPosition(), link.endPosition());
  // Tied at 5 with 10 points, ends 8 apart give a spacing of 0.8. At 3 apart it is 0.3 with
  // keepStartDistance, otherwise the original 0.5.
  if (keepStartDistance || d > startDistance)
    ropeSegLen = d / static_cast<float>(segmentLength);
  else
    ropeSegLen = startRopeSegLen;
}

void RopeBridge::simulate() {
  const float step = engine().time().fixedDeltaTime;
  const int n = std::min(segmentLength, static_cast<int>(ropeSegments.size()));
  // Velocity is implied by the last two positions. Point 0 is skipped because the constraint
  // passes place it.
  for (int i = 1; i < n; ++i) {
    RopeSegment& s = ropeSegments[i];
    const glm::vec2 velocity = s.posNow - s.posOld;
    s.posOld = s.posNow;
    // The step length itself, not its square: a gentle sag that settles within a frame or two.
    s.posNow += velocity + forceGravity * step;
  }
  RopeConnectJoint& link = *startPoint;
  const glm::vec2 start = link.startPosition(), end = link.endPosition();
  // Correcting one pair disturbs its neighbour, so repeated passes bring the spacing closer to
  // even.
  for (int pass = 0; pass < constraintCount; ++pass) applyConstraint(start, end);
}

void RopeBridge::applyConstraint(glm::vec2 start, glm::vec2 end) {
  const int n = std::min(segmentLength, static_cast<int>(ropeSegments.size()));
  if (n == 0) return;
  ropeSegments[0].posNow = start;
  // Put back on every pass, because the last pair's correction below can move it.
  ropeSegments[n - 1].posNow = end;
  for (int i = 0; i + 1 < n; ++i) {
    RopeSegment& a = ropeSegments[i];
    RopeSegment& b = ropeSegments[i + 1];
    const float dist = glm::length(a.posNow - b.posNow);
    const float error = std::abs(dist - ropeSegLen);
    glm::vec2 direction{0, 0};
    if (dist > ropeSegLen)
      direction = normalizedOrZero(a.posNow - b.posNow);
    else if (dist < ropeSegLen)
      direction = normalizedOrZero(b.posNow - a.posNow);
    const glm::vec2 change = direction * error;
    if (i == 0) {
      b.posNow += change;  // the start point stays on the start
    } else {
      // Each point takes half the error: at 0.8 apart with a spacing of 0.5, both move 0.15
      // towards each other. Pairs that are too close move apart in the same way.
      a.posNow -= change * 0.5f;
      b.posNow += change * 0.5f;
    }
  }
}

void RopeBridge::drawRope() {
  LineRenderer* line = lineRenderer.get();
  if (!line) return;
  line->startWidth = lineWidth;
  line->endWidth = lineWidth;
  const int n = std::min(segmentLength, static_cast<int>(ropeSegments.size()));
  std::vector<glm::vec2> points;
  points.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) points.push_back(ropeSegments[i].posNow);
  line->setPositions(std::move(points));
}

void RopeBridge::onDestroy() {
  if (RopeConnectJoint* link = startPoint.get()) engine().destroy(*link);
}

}  // namespace bb::game
