/*
 * Creates Box2D joints from component fields, keeps them in step with those fields and reads
 * results back in the object's own terms. A joint registers with PhysicsWorld when enabled.
 * create() builds the Box2D joint from a JointFrame, which holds both bodies, their anchors and
 * the mirror flag; applyLive() then pushes changed settings into the existing joint_. Angles and
 * speeds are in degrees on the component and radians in Box2D, and change sign for a mirrored
 * object both on the way in and on the way out. Queries work without a joint_ too, giving zero,
 * the last known value or a position from the transforms.
 */
#include "engine/physics/joint.h"

#include "engine/core/engine.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_ranges.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"

#include <algorithm>
#include <cmath>

namespace bb {

using detail::JointFrame;
using detail::toB2;
using detail::toGlm;

namespace {
// Negative settings become zero, so Box2D is not handed a negative force, length or frequency.
float nonNegative(float v, float fallback = 0) { return std::max(0.0f, finiteOr(v, fallback)); }
float sign(bool mirrored) { return mirrored ? -1.0f : 1.0f; }
}  // namespace

// ---------------------------------------------------------------- Joint

void Joint::declare(Fields& f) {
  // Settings shared by all joints; each subclass declares these before its own.
  f.field("connectedBody", &Joint::connectedBody)
      .field("anchor", &Joint::anchor)
      .field("connectedAnchor", &Joint::connectedAnchor)
      .field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor)
      .field("enableCollision", &Joint::enableCollision)
      .field("breakForce", &Joint::breakForce, kBreakRange)
      .field("breakTorque", &Joint::breakTorque, kBreakRange);
}

void Joint::onEnable() {
  world_ = &engine().system<PhysicsWorld>();
  world_->jointEnabled(*this);
}

void Joint::onDisable() {
  // A joint that was not enabled has no world to tell.
  if (world_) world_->jointDisabled(*this);
}

// Result is above zero, so callers can divide by it; 0.02 stands in until there is a world with a
// step behind it.
float Joint::stepSeconds() const {
  float h = world_ ? world_->lastStepSeconds() : 0.02f;
  return h > 0 ? h : 0.02f;
}

// Box2D stores impulses, so the inverse step turns them into a force: a step of 0.02 s gives a
// factor of 50. It reports the force on body B, hence the sign change when our own body is A.
// Without a joint the last recorded force is returned.
glm::vec2 Joint::reactionForce() const {
  if (!joint_) return lastForce_;
  glm::vec2 f = toGlm(joint_->GetReactionForce(1.0f / stepSeconds()));
  return ownIsBodyA() ? -f : f;
}

// Same conversion and sign rule as reactionForce().
float Joint::reactionTorque() const {
  if (!joint_) return lastTorque_;
  float t = joint_->GetReactionTorque(1.0f / stepSeconds());
  return ownIsBodyA() ? -t : t;
}

Rigidbody2D* Joint::attachedRigidbody() const { return getComponent<Rigidbody2D>(); }

// The old joint goes first, so that two constraints do not hold the same pair. Does nothing for a
// joint that is not registered.
void Joint::rebuild() {
  if (!world_ || !registered_) return;
  world_->destroyB2Joint(*this);
  world_->tryCreateJoint(*this);
}

// With a live joint the anchor follows the body's simulated pose; otherwise it is worked out from
// the object's transform.
glm::vec2 Joint::anchorWorld() const {
  if (joint_) return toGlm(frame_.own->GetWorldPoint(toB2(frame_.anchorLocal)));
  return transform().transformPoint(anchor);
}

glm::vec2 Joint::connectedAnchorWorld() const {
  if (joint_) {
    // When the joint is tied to the world, the connected anchor is already a world point and must
    // not be transformed by the other body.
    return frame_.toWorld ? frame_.connectedAnchorLocal
                          : toGlm(frame_.other->GetWorldPoint(toB2(frame_.connectedAnchorLocal)));
  }
  if (Rigidbody2D* rb = connectedBody.get()) return rb->transform().transformPoint(connectedAnchor);
  // Without a connected body the field is read as a world position.
  return connectedAnchor;
}

