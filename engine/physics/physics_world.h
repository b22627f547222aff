#pragma once
// The physics world: one Box2D world per engine, reached as engine.system<PhysicsWorld>() and
// created with the first body or collider.
//
// Each fixed step (fixedStep, after every component's fixedUpdate):
//   1. changed component fields are pushed to Box2D; transforms moved by code (or carried by a
//      moved or reparented ancestor) teleport their bodies; then colliders and joints whose
//      scale, size or placement changed are rebuilt, and waiting joints are created;
//   2. area effectors push; movePosition/moveRotation requests become this step's motion;
//   3. the world steps (automatic mode; or the requested manual steps), with the crowded
//      solver's iterations when the last step left that many bodies awake;
//   4. poses go back into the transforms of awake bodies (parents before children), frozen
//      axes are held, joints over their break force or torque are taken out;
//   5. the step's contacts, triggers and joint breaks are delivered to both sides.
// Box2D's callbacks only fill buffers; every moment runs after the step, so handlers may create
// and destroy bodies, colliders and joints freely.
//
// Contact moments go to the collider's object and, when different, its body's object. Pairs
// are per collider: a collider of several convex pieces enters once and exits once. Removing a
// collider or body (disable, deactivate, destroy) ends its contacts at once: both sides get
// their exits immediately (or at the end of the current delivery when it happens inside one).
// Rebuilding a collider (a resize, a flip) does not part a pair that still touches after it.
// Stays are delivered each step for touching pairs with an awake body; trigger stays each step
// for every overlapping pair. A pair is copied out and delivered in a moment only when a
// component on either side overrides that moment (ClassInfo::contactMoments): a resting pile of
// props that hear their impacts costs no stays; a sprite renderer hears nothing.
//
// Manual stepping: simulate(seconds) called outside a frame steps at once (the whole sequence
// above, with that step length); called inside a frame it is queued and performed at the next
// fixed step. In automatic mode a requested step is performed in addition to the regular one.
// While the manual world waits, each fixed step still applies fields and teleports (queries see
// objects where they are) but nothing moves.
#include "engine/core/engine.h"
#include "engine/physics/physics_types.h"

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class b2World;
class b2Body;
class b2Fixture;
class b2Joint;
class b2Contact;

namespace bb {

class AreaEffector2D;
class Collider;
class Joint;
class Rigidbody2D;
namespace detail {
struct BodyRecord;
struct PairEvent;
struct WorldState;
}  // namespace detail

class PhysicsWorld : public EngineSystem {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  int order() const override { return -100; }  // before other systems' fixed steps
  void fixedStep(float dt) override;
  void contactMomentsChanged(SceneObject& o) override;

  Engine& engine() const { return engine_; }
  b2World& b2() const { return *world_; }

  // ---- world ----
  glm::vec2 gravity() const;
  // Finite (asserted); release builds take the standard gravity for a non-finite one.
  void setGravity(glm::vec2 g);

  SimulationMode simulationMode() const { return mode_; }
  void setSimulationMode(SimulationMode m) { mode_ = m; }
  // One step of this length (seconds > 0, finite: asserted; release builds ignore any other);
  // see the header comment for when it runs.
  void simulate(float seconds);

  int velocityIterations() const { return velocityIterations_; }
  void setVelocityIterations(int n) { velocityIterations_ = n < 1 ? 1 : n; }
  int positionIterations() const { return positionIterations_; }
  void setPositionIterations(int n) { positionIterations_ = n < 1 ? 1 : n; }

  // Continuous collision. Box2D's pass looks through every contact of the world again for each
  // impact it resolves, so in a crowded world (a few thousand pieces of what broke) it costs more
  // than the rest of the step. From this many contacts on, the engine sweeps only the bodies that
  // move far for their size in a step against static and kinematic shapes, and stops each at its
  // first touch; below it Box2D's own pass runs as usual. Bullets (continuousCollision) and
  // fast kinematic bodies need Box2D's pass, which then runs whatever the count.
  int continuousContactLimit() const { return continuousContactLimit_; }
  void setContinuousContactLimit(int contacts) { continuousContactLimit_ = contacts < 0 ? 0 : contacts; }

