#pragma once
// Plain types of the physics layer: body kinds, force modes, constraints, layer masks, bounds,
// ray-cast hits, contact data and debug lines. Units are metres, seconds, kilograms and newtons,
// y up; angles the game sees are degrees, counter-clockwise positive, like Transform::rotation.
#include "engine/core/color.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace bb {

class Collider;
class Rigidbody2D;
class SceneObject;

enum class BodyType { Dynamic, Kinematic, Static };

// Force: newtons, integrated over the step. Impulse: newton-seconds, an instant velocity change.
enum class ForceMode { Force, Impulse };

// Automatic: the world steps at every fixed step. Manual: it steps only when asked (simulate()).
enum class SimulationMode { Automatic, Manual };

// Which motions a body may not make. Any combination; None frees all.
enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 1,
  FreezePositionY = 2,
  FreezePosition = 3,
  FreezeRotation = 4,
  FreezeAll = 7,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr bool hasConstraint(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag) && static_cast<int>(flag) != 0;
}

// ---- layers ----
constexpr int kLayerCount = 32;
constexpr int kDefaultLayer = 0;
constexpr int kIgnoreRaycastLayer = 2;  // skipped by ray casts with the default mask
constexpr int kUILayer = 5;
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr uint32_t layerBit(int layer) { return layer >= 0 && layer < kLayerCount ? (1u << layer) : 0u; }
constexpr uint32_t kDefaultRaycastLayers = kAllLayers & ~layerBit(kIgnoreRaycastLayer);

// An axis-aligned box in world space.
struct Bounds {
  glm::vec2 min{0, 0}, max{0, 0};
  glm::vec2 center() const { return (min + max) * 0.5f; }
  glm::vec2 size() const { return max - min; }
  glm::vec2 extents() const { return (max - min) * 0.5f; }
  bool contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  bool intersects(const Bounds& o) const {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y;
  }
};

// One hit of a ray or circle cast. distance is along the cast from its origin; fraction is
// distance over the cast's length. A cast starting inside a collider hits it at distance 0 with
// the normal facing back along the cast (when PhysicsWorld::queriesStartInColliders is on).
struct RaycastHit {
  Collider* collider = nullptr;
  Rigidbody2D* body = nullptr;  // the collider's body; null for colliders without a Rigidbody2D
  glm::vec2 point{0, 0};
  glm::vec2 normal{0, 0};  // surface normal at the hit, pointing out of the collider hit
  float distance = 0;
  float fraction = 0;
};

// One point of a contact, as the receiver sees it.
struct ContactPoint2D {
  glm::vec2 point{0, 0};              // world point, midway between the two surfaces
  glm::vec2 normal{0, 0};             // unit normal pointing from the other collider toward the receiver's
  float normalImpulse = 0;            // N·s the step's solver applied along the normal (>= 0)
  float tangentImpulse = 0;           // N·s of friction along the tangent
  Collider* collider = nullptr;       // the other collider
  Collider* otherCollider = nullptr;  // the receiver's own collider
};

// What onCollisionEnter/Stay/Exit receive. The naming is from the receiver's side: `collider`,
// `rigidbody` and `object` are the OTHER thing; `otherCollider`/`otherRigidbody` are the
// receiver's own. One Collision stands for one pair of colliders, whatever number of convex
// pieces touch. The reference is valid only during the call: copy what you keep.
struct Collision {
  Collider* collider = nullptr;           // the other collider
  Collider* otherCollider = nullptr;      // ours
  Rigidbody2D* rigidbody = nullptr;       // the other collider's body (null: it has none)
  Rigidbody2D* otherRigidbody = nullptr;  // our body
  SceneObject* object = nullptr;          // the other collider's object
  std::vector<ContactPoint2D> contacts;   // empty on exit
  // Velocity of the other body relative to ours (other minus ours) at the first contact point.
  // On enter it is the velocity before the step's solver resolved the impact.
  glm::vec2 relativeVelocity{0, 0};
  std::size_t contactCount() const { return contacts.size(); }
};

// A world-space line for the debug view: a polyline, closed or open, with one colour.
struct DebugPolyline {
  std::vector<glm::vec2> points;
  bool closed = false;
  Color color;
};

// Where the last physics step spent its time (seconds) and what it delivered; for benchmarks
// and the debug overlay.
struct PhysicsStepStats {
  double syncSeconds = 0;      // fields, scale rebuilds, teleports, effectors, moves
  double solveSeconds = 0;     // b2World::Step
  double writeSeconds = 0;     // poses back into transforms, frozen axes, joint breaks
  double snapshotSeconds = 0;  // contacts copied out of Box2D for delivery
  double deliverSeconds = 0;   // contact, trigger and joint-break moments
  int collisionEnters = 0, collisionStays = 0, collisionExits = 0;
  int triggerEnters = 0, triggerStays = 0, triggerExits = 0;
  int jointBreaks = 0;
  // Bodies placed by hand (moved transforms) and colliders rebuilt in the step's sync: each wakes
  // its body and makes Box2D find its pairs again, so a steady world should have none.
  int teleports = 0, rebuilds = 0;
  // Bodies whose fields and colliders the sync looked at. After a step with no write to a watched
  // field (or a layer) only the bodies whose transforms changed are looked at.
  int bodiesLookedAt = 0;
  // Continuous collision: whether Box2D's own pass ran, and how many fast bodies the engine swept
  // itself instead (a crowded world) and how many of those it stopped at an obstacle.
  bool boxContinuous = true;
  int sweptBodies = 0, sweepHits = 0;
  double sweepSeconds = 0;  // the engine's sweep, part of writeSeconds
  // The iterations the step solved with (fewer in a crowded world), and the bodies awake after it.
  int velocityIterations = 0, positionIterations = 0;
  int awakeBodies = 0;
};

}  // namespace bb
