#pragma once
// Box2D's callbacks into the world: the contact filter (layers, triggers, ignored pairs) and the
// contact listener, which only records what happened; the world delivers it after the step.
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"

#include <box2d/box2d.h>

namespace bb {

class PhysicsWorld::Callbacks final : public b2ContactListener, public b2ContactFilter, public b2DestructionListener {
 public:
  explicit Callbacks(PhysicsWorld& w) : w_(w) {}

  bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;
  void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
  void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;
  void SayGoodbye(b2Joint* joint) override;
  void SayGoodbye(b2Fixture* fixture) override;

 private:
  PhysicsWorld& w_;
};

}  // namespace bb
