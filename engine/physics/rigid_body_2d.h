#pragma once
// A rigid body: the component that puts its object (and the colliders on it and below it) into
// the physics world. The body drives the object's transform after every step; moving the
// transform by code teleports the body at the next step. Deactivating the object (or disabling
// the component) takes the body out of the world, keeping its velocity for when it comes back;
// the colliders of a disabled body stay in the world as static shapes.
//
// Fields may be written directly (templates do, so does game code): the world notices changed
// values at the start of the next step. They are Watched, so that a step after which nothing was
// written need not look at them. The setters apply at once, for code that reads the body
// back within the same frame.
//
// Angles and angular velocities are in DEGREES (per second), counter-clockwise positive, like
// Transform::rotation. Torques are newton-metres (Force) or newton-metre-seconds (Impulse).
//
// Constraints: a frozen rotation is Box2D's fixed rotation (exact: the body never turns, and
// setAngularVelocity is ignored). Box2D has no per-axis lock, so a frozen x or y is a joint
// against the world's ground (a spring-less wheel joint for one axis, a pin for both) that
// pushes back on whatever hits the body, plus a correction after each step that puts the frozen
// coordinate back exactly. The frozen line follows teleports and explicit moves.
#include "engine/core/component.h"
#include "engine/core/watched.h"
#include "engine/physics/physics_types.h"

#include <glm/vec2.hpp>

#include <optional>
#include <vector>

class b2Body;

namespace bb {

class Collider;
class PhysicsWorld;
namespace detail {
struct BodyRecord;
}

class Rigidbody2D : public Component {
  BB_COMPONENT(Rigidbody2D)

 public:
  // ---- fields ----
  Watched<BodyType> bodyType = BodyType::Dynamic;
  // true: mass from the colliders' area times density (triggers add none). false: `mass`, with
  // the rotational inertia of the colliders' shape scaled to it.
  Watched<bool> useAutoMass = false;
  Watched<float> mass = 1;  // kg; with useAutoMass it reads back the computed mass after each build
  Watched<float> gravityScale = 1;
  Watched<float> linearDrag = 0;  // velocity damping per second
  Watched<float> angularDrag = 0.05f;
  Watched<RigidbodyConstraints> constraints = RigidbodyConstraints::None;
  Watched<bool> simulated = true;             // false: out of the simulation (no contacts, no motion, no queries)
  Watched<bool> continuousCollision = false;  // sweeps against every body (fast projectiles)
  Watched<bool> canSleep = true;

  static void declare(Fields& f);

  // ---- setters that apply at once ----
  void setBodyType(BodyType t);
  void setMass(float kg);
  void setUseAutoMass(bool on);
  void setGravityScale(float s);
  void setConstraints(RigidbodyConstraints c);
  void setSimulated(bool on);
  void setLinearDrag(float d);
  void setAngularDrag(float d);
  // Pushes every changed field to the body now (the world also does it each step).
  void applyFields();

  // ---- motion ----
  // Every number given below must be finite: debug builds stop at a NaN or an infinity
  // (BB_ASSERT); release builds ignore the call (a velocity becomes zero) so play goes on.
  glm::vec2 velocity() const;
  void setVelocity(glm::vec2 v);
  float angularVelocity() const;  // degrees per second
  // Degrees per second; ignored while rotation is frozen.
  void setAngularVelocity(float degreesPerSecond);

  void addForce(glm::vec2 force, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(glm::vec2 force, glm::vec2 worldPoint, ForceMode mode = ForceMode::Force);
  // A force given in the body's own rotated frame.
  void addRelativeForce(glm::vec2 localForce, ForceMode mode = ForceMode::Force);
  void addTorque(float torque, ForceMode mode = ForceMode::Force);

  // Moves the body to this position during the next step, as a motion (it pushes what is in
  // the way), arriving at the end of that step; gravity and drag do not act on it meanwhile and
  // its velocity afterwards is what it was before. The last call before a step wins.
  // Constraints do not stop an explicit move: a frozen axis follows it.
  void movePosition(glm::vec2 worldPosition);
  void moveRotation(float degrees);

  // The body's pose now (the transform shows it after each step).
  glm::vec2 position() const;
  float rotation() const;  // degrees
  // Teleports body and transform at once.
  void setPosition(glm::vec2 p);
  void setRotation(float degrees);

  bool isSleeping() const;
  bool isAwake() const { return !isSleeping(); }
  void wakeUp();
  void sleep();

  float currentMass() const;  // kg, as simulated (1 for a dynamic body with no mass at all)
  float inertia() const;      // kg·m² about the centre of mass
  glm::vec2 worldCenterOfMass() const;
  glm::vec2 localCenterOfMass() const;
  glm::vec2 getPointVelocity(glm::vec2 worldPoint) const;

  // Colliders whose shapes this body carries (its object's and its descendants' without a
  // nearer body).
  const std::vector<Collider*>& attachedColliders() const;
  bool isFrozen(RigidbodyConstraints c) const { return hasConstraint(constraints, c); }

  // The Box2D body; null while the component is not enabled in an active object.
  b2Body* b2() const;

  void onEnable() override;
  void onDisable() override;

 private:
  friend class PhysicsWorld;
  struct Applied {
    BodyType bodyType = BodyType::Dynamic;
    bool useAutoMass = false;
    float mass = 1, gravityScale = 1, linearDrag = 0, angularDrag = 0.05f;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    bool simulated = true, continuousCollision = false, canSleep = true;
    friend bool operator==(const Applied&, const Applied&) = default;
  };
  Applied wanted() const;
  template <class T>
  void setNow(Watched<T>& field, T value);
  // Cheaper than building wanted() each step for every body.
  bool fieldsChanged() const {
    const Applied& a = applied_;
    return bodyType != a.bodyType || useAutoMass != a.useAutoMass || mass != a.mass || gravityScale != a.gravityScale ||
           linearDrag != a.linearDrag || angularDrag != a.angularDrag || constraints != a.constraints ||
           simulated != a.simulated || continuousCollision != a.continuousCollision || canSleep != a.canSleep;
  }

  PhysicsWorld* world_ = nullptr;
  detail::BodyRecord* record_ = nullptr;
  Applied applied_;
  // Motion given while the body does not exist yet, applied when it is created.
  glm::vec2 pendingVelocity_{0, 0};
  float pendingAngularVelocity_ = 0;  // radians per second
  std::optional<glm::vec2> movePosition_;
  std::optional<float> moveRotation_;  // degrees
  bool moveQueued_ = false;
};

}  // namespace bb