// ---------------------------------------------------------------- hinge

void HingeJoint2D::declare(Fields& f) {
  Joint::declare(f);
  f.field("useLimits", &HingeJoint2D::useLimits)
      .field("lowerAngle", &HingeJoint2D::lowerAngle)
      .field("upperAngle", &HingeJoint2D::upperAngle)
      .field("useMotor", &HingeJoint2D::useMotor)
      .field("motorSpeed", &HingeJoint2D::motorSpeed)
      .field("maxMotorTorque", &HingeJoint2D::maxMotorTorque, kForceRange);
}

namespace {
// Limits in radians for Box2D, ordered, mirrored with the object.
std::pair<float, float> hingeLimits(float lowerDeg, float upperDeg, bool mirrored) {
  float lo = finiteOr(lowerDeg, 0) * kDegToRad, hi = finiteOr(upperDeg, 0) * kDegToRad;
  if (lo > hi) std::swap(lo, hi);
  // Mirroring reverses the direction of rotation, so each limit is negated and the two trade
  // places: -30 to 60 degrees becomes -60 to 30. Negating without the exchange would leave lower
  // above upper, which Box2D asserts on.
  if (mirrored) return {-hi, -lo};
  return {lo, hi};
}
}  // namespace

// The connected body is A and our own is B, so Box2D's angle and speed describe our body relative
// to the other.
b2Joint* HingeJoint2D::create(const JointFrame& f) {
  b2RevoluteJointDef d;
  d.bodyA = f.other;
  d.bodyB = f.own;
  d.localAnchorA = toB2(f.connectedAnchorLocal);
  d.localAnchorB = toB2(f.anchorLocal);
  // Makes the pose at creation the zero angle, from which the limits count. With our body at 50
  // degrees and the other at 20, the reference is 30 and the joint starts at 0.
  d.referenceAngle = f.own->GetAngle() - f.other->GetAngle();
  d.collideConnected = enableCollision;
  auto [lo, hi] = hingeLimits(lowerAngle, upperAngle, f.mirrored);
  d.enableLimit = useLimits;
  d.lowerAngle = lo;
  d.upperAngle = hi;
  d.enableMotor = useMotor;
  d.motorSpeed = sign(f.mirrored) * finiteOr(motorSpeed, 0) * kDegToRad;
  d.maxMotorTorque = nonNegative(maxMotorTorque);
  // Records what the joint was created with, so the first applyLive() has nothing to do unless a
  // field changed. The values must be in the order of Live's members.
  live_ = {d.enableLimit, d.lowerAngle, d.upperAngle, d.enableMotor, d.motorSpeed, d.maxMotorTorque};
  return f.own->GetWorld()->CreateJoint(&d);
}

void HingeJoint2D::applyLive(const JointFrame& f) {
  auto [lo, hi] = hingeLimits(lowerAngle, upperAngle, f.mirrored);
  // Compared after conversion and mirroring, so a flip of the object is noticed as well as an
  // edited field.
  const Live now{
      useLimits, lo, hi, useMotor, sign(f.mirrored) * finiteOr(motorSpeed, 0) * kDegToRad, nonNegative(maxMotorTorque)};
  // Most hinges keep their settings from step to step: the Box2D joint holds them already.
  if (now == live_) return;
  auto* j = static_cast<b2RevoluteJoint*>(joint_);
  // All settings are sent even if just one differs; live_ must be updated afterwards, or the same
  // change would be sent again each time.
  j->EnableLimit(now.limits);
  j->SetLimits(now.lower, now.upper);
  j->EnableMotor(now.motor);
  j->SetMotorSpeed(now.speed);
  j->SetMaxMotorTorque(now.torque);
  live_ = now;
}

// Undoes the mirroring applied to the limits and motor, so the angle can be compared with the
// lowerAngle and upperAngle fields.
float HingeJoint2D::jointAngle() const {
  if (!joint_) return 0;
  return sign(mirrored_) * static_cast<b2RevoluteJoint*>(joint_)->GetJointAngle() * kRadToDeg;
}