  // The solver in a crowded world. Thousands of awake pieces (what a mass break leaves) take
  // most of a frame's budget in Box2D's solver, and in such a heap two iterations fewer do not
  // show. From this many bodies awake after a step on, the next step solves with at most these
  // iterations; with fewer awake it takes the world's own counts again. 0 turns it off.
  int crowdedAwakeBodies() const { return crowdedAwakeBodies_; }
  int crowdedVelocityIterations() const { return crowdedVelocityIterations_; }
  int crowdedPositionIterations() const { return crowdedPositionIterations_; }
  void setCrowdedSolver(int awakeBodies, int velocityIterations, int positionIterations) {
    crowdedAwakeBodies_ = awakeBodies < 0 ? 0 : awakeBodies;
    crowdedVelocityIterations_ = velocityIterations < 1 ? 1 : velocityIterations;
    crowdedPositionIterations_ = positionIterations < 1 ? 1 : positionIterations;
  }

  // Steps performed so far, and the length of the last one.
  uint64_t stepCount() const { return stepCount_; }
  float lastStepSeconds() const { return lastStep_; }
  const PhysicsStepStats& lastStepStats() const { return stats_; }

  // Box2D bodies (without the world's own ground body) and component joints in the simulation.
  std::size_t bodyCount() const;
  std::size_t jointCount() const;

  // ---- layers ----
  void setLayerCollision(int a, int b, bool collide);
  bool layersCollide(int a, int b) const;
  uint32_t layerCollisionMask(int layer) const;
  // Names: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI"; others empty
  // until named.
  const std::string& layerName(int layer) const;
  void setLayerName(int layer, std::string name);
  int layerFromName(std::string_view name) const;  // -1 when unknown
  // Stops (or, with false, restarts) collisions between two colliders. Survives disabling
  // either; forgotten when one is destroyed.
  void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
  bool isCollisionIgnored(const Collider& a, const Collider& b) const;

  // ---- queries ----
  bool queriesHitTriggers() const { return queriesHitTriggers_; }
  void setQueriesHitTriggers(bool on) { queriesHitTriggers_ = on; }
  bool queriesStartInColliders() const { return queriesStartInColliders_; }
  void setQueriesStartInColliders(bool on) { queriesStartInColliders_ = on; }

  // distance may be infinite (it is then capped at kMaxQueryDistance); a zero direction finds
  // nothing. Hits are one per collider, nearest first.
  static constexpr float kMaxQueryDistance = 100000;
  std::optional<RaycastHit> raycast(glm::vec2 origin, glm::vec2 direction, float distance,
                                    uint32_t layerMask = kDefaultRaycastLayers) const;
  std::vector<RaycastHit> raycastAll(glm::vec2 origin, glm::vec2 direction, float distance,
                                     uint32_t layerMask = kDefaultRaycastLayers) const;
  std::optional<RaycastHit> linecast(glm::vec2 from, glm::vec2 to, uint32_t layerMask = kDefaultRaycastLayers) const;
  std::vector<RaycastHit> circleCastAll(glm::vec2 origin, float radius, glm::vec2 direction, float distance,
                                        uint32_t layerMask = kDefaultRaycastLayers) const;
  Collider* overlapPoint(glm::vec2 p, uint32_t layerMask = kAllLayers) const;
  std::vector<Collider*> overlapPointAll(glm::vec2 p, uint32_t layerMask = kAllLayers) const;
  Collider* overlapCircle(glm::vec2 center, float radius, uint32_t layerMask = kAllLayers) const;
  std::vector<Collider*> overlapCircleAll(glm::vec2 center, float radius, uint32_t layerMask = kAllLayers) const;
  std::vector<Collider*> overlapBoxAll(glm::vec2 center, glm::vec2 size, float angleDegrees,
                                       uint32_t layerMask = kAllLayers) const;
  // The axis-aligned box with corners a and b.
  std::vector<Collider*> overlapAreaAll(glm::vec2 a, glm::vec2 b, uint32_t layerMask = kAllLayers) const;

  // ---- debug view ----
  // Every shape and joint as world-space lines, coloured by body state (Box2D's debug colours).
  std::vector<DebugPolyline> debugShapes() const;

