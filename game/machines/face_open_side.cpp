/*
 * Casts a ray to each side when the object starts and turns it by half a turn if the left side has
 * more room.
 */
#include "game/machines/face_open_side.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"

#include <limits>

namespace bb::game {

namespace {
// Movable bodies are passed over, so a crate beside the machine does not count as a wall.
float distanceToWall(Engine& engine, glm::vec2 from, glm::vec2 direction) {
  for (const RaycastHit& hit :
       engine.system<PhysicsWorld>().raycastAll(from, direction, PhysicsWorld::kMaxQueryDistance, kAllLayers))
    if (!hit.body || hit.body->bodyType == BodyType::Static) return hit.distance;
  return std::numeric_limits<float>::infinity();
}
}  // namespace

float FaceOpenSide::openSide(Engine& engine, glm::vec2 from) {
  // A tie goes to the right, including infinity on both sides.
  return distanceToWall(engine, from, {1, 0}) >= distanceToWall(engine, from, {-1, 0}) ? 1.0f : -1.0f;
}

void FaceOpenSide::onStart() {
  glm::vec2 at = transform().position2();
  if (auto* rb = getComponent<Rigidbody2D>()) at = rb->position();
  if (openSide(engine(), at) > 0) return;
  // Half a turn about the object's origin: the front now faces -x.
  const float turned = transform().rotation() + 180;
  transform().setRotation(turned);
  // The body is turned as well, to keep physics and transform in agreement.
  if (auto* rb = getComponent<Rigidbody2D>()) rb->setRotation(turned);
}

}  // namespace bb::game
