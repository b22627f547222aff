/*
 * Carries field values and motion requests from the component to its Box2D body and reads the
 * body's state back. Enabling hands the component to the PhysicsWorld and disabling takes it out;
 * record_, which leads to the body, is only read here, never assigned. While record_ is null,
 * reads fall back to pending velocities, the transform or plain defaults, and forces are dropped.
 * Field setters go through applyFields(), explicit moves are queued with the world, and pose
 * setters teleport. Angles are degrees for callers but radians in Box2D and in the pending angular
 * velocity.
 */
#include "engine/physics/rigid_body_2d.h"

#include "engine/core/assert.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_ranges.h"
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

namespace bb {

using detail::toB2;
using detail::toGlm;

namespace {
// Gives attachedColliders() something that outlives the call to refer to when there is no record.
const std::vector<Collider*> kNoColliders;
}  // namespace

void Rigidbody2D::declare(Fields& f) {
  f.field("bodyType", &Rigidbody2D::bodyType)
      .field("useAutoMass", &Rigidbody2D::useAutoMass)
      .field("mass", &Rigidbody2D::mass, kMassRange)
      .field("gravityScale", &Rigidbody2D::gravityScale)
      .field("linearDrag", &Rigidbody2D::linearDrag)
      .field("angularDrag", &Rigidbody2D::angularDrag)
      .field("constraints", &Rigidbody2D::constraints)
      .field("simulated", &Rigidbody2D::simulated)
      .field("continuousCollision", &Rigidbody2D::continuousCollision)
      .field("canSleep", &Rigidbody2D::canSleep);
}

// Copies the watched fields into plain values that compare with ==. A new field has to be added to
// Applied, here and in fieldsChanged(), or a change to it goes unseen.
Rigidbody2D::Applied Rigidbody2D::wanted() const {
  Applied a;
  a.bodyType = bodyType;
  a.useAutoMass = useAutoMass;
  a.mass = mass;
  a.gravityScale = gravityScale;
  a.linearDrag = linearDrag;
  a.angularDrag = angularDrag;
  a.constraints = constraints;
  a.simulated = simulated;
  a.continuousCollision = continuousCollision;
  a.canSleep = canSleep;
  return a;
}

void Rigidbody2D::onEnable() {
  world_ = &engine().system<PhysicsWorld>();
  world_->bodyEnabled(*this);
}

void Rigidbody2D::onDisable() {
  // world_ is not cleared here, so a non-null world_ does not prove that a body exists; record_ is
  // the test for that.
  if (world_) world_->bodyDisabled(*this);
}

b2Body* Rigidbody2D::b2() const { return record_ ? record_->body : nullptr; }

const std::vector<Collider*>& Rigidbody2D::attachedColliders() const {
  return record_ ? record_->colliders : kNoColliders;
}

// ---- setters ----

void Rigidbody2D::applyFields() {
  if (world_ && record_) world_->applyBodyFields(*this, false);
}
// The body takes the value at once (or reads it when it joins a world), so the next step has
// nothing to notice: the write is not counted.
template <class T>
void Rigidbody2D::setNow(Watched<T>& field, T value) {
  {
    // The guard's scope ends before applyFields() runs, so it covers this one assignment and not
    // what the world writes while applying.
    UnwatchedWrites applied;
    field = value;
  }
  applyFields();
}
void Rigidbody2D::setBodyType(BodyType t) { setNow(bodyType, t); }
void Rigidbody2D::setMass(float kg) { setNow(mass, kg); }
void Rigidbody2D::setUseAutoMass(bool on) { setNow(useAutoMass, on); }
void Rigidbody2D::setGravityScale(float s) { setNow(gravityScale, s); }
void Rigidbody2D::setConstraints(RigidbodyConstraints c) { setNow(constraints, c); }
void Rigidbody2D::setSimulated(bool on) { setNow(simulated, on); }
void Rigidbody2D::setLinearDrag(float d) { setNow(linearDrag, d); }
void Rigidbody2D::setAngularDrag(float d) { setNow(angularDrag, d); }

// ---- motion ----

glm::vec2 Rigidbody2D::velocity() const {
  return record_ ? toGlm(record_->body->GetLinearVelocity()) : pendingVelocity_;
}

void Rigidbody2D::setVelocity(glm::vec2 v) {
  BB_ASSERT(isFinite(v), "Rigidbody2D::setVelocity: the velocity is not finite");
  v = finiteOr(v, glm::vec2(0, 0));
  // Without a body the value waits in pendingVelocity_, which velocity() also reads, so a set
  // followed by a get agrees either way.
  if (!record_) {
    pendingVelocity_ = v;
    return;
  }
  record_->body->SetLinearVelocity(toB2(v));
}

float Rigidbody2D::angularVelocity() const {
  // Both sources are in radians per second, so one conversion serves both: a stored 1.5708 reads
  // back as about 90.
  return (record_ ? record_->body->GetAngularVelocity() : pendingAngularVelocity_) * kRadToDeg;
}

void Rigidbody2D::setAngularVelocity(float degreesPerSecond) {
  BB_ASSERT(isFinite(degreesPerSecond), "Rigidbody2D::setAngularVelocity: the angular velocity is not finite");
  // Box2D would still turn a fixed-rotation body given an angular velocity directly.
  float w = isFrozen(RigidbodyConstraints::FreezeRotation) ? 0.0f : finiteOr(degreesPerSecond, 0) * kDegToRad;
  // w is already in radians and already zero for a frozen rotation, so the pending value obeys the
  // same rule as a live body.
  if (!record_) {
    pendingAngularVelocity_ = w;
    return;
  }
  record_->body->SetAngularVelocity(w);
}

void Rigidbody2D::addForce(glm::vec2 force, ForceMode mode) {
  BB_ASSERT(isFinite(force), "Rigidbody2D::addForce: the force or impulse is not finite");
  if (!record_ || !isFinite(force)) return;
  b2Body* b = record_->body;
  if (mode == ForceMode::Impulse) {
    // The last argument wakes a sleeping body. An impulse changes the velocity at once, so it is
    // not added to the record's force total.
    b->ApplyLinearImpulseToCenter(toB2(force), true);
  } else {
    b->ApplyForceToCenter(toB2(force), true);
    // The record keeps its own running sum beside the one inside Box2D; both must be given the
    // same force.
    record_->force += toB2(force);
  }
}

void Rigidbody2D::addForceAtPosition(glm::vec2 force, glm::vec2 worldPoint, ForceMode mode) {
  BB_ASSERT(isFinite(force), "Rigidbody2D::addForceAtPosition: the force or impulse is not finite");
  BB_ASSERT(isFinite(worldPoint), "Rigidbody2D::addForceAtPosition: the point is not finite");
  if (!record_ || !isFinite(force) || !isFinite(worldPoint)) return;
  b2Body* b = record_->body;
  if (mode == ForceMode::Impulse) {
    b->ApplyLinearImpulse(toB2(force), toB2(worldPoint), true);
  } else {
    b->ApplyForce(toB2(force), toB2(worldPoint), true);
    record_->force += toB2(force);
    // The lever arm starts at the centre of mass, not the body origin. With r = (2, 0) and a force
    // of (0, 3) the torque grows by 2*3 - 0*0 = 6, counter-clockwise.
    b2Vec2 r = toB2(worldPoint) - b->GetWorldCenter();
    record_->torque += b2Cross(r, toB2(force));
  }
}

void Rigidbody2D::addRelativeForce(glm::vec2 localForce, ForceMode mode) {
  BB_ASSERT(isFinite(localForce), "Rigidbody2D::addRelativeForce: the force or impulse is not finite");
  if (!record_) return;
  // GetWorldVector only rotates, without adding the body's position: at 90 degrees, (1, 0) becomes
  // (0, 1). A non-finite input stays non-finite and is turned away by addForce().
  addForce(toGlm(record_->body->GetWorldVector(toB2(localForce))), mode);
}

void Rigidbody2D::addTorque(float torque, ForceMode mode) {
  BB_ASSERT(isFinite(torque), "Rigidbody2D::addTorque: the torque is not finite");
  if (!record_ || !isFinite(torque)) return;
  b2Body* b = record_->body;
  if (mode == ForceMode::Impulse) {
    b->ApplyAngularImpulse(torque, true);
  } else {
    b->ApplyTorque(torque, true);
    record_->torque += torque;
  }
}

void Rigidbody2D::movePosition(glm::vec2 p) {
  BB_ASSERT(isFinite(p), "Rigidbody2D::movePosition: the position is not finite");
  if (!isFinite(p)) return;
  // Position and rotation targets are stored separately, so a move and a turn can both be asked
  // for before the same step.
  movePosition_ = p;
  if (world_) world_->queueMove(*this);
}

void Rigidbody2D::moveRotation(float degrees) {
  BB_ASSERT(isFinite(degrees), "Rigidbody2D::moveRotation: the rotation is not finite");
  if (!isFinite(degrees)) return;
  moveRotation_ = degrees;
  if (world_) world_->queueMove(*this);
}

glm::vec2 Rigidbody2D::position() const {
  return record_ ? toGlm(record_->body->GetPosition()) : transform().position2();
}

float Rigidbody2D::rotation() const { return record_ ? record_->body->GetAngle() * kRadToDeg : transform().rotation(); }

void Rigidbody2D::setPosition(glm::vec2 p) {
  BB_ASSERT(isFinite(p), "Rigidbody2D::setPosition: the position is not finite");
  if (!isFinite(p)) return;
  // A teleport takes a whole pose, so the current rotation is passed along to keep it.
  if (world_ && record_)
    world_->teleport(*record_, p, rotation());
  else
    transform().setPosition(p);
}

void Rigidbody2D::setRotation(float degrees) {
  BB_ASSERT(isFinite(degrees), "Rigidbody2D::setRotation: the rotation is not finite");
  if (!isFinite(degrees)) return;
  if (world_ && record_)
    world_->teleport(*record_, position(), degrees);
  else
    transform().setRotation(degrees);
}

// No body counts as not sleeping, so isAwake() is true even for a disabled component.
bool Rigidbody2D::isSleeping() const { return record_ ? !record_->body->IsAwake() : false; }

void Rigidbody2D::wakeUp() {
  if (record_) record_->body->SetAwake(true);
}

void Rigidbody2D::sleep() {
  if (record_) record_->body->SetAwake(false);
}

// Without a body this is the mass field as it stands, even when useAutoMass is on.
float Rigidbody2D::currentMass() const { return record_ ? record_->body->GetMass() : mass.get(); }

// Uses the parallel axis theorem: with 20 about the origin, mass 2 and a local centre of (3, 0),
// the result is 20 - 2*9 = 2.
float Rigidbody2D::inertia() const {
  if (!record_) return 0;
  b2Body* b = record_->body;
  // GetInertia is about the body origin; the centre of mass is what callers reason about.
  return b->GetInertia() - b->GetMass() * b2Dot(b->GetLocalCenter(), b->GetLocalCenter());
}

glm::vec2 Rigidbody2D::worldCenterOfMass() const {
  return record_ ? toGlm(record_->body->GetWorldCenter()) : transform().position2();
}

glm::vec2 Rigidbody2D::localCenterOfMass() const {
  return record_ ? toGlm(record_->body->GetLocalCenter()) : glm::vec2(0, 0);
}

glm::vec2 Rigidbody2D::getPointVelocity(glm::vec2 worldPoint) const {
  // With no body there is no centre to turn about, so the pending spin is left out and every point
  // gets the same velocity.
  if (!record_) return pendingVelocity_;
  return toGlm(record_->body->GetLinearVelocityFromWorldPoint(toB2(worldPoint)));
}

}  // namespace bb