 private:
  friend class Rigidbody2D;
  friend class Collider;
  friend class Joint;
  friend class AreaEffector2D;
  class Callbacks;

  // ---- bodies (rigid_body_2d.cpp / physics_world.cpp) ----
  void bodyEnabled(Rigidbody2D& rb);
  void bodyDisabled(Rigidbody2D& rb);
  detail::BodyRecord* ensureBody(Rigidbody2D& rb);
  void applyBodyFields(Rigidbody2D& rb, bool force);
  void applyMass(detail::BodyRecord& r);
  void updateFreezeJoint(detail::BodyRecord& r);
  void destroyFreezeJoint(detail::BodyRecord& r);
  void queueMove(Rigidbody2D& rb);
  void teleport(detail::BodyRecord& r, glm::vec2 p, float degrees);
  void destroyRecord(detail::BodyRecord* r);
  void insertRecord(detail::BodyRecord* r);

  // ---- colliders ----
  void colliderEnabled(Collider& c);
  void colliderDisabled(Collider& c);
  void colliderDestroyed(Collider& c);
  void attachCollider(Collider& c);
  void detachCollider(Collider& c, bool bodyGoing);
  void rebuildCollider(Collider& c);
  void refilter(Collider& c);
  Rigidbody2D* nearestBody(const Collider& c) const;
  detail::BodyRecord* staticRecordFor(SceneObject& o);

  // ---- joints ----
  void jointEnabled(Joint& j);
  void jointDisabled(Joint& j);
  void tryCreateJoint(Joint& j);
  void destroyB2Joint(Joint& j);
  void jointsOfBodyGoing(b2Body* body);

  // ---- effectors ----
  void effectorEnabled(AreaEffector2D& e);
  void effectorDisabled(AreaEffector2D& e);

  // ---- the step ----
  void runStep(float h);
  void syncRecords();
  void syncJoints();
  void applyEffectors();
  void beginMoves(float h);
  void endMoves();
  // The continuous pass of a crowded world: picks the fast bodies before the step and stops them
  // at their first touch after it.
  void chooseContinuous(float h);
  void sweepFastBodies();
  void writeBack();
  void checkJointBreaks(float invDt);
  void snapshotContacts(bool stepped);
  detail::PairEvent eventOf(Collider* a, Collider* b, glm::vec2 relVel) const;
  glm::vec2 appendPoints(b2Contact* c, bool flip);
  void sendCollision(const detail::PairEvent& e, int kind);
  void sendTrigger(const detail::PairEvent& e, int kind);
  // The moments the collider's pairs can be heard in, from its object's and its body's object's.
  void refreshHeard(Collider& c);
  // Whether a component on either side of the pair overrides the moment.
  static bool heardIn(const Collider* a, const Collider* b, uint8_t moment);
  void deliver();
  // Delivers exits produced outside a step (a collider or body removed) unless a delivery or
  // the step's own preparation is running, which will deliver them.
  void flushOutOfStep();

  Engine& engine_;
  std::unique_ptr<Callbacks> callbacks_;
  std::unique_ptr<b2World> world_;
  b2Body* ground_ = nullptr;  // static, no shapes: the world end of joints and frozen axes
  std::unique_ptr<detail::WorldState> s_;

  SimulationMode mode_ = SimulationMode::Automatic;
  std::vector<float> requestedSteps_;
  int velocityIterations_ = 8;
  int positionIterations_ = 3;
  int continuousContactLimit_ = 4000;
  int crowdedAwakeBodies_ = 2000;
  int crowdedVelocityIterations_ = 6;
  int crowdedPositionIterations_ = 2;
  uint64_t stepCount_ = 0;
  float lastStep_ = 0.02f;
  bool queriesHitTriggers_ = true;
  bool queriesStartInColliders_ = true;
  std::array<uint32_t, kLayerCount> layerMasks_{};
  std::array<std::string, kLayerCount> layerNames_{};
  PhysicsStepStats stats_;
  int syncTeleports_ = 0, syncRebuilds_ = 0, syncLooks_ = 0;  // of the last sync, for the stats
  // watchedWrites() when the last sync began: equal now, nothing watched was written since.
  uint64_t syncedWrites_ = ~uint64_t{0};
};

}  // namespace bb