float HingeJoint2D::jointSpeed() const {
  if (!joint_) return 0;
  return sign(mirrored_) * static_cast<b2RevoluteJoint*>(joint_)->GetJointSpeed() * kRadToDeg;
}

// Impulse over step time, like reactionTorque(), but for the motor's share alone.
float HingeJoint2D::motorTorque() const {
  if (!joint_) return 0;
  return sign(mirrored_) * static_cast<b2RevoluteJoint*>(joint_)->GetMotorTorque(1.0f / stepSeconds());
}

// ---------------------------------------------------------------- spring and distance

namespace {
// Current world distance between the two anchors, used as the length when it is to be configured
// automatically.
float anchorDistance(const JointFrame& f) {
  b2Vec2 a = f.own->GetWorldPoint(toB2(f.anchorLocal));
  b2Vec2 b = f.toWorld ? toB2(f.connectedAnchorLocal) : f.other->GetWorldPoint(toB2(f.connectedAnchorLocal));
  return b2Distance(a, b);
}

// The part that springs and distance joints share. Length, bounds and stiffness are left for the
// caller to fill in.
b2DistanceJointDef distanceDef(const JointFrame& f, bool collide) {
  b2DistanceJointDef d;
  d.bodyA = f.other;
  d.bodyB = f.own;
  d.localAnchorA = toB2(f.connectedAnchorLocal);
  d.localAnchorB = toB2(f.anchorLocal);
  d.collideConnected = collide;
  return d;
}

constexpr float kLongest = 100000;  // a spring's free upper bound, metres

}  // namespace

// Box2D resets the accumulated impulse whenever a length is set, so lengths are set only when
// the wanted ones change; the bounds lowest first, so that its ordering clamps keep nothing stale.
void DistanceLengths::apply(b2Joint* joint, float length, float minLength, float maxLength) {
  if (length == this->length && minLength == this->minLength && maxLength == this->maxLength) return;
  auto* j = static_cast<b2DistanceJoint*>(joint);
  // Kept apart from the bounds, so a change of bounds alone does not disturb the length's own
  // impulse.
  if (length != this->length) j->SetLength(length);
  if (minLength != this->minLength || maxLength != this->maxLength) {
    // Going from bounds 5..5 to 2..2, a maximum of 2 would be held up at the old minimum of 5.
    // With the minimum at its lowest first, the maximum is accepted, and then the real minimum
    // fits under it.
    j->SetMinLength(0);
    j->SetMaxLength(maxLength);
    j->SetMinLength(minLength);
  }
  this->length = length;
  this->minLength = minLength;
  this->maxLength = maxLength;
}

namespace {}  // namespace

void SpringJoint2D::declare(Fields& f) {
  Joint::declare(f);
  f.field("distance", &SpringJoint2D::distance)
      .field("autoConfigureDistance", &SpringJoint2D::autoConfigureDistance)
      .field("frequency", &SpringJoint2D::frequency)
      .field("dampingRatio", &SpringJoint2D::dampingRatio);
}

b2Joint* SpringJoint2D::create(const JointFrame& f) {
  // The measured length is written into the public field, so later edits start from it. It happens
  // at each creation, a rebuild included.
  if (autoConfigureDistance) distance = anchorDistance(f);
  b2DistanceJointDef d = distanceDef(f, enableCollision);
  float len = nonNegative(distance, 1);
  d.length = len;
  bool spring = nonNegative(frequency) > 0;
  // A spring may stretch freely, so its bounds are wide open. At zero frequency both bounds equal
  // the length, which makes a rigid rod.
  d.minLength = spring ? 0.0f : len;
  d.maxLength = spring ? kLongest : len;
  if (spring)
    b2LinearStiffness(d.stiffness, d.damping, nonNegative(frequency), nonNegative(dampingRatio), f.other, f.own);
  // Must mirror the definition, or the first applyLive() would set the lengths again and lose the
  // accumulated impulse.
  lengths_ = {d.length, d.minLength, d.maxLength};
  return f.own->GetWorld()->CreateJoint(&d);
}

