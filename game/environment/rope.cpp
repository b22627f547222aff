/*
 * Ties two bodies together with a physics joint and takes the whole rope apart when a piece of it
 * goes. A kind's setupRope calls addJoint, which puts the joint and a link on the first body's
 * object, then sets its own fields, and finishSetup rebuilds the joint and starts the drawing. The
 * rope and its link hold references to each other, and each one's onDestroy requests the other's
 * removal, so teardown can begin at either.
 */
#include "game/environment/rope.h"

#include "engine/core/log.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body_2d.h"
#include "game/body/body_services.h"
#include "game/environment/rope_bridge.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace bb::game {

const char* ropeTypeName(RopeType type) {
  switch (type) {
    case RopeType::Wire:
      return "wire";
    case RopeType::Steel:
      return "steel";
    case RopeType::Spring:
      return "spring";
    case RopeType::Bandage:
      return "bandage";
    case RopeType::None:
      // None leaves the switch here, as does a value outside the enum, and both end at "none".
      break;
  }
  return "none";
}

// ---------------------------------------------------------------- rope

void Rope::declare(Fields& f) {
  f.field("breakForce", &Rope::breakForce).field("connectedPin", &Rope::connectedPin).field("kind", &Rope::kind);
}

void Rope::destroyRope() { engine().destroy(object()); }

void Rope::setupRope(Rigidbody2D&, glm::vec2, Rigidbody2D&, glm::vec2, SceneObject*) {}

float Rope::currentLength() const {
  RopeConnectJoint* l = link_.get();
  // Asked before the positions are read, because reading an end that is gone destroys the rope; a
  // length query should not do that.
  if (!l || !l->holds()) return 0;
  return glm::distance(l->startPosition(), l->endPosition());
}

// The joint is not touched here: destroying the link leads to its own onDestroy, which disables
// and removes the joint.
void Rope::onDestroy() {
  if (connectedPin) engine().destroy(*connectedPin);
  if (RopeConnectJoint* l = link_.get()) engine().destroy(*l);
}

template <class J>
J& Rope::addJoint(Rigidbody2D& start, glm::vec2 startPoint, Rigidbody2D& end, glm::vec2 endPoint, SceneObject* pin) {
  // A null pin leaves connectedPin as it was.
  if (pin) connectedPin = pin;
  SceneObject& own = start.object();
  auto& joint = own.addComponent<J>();
  joint.connectedBody = &end;
  joint.autoConfigureConnectedAnchor = false;
  // World points become local ones so that the anchors travel with their bodies. For an unscaled,
  // unrotated body at (3, 2), a start point of (3, 3) gives the anchor (0, 1).
  joint.anchor = own.transform().inverseTransformPoint(startPoint);
  joint.connectedAnchor = end.transform().inverseTransformPoint(endPoint);
  // Whatever a rope ties together still knocks into each other.
  joint.enableCollision = true;
  auto& link = own.addComponent<RopeConnectJoint>();
  link.currentJoint = &joint;
  link_ = &link;
  return joint;
}

void Rope::finishSetup(Joint& joint) {
  // Comes after the kind has set its fields, so the joint is rebuilt with the final length and
  // break limits.
  joint.rebuild();
  RopeConnectJoint* l = link_.get();
  if (!l) return;
  // Set before the drawing starts, since the link reaches the rope object through this reference
  // when it has to remove it.
  l->myRope = this;
  if (RopeBridge* drawn = getComponent<RopeBridge>()) drawn->startInit(*l);
}

// ---------------------------------------------------------------- kinds

void WiredRope::setupRope(Rigidbody2D& start, glm::vec2 startPoint, Rigidbody2D& end, glm::vec2 endPoint,
                          SceneObject* pin) {
  auto& joint = addJoint<DistanceJoint2D>(start, startPoint, end, endPoint, pin);
  joint.maxDistanceOnly = true;
  // The length the anchors have now, fixed, so a later rebuild of the joint keeps it.
  joint.autoConfigureDistance = false;
  // Ends tied at (0, 0) and (3, 4) get a limit of 5: they may move to 2 apart, but not to 6.
  joint.distance = glm::distance(startPoint, endPoint);
  joint.breakForce = breakForce;
  joint.breakTorque = breakForce;
  log::info("wire tied to {}", end.object().name());
  finishSetup(joint);
}

