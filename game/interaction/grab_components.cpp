/*
 * Switches a body's constraints as the hand takes and releases it, and turns off collisions inside
 * one object. The body is looked up once in onStart; without one, grabbing and releasing do
 * nothing. Neither component sets constraints at start, so a body keeps its own until the first
 * grab.
 */
#include "game/interaction/grab_components.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"

namespace bb::game {

void GrabbableFixPhysics::onStart() { rb = getComponent<Rigidbody2D>(); }
void GrabbableFixPhysics::beginGrab(glm::vec2) {
  if (rb) rb->setConstraints(RigidbodyConstraints::None);
}
void GrabbableFixPhysics::endGrab(glm::vec2) {
  if (rb) rb->setConstraints(RigidbodyConstraints::FreezeRotation);
}

void DraggablePin::onStart() { rb = getComponent<Rigidbody2D>(); }
void DraggablePin::onDestroy() {
  if (rope) engine().destroy(*rope);
}
void DraggablePin::beginGrab(glm::vec2) {
  if (rb) rb->setConstraints(RigidbodyConstraints::FreezeRotation);
}
void DraggablePin::endGrab(glm::vec2) {
  if (rb) rb->setConstraints(RigidbodyConstraints::FreezeAll);
}

void IgnoreChildCollision::onStart() {
  std::vector<Collider*> all = object().getComponentsInChildren<Collider>(true);
  PhysicsWorld& world = engine().system<PhysicsWorld>();
  // Starting j after i visits each pair once and never pairs a collider with itself: four
  // colliders give six calls.
  for (std::size_t i = 0; i < all.size(); ++i)
    for (std::size_t j = i + 1; j < all.size(); ++j) world.ignoreCollision(*all[i], *all[j], true);
}

}  // namespace bb::game
