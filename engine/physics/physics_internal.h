#pragma once
// Shared inside engine/physics only: the records that tie Box2D objects to components, the
// per-step buffers of the contact delivery, and the shape builder colliders use. Not part of the
// public contract; game code includes the component and world headers.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics_types.h"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>
#include <glm/vec2.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace bb {

class AreaEffector2D;
class Collider;
class Joint;
class Rigidbody2D;

namespace detail {

inline b2Vec2 toB2(glm::vec2 v) { return {v.x, v.y}; }
inline glm::vec2 toGlm(b2Vec2 v) { return {v.x, v.y}; }

// A fixture's user data is its Collider; the two lowest bits (free: colliders are aligned) say
// what the solver callbacks must keep of its contacts, so they can tell without touching the
// collider: the solved contacts (someone hears stays) and the impulses of the time-of-impact
// sub-steps (someone hears enters or stays, which carry impulses). Box2D 2.4.1 offers user data
// only through non-const accessors.
constexpr std::uintptr_t kKeepSolvedBit = 1, kKeepImpulsesBit = 2, kKeepBits = 3;
inline std::uintptr_t fixtureData(const b2Fixture* f) { return const_cast<b2Fixture*>(f)->GetUserData().pointer; }
inline Collider* colliderOf(const b2Fixture* f) { return reinterpret_cast<Collider*>(fixtureData(f) & ~kKeepBits); }
inline std::uintptr_t keepBits(const b2Fixture* f) { return fixtureData(f) & kKeepBits; }
// The user data for a fixture of a collider whose pairs can be heard in these moments.
inline std::uintptr_t fixtureDataFor(const Collider* c, uint8_t heard) {
  std::uintptr_t bits = 0;
  if (heard & ContactMoments::kCollisionStay) bits |= kKeepSolvedBit | kKeepImpulsesBit;
  if (heard & ContactMoments::kCollisionEnter) bits |= kKeepImpulsesBit;
  return reinterpret_cast<std::uintptr_t>(c) | bits;
}

// One Box2D body and what it belongs to. b2Body::GetUserData().pointer points here.
struct BodyRecord {
  // What every step reads first, together in the record's first cache line.
  b2Body* body = nullptr;
  Rigidbody2D* rigidbody = nullptr;   // null: the static body of colliders on an object without one
  SceneObject* object = nullptr;      // whose transform the body drives or follows
  const Transform* parent = nullptr;  // the object's parent when last looked at
  std::vector<Collider*> colliders;
  int childColliders = 0;  // of `colliders`, those on objects below `object` (placed on their own)
  int depth = 0;           // number of ancestors: parents' poses are written before their children's
  // The transform as we last wrote or read it, to tell a move by code from our own writes.
  uint32_t writtenVersion = 0;
  // Transform::latestChange() when the step last looked at or wrote the pose: nothing in the
  // object's chain of transforms changed after it, so nothing there needs comparing.
  uint64_t syncStamp = 0;
  bool stillAtSync = false;  // the last sync found the chain unchanged (joints read it)
  glm::vec2 writtenPos{0, 0};
  float writtenRot = 0;
  // The Box2D pose as last written to (or read from) the transform.
  b2Vec2 syncedPos{0, 0};
  float syncedAngle = 0;
  // Frozen axes: a joint against the ground holds them, a correction after the step makes the
  // hold exact.
  b2Joint* freezeJoint = nullptr;
  int freezeKind = 0;  // RigidbodyConstraints bits X|Y the joint holds
  glm::vec2 freezeOrigin{0, 0};
  // Force and torque added through the component since the last step (movePosition's arrival
  // compensates for them).
  b2Vec2 force{0, 0};
  float torque = 0;
  uint64_t effectorStamp = 0;
  // A move in progress during the step.
  bool moving = false;
  bool moveRestoreFreeze = false;
  b2Vec2 savedVelocity{0, 0};
  float savedAngularVelocity = 0;
  // The engine's own sweep in crowded worlds (PhysicsWorld::sweepFastBodies): the thinnest solid
  // shape and the farthest point from the centre of mass, measured again after the shapes
  // change (negative: not measured; zero thickness: no solid shape), and the pose the step began
  // from while the body is being swept.
  float thickness = -1;
  float reach = 0;
  b2Vec2 sweepFrom{0, 0};
  float sweepFromAngle = 0;
  b2Vec2 moveTarget{0, 0};
  float moveAngle = 0;
  bool movePos = false, moveRot = false;
};

inline BodyRecord* recordOf(const b2Body* b) {
  return reinterpret_cast<BodyRecord*>(const_cast<b2Body*>(b)->GetUserData().pointer);
}

// An unordered pair of colliders.
struct PairKey {
  const Collider* a = nullptr;
  const Collider* b = nullptr;
  PairKey() = default;
  PairKey(const Collider* x, const Collider* y) : a(x < y ? x : y), b(x < y ? y : x) {}
  friend bool operator==(const PairKey&, const PairKey&) = default;
};
struct PairKeyHash {
  std::size_t operator()(const PairKey& k) const {
    auto x = reinterpret_cast<std::uintptr_t>(k.a), y = reinterpret_cast<std::uintptr_t>(k.b);
    return std::hash<std::uintptr_t>()(x * 0x9E3779B97F4A7C15ull ^ (y + 0x632BE59BD9B4E019ull + (x << 6) + (x >> 2)));
  }
};

// Contact data copied out of Box2D before any handler runs (handlers may destroy the bodies).
struct RawPoint {
  glm::vec2 point{0, 0};
  glm::vec2 normal{0, 0};  // from a toward b
  float normalImpulse = 0, tangentImpulse = 0;
};
struct PairEvent {
  Collider* a = nullptr;
  Collider* b = nullptr;  // for trigger events: a is the trigger
  Rigidbody2D* bodyA = nullptr;
  Rigidbody2D* bodyB = nullptr;
  SceneObject* bodyObjectA = nullptr;  // the object of a's body (a's own object for static ones)
  SceneObject* bodyObjectB = nullptr;
  glm::vec2 relVel{0, 0};         // velocity of b relative to a
  uint32_t first = 0, count = 0;  // into WorldState::points
};
struct BeginRecord {
  b2Contact* contact = nullptr;
  glm::vec2 relVel{0, 0};
  bool multi = false;
  bool silent = false;  // a pair touching again after its collider was rebuilt: no enter
};
// A pair whose contact ended only because one collider was being rebuilt (a new scale or size):
// if it touches again in the next step, it simply goes on; otherwise its exit is delivered then.
struct SuspendedPair {
  PairEvent exit;
  bool trigger = false;
};
struct TriggerPair {
  Collider* trigger = nullptr;
  Collider* other = nullptr;
  int count = 0;  // fixture contacts overlapping
  uint64_t enteredStep = 0;
};

struct WorldState {
  std::vector<std::unique_ptr<BodyRecord>> owned;
  std::vector<BodyRecord*> bodies;  // sorted by depth
  std::unordered_map<SceneObject*, BodyRecord*> staticBodies;
  std::vector<Collider*> colliders;  // attached to some record
  std::vector<Joint*> joints;        // enabled joint components
  std::vector<AreaEffector2D*> effectors;
  std::vector<Rigidbody2D*> moves;
  std::vector<BodyRecord*> swept;          // this step's fast bodies, when the engine sweeps them itself
  std::vector<b2Fixture*> sweepObstacles;  // static and kinematic shapes, listed before the step
  bool obstaclesListed = false;            // few enough to go through instead of the broad phase
  std::vector<b2Fixture*> sweepNear;
  std::unordered_set<PairKey, PairKeyHash> ignored;
  // Solid pairs of colliders with several contacts (convex pieces, edges): touching contacts, and
  // the step and group this pair's stays were last gathered in.
  struct MultiPair {
    int count = 0;
    uint64_t stayStep = 0;
    uint32_t group = 0;
    const Collider* first = nullptr;  // collider A of the group's first contact
  };
  std::unordered_map<PairKey, MultiPair, PairKeyHash> multiCounts;
  std::vector<TriggerPair> triggers;