void SteelRope::declare(Fields& f) {
  Rope::declare(f);
  f.field("distance", &SteelRope::distance);
}

void SteelRope::setupRope(Rigidbody2D& start, glm::vec2 startPoint, Rigidbody2D& end, glm::vec2 endPoint,
                          SceneObject* pin) {
  auto& joint = addJoint<DistanceJoint2D>(start, startPoint, end, endPoint, pin);
  joint.autoConfigureDistance = false;
  // Measured at each tying, so a distance loaded from the fields is replaced.
  distance = glm::distance(startPoint, endPoint);  // the two anchors, in the world
  joint.distance = distance;
  joint.breakTorque = breakForce;
  joint.breakForce = breakForce;
  finishSetup(joint);
}

void SpringRope::declare(Fields& f) {
  Rope::declare(f);
  f.field("distance", &SpringRope::distance)
      .field("frequency", &SpringRope::frequency)
      .field("distanceOnly", &SpringRope::distanceOnly)
      .field("startDistance", &SpringRope::startDistance);
}

void SpringRope::setupRope(Rigidbody2D& start, glm::vec2 startPoint, Rigidbody2D& end, glm::vec2 endPoint,
                           SceneObject* pin) {
  auto& joint = addJoint<SpringJoint2D>(start, startPoint, end, endPoint, pin);
  joint.autoConfigureDistance = false;
  // Both fields start at the tied length; fixedUpdate later changes the joint's own distance and
  // leaves these two alone.
  distance = startDistance = glm::distance(startPoint, endPoint);
  joint.distance = startDistance;
  joint.frequency = frequency;
  joint.dampingRatio = 1;
  joint.breakForce = breakForce;
  springJoint = &joint;
  finishSetup(joint);
}

void SpringRope::fixedUpdate() {
  SpringJoint2D* joint = springJoint.get();
  RopeConnectJoint* l = link_.get();
  if (!distanceOnly || !joint || !l || !l->holds()) return;
  // Stretched past its rest length it pulls back; closer than that it rests where the ends are.
  joint->distance = std::min(startDistance, glm::distance(l->startPosition(), l->endPosition()));
}

// ---------------------------------------------------------------- link

bool RopeConnectJoint::holds() const {
  const Joint* j = currentJoint.get();
  return j && !j->isBroken() && j->connectedBody && j->attachedRigidbody();
}

glm::vec2 RopeConnectJoint::startPosition() {
  Joint* j = currentJoint.get();
  if (!j) {
    destroyRope();
    return {0, 0};
  }
  return j->anchorWorld();
}

glm::vec2 RopeConnectJoint::endPosition() {
  Joint* j = currentJoint.get();
  if (!j || !j->connectedBody) {
    destroyRope();
    return {0, 0};
  }
  return j->connectedAnchorWorld();
}

void RopeConnectJoint::destroyRope() {
  // A link whose rope is not set, or already gone, still removes itself below.
  if (Rope* r = myRope.get()) r->destroyRope();
  engine().destroy(*this);
}

void RopeConnectJoint::onJointBreak(Joint& joint) {
  // One object can carry several links, so a break of another rope's joint is ignored.
  if (&joint != currentJoint.get()) return;
  // The snap belongs to a joint that broke; ropes removed in other ways make no sound here.
  if (SoundSink* sound = soundSink(engine())) sound->playFxSound("rope_snap");
  destroyRope();
}

void RopeConnectJoint::onDestroy() {
  if (Joint* j = currentJoint.get()) {
    j->setEnabled(false);  // out of the simulation now; the component goes at the next safe point
    engine().destroy(*j);
  }
  // The first body went (or the link was taken off): its rope goes with it.
  if (Rope* r = myRope.get()) r->destroyRope();
}

// ---------------------------------------------------------------- weight

void Weight::connectRopeEnd(Rigidbody2D& endRb) {
  // The pivot is the weight's own origin, matched to a point below the end body's origin in that
  // body's local space. For an unrotated, unscaled body at (2, 5) and the default 0.6, the weight
  // hangs from (2, 4.4). Each call adds another hinge.
  auto& hinge = object().addComponent<HingeJoint2D>();
  hinge.autoConfigureConnectedAnchor = false;
  hinge.connectedBody = &endRb;
  hinge.anchor = {0, 0};
  hinge.connectedAnchor = {0, -distanceFromChainEnd};
  hinge.rebuild();
}

}  // namespace bb::game
