#pragma once
// Joints: constraints between the body of the joint's own object (its Rigidbody2D) and a
// connected body, or the world when connectedBody is empty. A joint exists in the simulation
// while both bodies do; it is taken out with either and comes back with them. A connected body
// that was set and then destroyed leaves the joint inert (it does not pin to the world).
//
// anchor is in the own object's local space, connectedAnchor in the connected object's (world
// space when connected to the world); both scale with their objects. With
// autoConfigureConnectedAnchor the connected anchor is placed under the anchor when the joint
// is created, and written back to the field.
//
// Break force (N) and break torque (N·m) are compared after each step with the joint's
// reaction; a joint over either raises onJointBreak on its object once and is destroyed.
//
// Angles are degrees and angular speeds degrees per second. For hinge-like joints the angle is
// the own body's rotation relative to the connected body (counter-clockwise positive) since the
// joint was created; a positive motor speed turns the own body counter-clockwise relative to the
// connected one. On a mirrored object (negative scale) limits and motors mirror with it, and the
// angle reads as it would unmirrored.
#include "engine/core/component.h"
#include "engine/physics/physics_types.h"

#include <glm/vec2.hpp>

#include <limits>

class b2Body;
class b2Joint;
struct b2JointDef;

namespace bb {

class PhysicsWorld;
class Rigidbody2D;

// The lengths last given to a Box2D distance joint (spring and distance joints).
struct DistanceLengths {
  float length = -1, minLength = -1, maxLength = -1;
  void apply(b2Joint* joint, float length, float minLength, float maxLength);
};

namespace detail {
struct BodyRecord;

// What a joint needs to fill its Box2D definition.
struct JointFrame {
  b2Body* own = nullptr;
  b2Body* other = nullptr;  // the connected body or the world's ground body
  bool toWorld = false;
  glm::vec2 anchorLocal{0, 0};           // on the own body, scaled, body frame
  glm::vec2 connectedAnchorLocal{0, 0};  // on the other body, scaled, body frame (world if toWorld)
  bool mirrored = false;                 // own object's scale mirrors it
};
}  // namespace detail

class Joint : public Component {
 public:
  // ---- fields ----
  Ref<Rigidbody2D> connectedBody;  // empty: the world
  glm::vec2 anchor{0, 0};
  glm::vec2 connectedAnchor{0, 0};
  bool autoConfigureConnectedAnchor = true;
  bool enableCollision = false;  // whether the two bodies still collide with each other
  float breakForce = std::numeric_limits<float>::infinity();
  float breakTorque = std::numeric_limits<float>::infinity();

  static void declare(Fields& f);

  // Reaction of the last step: force (N) and torque (N·m) the joint applied to the own body.
  glm::vec2 reactionForce() const;
  float reactionTorque() const;

  // In the simulation now.
  bool isActive() const { return joint_ != nullptr; }
  // Set once it broke; a broken joint is destroyed at the end of the step.
  bool isBroken() const { return broken_; }
  Rigidbody2D* attachedRigidbody() const;
  // Rebuilds the Box2D joint from the current fields (the world also notices changed fields).
  void rebuild();
  b2Joint* b2() const { return joint_; }

  // World positions of the two anchors.
  glm::vec2 anchorWorld() const;
  glm::vec2 connectedAnchorWorld() const;

  void onEnable() override;
  void onDisable() override;

 protected:
  // Creates the Box2D joint for this frame; may update auto-configured fields.
  virtual b2Joint* create(const detail::JointFrame& f) = 0;
  // Pushes the fields that Box2D can change on a live joint (motor speed, limits, springs);
  // called every step, so implementations set only what differs.
  virtual void applyLive(const detail::JointFrame&) {}
  // A field that needs a new Box2D joint when it changes.
  virtual bool structureChanged() const { return false; }
  virtual void rememberStructure() {}
  // Box2D reports reactions on its body B; joints that put the own body at A negate them.
  virtual bool ownIsBodyA() const { return false; }
  // The target joint pulls toward a point in the world whatever connectedBody says.
  virtual bool usesConnectedBody() const { return true; }
  float stepSeconds() const;

  b2Joint* joint_ = nullptr;
  bool mirrored_ = false;

 private:
  friend class PhysicsWorld;
  struct Applied {
    Rigidbody2D* connected = nullptr;
    bool connectedSet = false;
    glm::vec2 anchor{0, 0}, connectedAnchor{0, 0};
    bool autoConfigure = true, enableCollision = false;
    glm::vec2 ownScale{1, 1}, otherScale{1, 1};
    friend bool operator==(const Applied&, const Applied&) = default;
  };
  PhysicsWorld* world_ = nullptr;
  Applied applied_;
  detail::JointFrame frame_;
  // The records of the joined bodies while the Box2D joint exists (null: the world).
  const detail::BodyRecord* ownRecord_ = nullptr;
  const detail::BodyRecord* otherRecord_ = nullptr;
  glm::vec2 lastForce_{0, 0};  // kept for reading after the Box2D joint is gone (a break)
  float lastTorque_ = 0;
  bool broken_ = false;
  bool registered_ = false;
};

// A pin: the bodies turn about a shared point.
class HingeJoint2D : public Joint {
  BB_COMPONENT(HingeJoint2D)