  // Filled by Box2D's callbacks during a step (ends also outside one).
  bool inStep = false;
  bool sawPostSolve = false;
  bool inToi = false;
  std::vector<BeginRecord> begins;
  Collider* rebuilding = nullptr;
  std::vector<SuspendedPair> suspended;
  std::vector<b2Contact*> solved;
  struct ToiImpulse {
    b2Contact* contact;
    uint32_t seq;  // report order: the last of a contact's reports is the one kept
    b2ContactImpulse impulse;
  };
  std::vector<ToiImpulse> toiImpulses;
  std::vector<b2Contact*> beginSorted;

  // Snapshotted for delivery.
  std::vector<PairEvent> enters, stays, exits, triggerEnters, triggerStays, triggerExits;
  std::vector<RawPoint> points;
  std::vector<std::pair<uint64_t, b2Contact*>> multiStays;  // (group << 32 | order, contact) scratch
  uint32_t multiGroups = 0;
  std::vector<Joint*> broken;
  std::vector<BodyRecord*> moving;          // bodies moving by request in this step
  std::vector<Collider*> scratchColliders;  // colliders to rebuild this step
  uint64_t effectorPass = 0;
  bool delivering = false;
  bool deferFlush = false;
  uint64_t stepIndex = 0;
  Collision scratch;
};

// Builds a collider's fixtures on its body from shapes given in the collider object's local
// space. Every shape is checked before Box2D sees it (its asserts are live): degenerate pieces
// are skipped, never passed on.
class ShapeBuilder {
 public:
  // relPos/relRot: the collider object's pose in the body frame; scale: its lossy scale.
  ShapeBuilder(b2Body* body, const Collider& c, glm::vec2 relPos, float relRotDeg, glm::vec2 scale,
               std::vector<b2Fixture*>& out);