// Can switch between spring and rod on a living joint: the bounds open or close and the stiffness
// follows, without a new joint.
void SpringJoint2D::applyLive(const JointFrame& f) {
  auto* j = static_cast<b2DistanceJoint*>(joint_);
  float len = nonNegative(distance, 1);
  bool spring = nonNegative(frequency) > 0;
  lengths_.apply(j, len, spring ? 0.0f : len, spring ? kLongest : len);
  // These stay zero for a rod, which clears any stiffness left from when it was a spring.
  float k = 0, c = 0;
  // Recomputed each step: the stiffness for a frequency depends on masses that may change.
  if (spring) b2LinearStiffness(k, c, nonNegative(frequency), nonNegative(dampingRatio), f.other, f.own);
  j->SetStiffness(k);
  j->SetDamping(c);
}

void DistanceJoint2D::declare(Fields& f) {
  Joint::declare(f);
  f.field("distance", &DistanceJoint2D::distance)
      .field("autoConfigureDistance", &DistanceJoint2D::autoConfigureDistance)
      .field("maxDistanceOnly", &DistanceJoint2D::maxDistanceOnly);
}

// Rigid at the given length, or with maxDistanceOnly a rope: the minimum drops to zero and, with
// no stiffness, the bodies move freely until the length is reached.
b2Joint* DistanceJoint2D::create(const JointFrame& f) {
  if (autoConfigureDistance) distance = anchorDistance(f);
  b2DistanceJointDef d = distanceDef(f, enableCollision);
  float len = nonNegative(distance, 1);
  d.length = len;
  d.minLength = maxDistanceOnly ? 0.0f : len;
  d.maxLength = len;
  d.stiffness = 0;
  d.damping = 0;
  lengths_ = {d.length, d.minLength, d.maxLength};
  return f.own->GetWorld()->CreateJoint(&d);
}

// Frame and masses play no part, since there is no spring to recompute; unchanged lengths cost
// only a comparison.
void DistanceJoint2D::applyLive(const JointFrame&) {
  float len = nonNegative(distance, 1);
  lengths_.apply(joint_, len, maxDistanceOnly ? 0.0f : len, len);
}

// ---------------------------------------------------------------- wheel

void WheelJoint2D::declare(Fields& f) {
  Joint::declare(f);
  f.field("suspensionFrequency", &WheelJoint2D::suspensionFrequency)
      .field("suspensionDampingRatio", &WheelJoint2D::suspensionDampingRatio)
      .field("suspensionAngle", &WheelJoint2D::suspensionAngle)
      .field("useMotor", &WheelJoint2D::useMotor)
      .field("motorSpeed", &WheelJoint2D::motorSpeed)
      .field("maxMotorTorque", &WheelJoint2D::maxMotorTorque, kForceRange);
}

// Here our own body is A, the other way round from the other joints, because Box2D fixes the
// suspension axis in body A and that is the chassis. Arguments and reaction signs have to follow
// this order.
b2Joint* WheelJoint2D::create(const JointFrame& f) {
  b2WheelJointDef d;
  d.bodyA = f.own;
  d.bodyB = f.other;
  d.localAnchorA = toB2(f.anchorLocal);
  d.localAnchorB = toB2(f.connectedAnchorLocal);
  float a = finiteOr(suspensionAngle, 90) * kDegToRad;
  // Mirroring flips only the axis's x part: 60 degrees gives (0.5, 0.87), mirrored (-0.5, 0.87).
  // At 90 degrees the axis points straight up either way.
  d.localAxisA.Set(std::cos(a) * sign(f.mirrored), std::sin(a));
  d.collideConnected = enableCollision;
  d.enableMotor = useMotor;
  d.motorSpeed = sign(f.mirrored) * finiteOr(motorSpeed, 0) * kDegToRad;
  d.maxMotorTorque = nonNegative(maxMotorTorque);
  float hz = nonNegative(suspensionFrequency);
  if (hz > 0) {
    b2LinearStiffness(d.stiffness, d.damping, hz, nonNegative(suspensionDampingRatio), f.own, f.other);
  } else {
    d.enableLimit = true;  // no spring: a rigid axle
    d.lowerTranslation = d.upperTranslation = 0;
  }
  return f.own->GetWorld()->CreateJoint(&d);
}