 public:
  bool useLimits = false;
  float lowerAngle = 0, upperAngle = 0;  // degrees
  bool useMotor = false;
  float motorSpeed = 0;          // degrees per second
  float maxMotorTorque = 10000;  // N·m

  static void declare(Fields& f);

  float jointAngle() const;   // degrees
  float jointSpeed() const;   // degrees per second
  float motorTorque() const;  // N·m the motor applied in the last step

 protected:
  b2Joint* create(const detail::JointFrame& f) override;
  void applyLive(const detail::JointFrame& f) override;

 private:
  // What the Box2D joint was last given (radians, mirrored as built).
  struct Live {
    bool limits = false;
    float lower = 0, upper = 0;
    bool motor = false;
    float speed = 0, torque = 0;
    friend bool operator==(const Live&, const Live&) = default;
  };
  Live live_;
};

// A spring between the two anchors, resting at `distance`. frequency 0 makes it rigid.
class SpringJoint2D : public Joint {
  BB_COMPONENT(SpringJoint2D)

 public:
  float distance = 1;
  bool autoConfigureDistance = true;  // distance = the anchors' distance at creation
  float frequency = 1;                // Hz
  float dampingRatio = 0;             // 0 none, 1 critical

  static void declare(Fields& f);

 protected:
  b2Joint* create(const detail::JointFrame& f) override;
  void applyLive(const detail::JointFrame& f) override;

 private:
  DistanceLengths lengths_;
};

// Keeps the anchors at `distance`; maxDistanceOnly lets them come closer (a rope).
class DistanceJoint2D : public Joint {
  BB_COMPONENT(DistanceJoint2D)

 public:
  float distance = 1;
  bool autoConfigureDistance = true;
  bool maxDistanceOnly = false;

  static void declare(Fields& f);

 protected:
  b2Joint* create(const detail::JointFrame& f) override;
  void applyLive(const detail::JointFrame& f) override;

 private:
  DistanceLengths lengths_;
};

// A wheel: the connected body (the wheel) slides on a spring along the suspension axis of the
// own body (the chassis) and turns freely or by the motor. The anchor is where the wheel's
// centre sits on the chassis. Positive motor speed turns the wheel counter-clockwise relative to
// the chassis.
class WheelJoint2D : public Joint {
  BB_COMPONENT(WheelJoint2D)

 public:
  float suspensionFrequency = 2;  // Hz; 0 makes the axle rigid
  float suspensionDampingRatio = 0.7f;
  float suspensionAngle = 90;  // degrees, in the own body's frame (90: along its up axis)
  bool useMotor = false;
  float motorSpeed = 0;          // degrees per second
  float maxMotorTorque = 10000;  // N·m

  static void declare(Fields& f);

  float jointSpeed() const;        // wheel's turning speed relative to the chassis, deg/s
  float jointTranslation() const;  // m along the suspension axis

 protected:
  b2Joint* create(const detail::JointFrame& f) override;
  void applyLive(const detail::JointFrame& f) override;
  bool ownIsBodyA() const override { return true; }
  bool structureChanged() const override { return suspensionAngle != builtAngle_; }
  void rememberStructure() override { builtAngle_ = suspensionAngle; }

 private:
  float builtAngle_ = 90;
};

// Welds the bodies together; frequency > 0 makes the weld springy in rotation.
class FixedJoint2D : public Joint {
  BB_COMPONENT(FixedJoint2D)

 public:
  float frequency = 0;
  float dampingRatio = 0;

  static void declare(Fields& f);

 protected:
  b2Joint* create(const detail::JointFrame& f) override;
  void applyLive(const detail::JointFrame& f) override;
};

// Drives the own body toward an offset from the connected body (or the world) with bounded
// force and torque: a soft hold that other things can push against.
class RelativeJoint2D : public Joint {
  BB_COMPONENT(RelativeJoint2D)

 public:
  float maxForce = 1000;            // N
  float maxTorque = 1000;           // N·m
  float correctionScale = 0.3f;     // 0..1, how much of the error is corrected per step
  bool autoConfigureOffset = true;  // offsets = the relative pose at creation
  glm::vec2 linearOffset{0, 0};     // own position in the connected body's frame
  float angularOffset = 0;          // degrees

  static void declare(Fields& f);

 protected:
  b2Joint* create(const detail::JointFrame& f) override;
  void applyLive(const detail::JointFrame& f) override;
};

// Pulls the anchor of the own body toward a world target with a spring of bounded force (the
// finger's drag). connectedBody is not used.
class TargetJoint2D : public Joint {
  BB_COMPONENT(TargetJoint2D)

 public:
  glm::vec2 target{0, 0};
  bool autoConfigureTarget = true;  // target = the anchor's world position at creation
  float maxForce = 10000;           // N
  float frequency = 5;              // Hz
  float dampingRatio = 1;

  static void declare(Fields& f);

 protected:
  b2Joint* create(const detail::JointFrame& f) override;
  void applyLive(const detail::JointFrame& f) override;
  bool usesConnectedBody() const override { return false; }
};

}  // namespace bb
