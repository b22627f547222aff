#include "game/interaction/grab_components.h"

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/line_renderer.h"
#include "game/interaction/touch_event_manager.h"

#include <fmt/format.h>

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
  for (std::size_t i = 0; i < all.size(); ++i)
    for (std::size_t j = i + 1; j < all.size(); ++j) world.ignoreCollision(*all[i], *all[j], true);
}

void MovableRigidbody::declare(Fields& f) {
  f.field("lineRenderer", &MovableRigidbody::lineRenderer).field("clickLayerMask", &MovableRigidbody::clickLayerMask);
}

void MovableRigidbody::onStart() {
  rb = getComponent<Rigidbody2D>();
  hinge = getComponent<HingeJoint2D>();
  if (hinge) hinge->setEnabled(false);
}

void MovableRigidbody::update() {
  Input& input = engine().system<Input>();
  const Touch* mouse = input.touchCount() > 0 ? &input.touch(0) : nullptr;
  glm::vec2 world = screenToWorld(engine(), mouse ? mouse->position : input.pointerPosition());
  auto text = [](glm::vec2 p) { return fmt::format("({:.2f}, {:.2f}, 0.00)", p.x, p.y); };
  if (mouse && mouse->phase == TouchPhase::Began) {
    log::info("check");
    Collider* hit = engine().system<PhysicsWorld>().overlapPoint(world, clickLayerMask);
    if (hit && !holding) {
      holding = true;
      transform().setPosition(glm::vec3(world, 0));
      log::info("World position: {}", text(world));
      if (hinge) {
        hinge->connectedBody = hit->attachedRigidbody();
        hinge->setEnabled(true);
      }
      log::info("Clicked collider: {}", hit->object().name());
    }
  }
  if (mouse && mouse->phase == TouchPhase::Ended) {
    holding = false;
    if (hinge) {
      hinge->setEnabled(false);
      hinge->connectedBody.reset();
    }
  }
  if (holding) {
    if (rb) rb->movePosition(world);
    log::info("World position: {}", text(world));
    if (lineRenderer) lineRenderer->setPositions({glm::vec2(transform().position()), world});
  }
  if (lineRenderer) lineRenderer->setEnabled(holding);
}

}  // namespace bb::game
