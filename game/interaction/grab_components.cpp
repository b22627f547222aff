#include "game/interaction/grab_components.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"

namespace bb::game {

void GrabableFixPhysic::onStart() { rb = getComponent<Rigidbody2D>(); }
void GrabableFixPhysic::BeginGrab(glm::vec2) {
  if (rb) rb->setConstraints(RigidbodyConstraints::None);
}
void GrabableFixPhysic::EndGrab(glm::vec2) {
  if (rb) rb->setConstraints(RigidbodyConstraints::FreezeRotation);
}

void DragablePin::onStart() { rb = getComponent<Rigidbody2D>(); }
void DragablePin::onDestroy() {
  if (Rope) engine().destroy(*Rope);
}
void DragablePin::BeginGrab(glm::vec2) {
  if (rb) rb->setConstraints(RigidbodyConstraints::FreezeRotation);
}
void DragablePin::EndGrab(glm::vec2) {
  if (rb) rb->setConstraints(RigidbodyConstraints::FreezeAll);
}

void IgroneChildCollision::onStart() {
  std::vector<Collider*> all = object().getComponentsInChildren<Collider>(true);
  PhysicsWorld& world = engine().system<PhysicsWorld>();
  for (std::size_t i = 0; i < all.size(); ++i)
    for (std::size_t j = i + 1; j < all.size(); ++j) world.ignoreCollision(*all[i], *all[j], true);
}

}  // namespace bb::game