// Motor and suspension follow the fields, but the axis does not: suspensionAngle is read only in
// create(), so a new angle takes effect with the next creation.
void WheelJoint2D::applyLive(const JointFrame& f) {
  auto* j = static_cast<b2WheelJoint*>(joint_);
  j->EnableMotor(useMotor);
  j->SetMotorSpeed(sign(f.mirrored) * finiteOr(motorSpeed, 0) * kDegToRad);
  j->SetMaxMotorTorque(nonNegative(maxMotorTorque));
  float hz = nonNegative(suspensionFrequency);
  float k = 0, c = 0;
  if (hz > 0) b2LinearStiffness(k, c, hz, nonNegative(suspensionDampingRatio), f.own, f.other);
  j->SetStiffness(k);
  j->SetDamping(c);
  // Same choice as at creation: the limit holds the wheel at zero travel exactly when there is no
  // spring, so frequency can be switched to and from zero while running.
  j->EnableLimit(hz <= 0);
  if (hz <= 0) j->SetLimits(0, 0);
}

float WheelJoint2D::jointSpeed() const {
  if (!joint_) return 0;
  // Box2D measures B (the wheel) relative to A (the chassis), as documented for us.
  return sign(mirrored_) * static_cast<b2WheelJoint*>(joint_)->GetJointAngularSpeed() * kRadToDeg;
}

// Needs no mirror sign, because the axis itself was mirrored at creation.
float WheelJoint2D::jointTranslation() const {
  return joint_ ? static_cast<b2WheelJoint*>(joint_)->GetJointTranslation() : 0.0f;
}

// ---------------------------------------------------------------- fixed

void FixedJoint2D::declare(Fields& f) {
  Joint::declare(f);
  f.field("frequency", &FixedJoint2D::frequency).field("dampingRatio", &FixedJoint2D::dampingRatio);
}

// The anchors are held together rigidly in any case; frequency softens only the angle between the
// bodies. At zero the stiffness keeps its default of none, which Box2D treats as a rigid weld.
b2Joint* FixedJoint2D::create(const JointFrame& f) {
  b2WeldJointDef d;
  d.bodyA = f.other;
  d.bodyB = f.own;
  d.localAnchorA = toB2(f.connectedAnchorLocal);
  d.localAnchorB = toB2(f.anchorLocal);
  // Keeps the relative angle the bodies have now, rather than turning them to match.
  d.referenceAngle = f.own->GetAngle() - f.other->GetAngle();
  d.collideConnected = enableCollision;
  float hz = nonNegative(frequency);
  if (hz > 0) b2AngularStiffness(d.stiffness, d.damping, hz, nonNegative(dampingRatio), f.other, f.own);
  return f.own->GetWorld()->CreateJoint(&d);
}

void FixedJoint2D::applyLive(const JointFrame& f) {
  auto* j = static_cast<b2WeldJoint*>(joint_);
  float hz = nonNegative(frequency), k = 0, c = 0;
  // Angular stiffness depends on the bodies' inertia, so it is worked out again on each call. Zero
  // frequency sends zeros and makes the weld rigid again.
  if (hz > 0) b2AngularStiffness(k, c, hz, nonNegative(dampingRatio), f.other, f.own);
  j->SetStiffness(k);
  j->SetDamping(c);
}

// ---------------------------------------------------------------- relative

void RelativeJoint2D::declare(Fields& f) {
  Joint::declare(f);
  f.field("maxForce", &RelativeJoint2D::maxForce, kForceRange)
      .field("maxTorque", &RelativeJoint2D::maxTorque, kForceRange)
      .field("correctionScale", &RelativeJoint2D::correctionScale)
      .field("autoConfigureOffset", &RelativeJoint2D::autoConfigureOffset)
      .field("linearOffset", &RelativeJoint2D::linearOffset)
      .field("angularOffset", &RelativeJoint2D::angularOffset);
}