  glm::vec2 scale() const { return scale_; }
  bool mirrored() const { return scale_.x * scale_.y < 0; }
  b2Vec2 toBody(glm::vec2 local) const;
  // A radius in local units at this scale (the larger axis, as a circle cannot stretch).
  float scaledRadius(float r) const { return r * std::fmax(std::fabs(scale_.x), std::fabs(scale_.y)); }

  // rounding: extra radius around the polygon, beyond Box2D's usual skin.
  void polygon(const glm::vec2* local, std::size_t n, float rounding = 0);
  void circle(glm::vec2 localCenter, float worldRadius);
  void edge(glm::vec2 a, glm::vec2 b);
  void chain(const std::vector<glm::vec2>& local, bool loop);
  // Two round ends around local points a and b (worldRadius already scaled) joined by a box.
  void capsule(glm::vec2 localA, glm::vec2 localB, float worldRadius);

  int fixtureCount() const { return count_; }
  bool multiContact() const { return multi_; }
  float mass() const { return mass_; }
  glm::vec2 massCenter() const { return mass_ > 0 ? massMoment_ / mass_ : glm::vec2(0, 0); }
  float inertia() const { return inertia_; }

 private:
  b2Fixture* add(const b2Shape& shape, bool countMass);
  void addMass(float m, glm::vec2 center, float inertiaAboutOrigin);

  b2Body* body_;
  std::vector<b2Fixture*>& out_;
  glm::vec2 relPos_;
  float cos_, sin_;
  glm::vec2 scale_;
  b2FixtureDef def_;
  float density_;
  int count_ = 0;
  bool multi_ = false;
  float mass_ = 0;
  glm::vec2 massMoment_{0, 0};
  float inertia_ = 0;
};

// Makes `shape` the convex hull of the points when it has a real area; false (shape untouched)
// for anything Box2D would reject.
bool makeConvexPolygon(b2PolygonShape& shape, const b2Vec2* points, std::size_t n);

}  // namespace detail
}  // namespace bb