// Holds our body at an offset from the other one, with limited force and torque. The offset is
// between body origins, so the anchors are not used.
b2Joint* RelativeJoint2D::create(const JointFrame& f) {
  if (autoConfigureOffset) {
    // The present placement in the other body's frame becomes the goal. With the other body at (1,
    // 0) turned by 90 degrees and ours at (1, 2), the offset is (2, 0).
    linearOffset = toGlm(f.other->GetLocalPoint(f.own->GetPosition()));
    angularOffset = (f.own->GetAngle() - f.other->GetAngle()) * kRadToDeg;
  }
  b2MotorJointDef d;
  d.bodyA = f.other;
  d.bodyB = f.own;
  d.linearOffset = toB2(finiteOr(linearOffset, glm::vec2(0, 0)));
  d.angularOffset = finiteOr(angularOffset, 0) * kDegToRad;
  d.maxForce = nonNegative(maxForce);
  d.maxTorque = nonNegative(maxTorque);
  // Box2D accepts a correction factor only from 0 to 1 and asserts on others when it is set later,
  // so the same clamp is used in applyLive().
  d.correctionFactor = b2Clamp(finiteOr(correctionScale, 0.3f), 0.0f, 1.0f);
  d.collideConnected = enableCollision;
  return f.own->GetWorld()->CreateJoint(&d);
}

// The offsets are taken from the fields and not measured again, so moving them drives the body
// along.
void RelativeJoint2D::applyLive(const JointFrame&) {
  auto* j = static_cast<b2MotorJoint*>(joint_);
  j->SetLinearOffset(toB2(finiteOr(linearOffset, glm::vec2(0, 0))));
  j->SetAngularOffset(finiteOr(angularOffset, 0) * kDegToRad);
  j->SetMaxForce(nonNegative(maxForce));
  j->SetMaxTorque(nonNegative(maxTorque));
  j->SetCorrectionFactor(b2Clamp(finiteOr(correctionScale, 0.3f), 0.0f, 1.0f));
}

// ---------------------------------------------------------------- target

void TargetJoint2D::declare(Fields& f) {
  Joint::declare(f);
  f.field("target", &TargetJoint2D::target)
      .field("autoConfigureTarget", &TargetJoint2D::autoConfigureTarget)
      .field("maxForce", &TargetJoint2D::maxForce, kForceRange)
      .field("frequency", &TargetJoint2D::frequency)
      .field("dampingRatio", &TargetJoint2D::dampingRatio);
}

// Pulls the anchor point of our body towards a world position. With autoConfigureTarget the target
// starts at the anchor itself, so nothing moves until the field is changed.
b2Joint* TargetJoint2D::create(const JointFrame& f) {
  b2Vec2 grab = f.own->GetWorldPoint(toB2(f.anchorLocal));
  if (autoConfigureTarget) target = toGlm(grab);
  b2MouseJointDef d;
  d.bodyA = f.other;
  d.bodyB = f.own;
  // Box2D grabs the body where the target is at creation: start there, then move the target.
  d.target = grab;
  d.maxForce = nonNegative(maxForce);
  b2LinearStiffness(d.stiffness, d.damping, nonNegative(frequency, 5), nonNegative(dampingRatio, 1), f.other, f.own);
  auto* j = static_cast<b2MouseJoint*>(f.own->GetWorld()->CreateJoint(&d));
  // Moving the target after creation leaves the grabbed point on the body alone. Had the
  // definition used the target directly, the body would be held by whatever point lay there.
  j->SetTarget(toB2(finiteOr(target, toGlm(grab))));
  return j;
}

void TargetJoint2D::applyLive(const JointFrame& f) {
  auto* j = static_cast<b2MouseJoint*>(joint_);
  // The fallback is the target the joint already has, so an unusable value leaves the pull where
  // it was.
  j->SetTarget(toB2(finiteOr(target, toGlm(j->GetTarget()))));
  j->SetMaxForce(nonNegative(maxForce));
  float k = 0, c = 0;
  // Repeated on each call because the stiffness depends on the body's mass; the fallbacks must
  // match those in create().
  b2LinearStiffness(k, c, nonNegative(frequency, 5), nonNegative(dampingRatio, 1), f.other, f.own);
  j->SetStiffness(k);
  j->SetDamping(c);
}

}  // namespace bb
