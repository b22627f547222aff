/*
 * Declares the effector's fields, works out the direction of its push, and registers it with the
 * PhysicsWorld while it is enabled; onEnable keeps the world pointer that onDisable uses.
 */
#include "engine/physics/area_effector_2d.h"

#include "engine/core/engine.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_ranges.h"
#include "engine/physics/physics_world.h"

#include <cmath>

namespace bb {

void AreaEffector2D::declare(Fields& f) {
  f.field("forceAngle", &AreaEffector2D::forceAngle)
      .field("forceMagnitude", &AreaEffector2D::forceMagnitude, kForceMagnitudeRange)
      .field("useGlobalAngle", &AreaEffector2D::useGlobalAngle)
      .field("drag", &AreaEffector2D::drag)
      .field("angularDrag", &AreaEffector2D::angularDrag)
      .field("colliderMask", &AreaEffector2D::colliderMask);
}

glm::vec2 AreaEffector2D::forceDirection() const {
  float a = toRadians(finiteOr(forceAngle, 0));
  glm::vec2 d(std::cos(a), std::sin(a));
  if (useGlobalAngle) return d;
  // A flipped object (negative scale) blows the other way, as its picture does.
  glm::vec3 s = transform().lossyScale();
  // The signs are flipped before the direction is turned into world space: angle 0 with an x scale
  // of -1 starts as (-1, 0).
  if (s.x < 0) d.x = -d.x;
  if (s.y < 0) d.y = -d.y;
  return transform().transformDirection(d);
}

void AreaEffector2D::onEnable() {
  world_ = &engine().system<PhysicsWorld>();
  world_->effectorEnabled(*this);
}

void AreaEffector2D::onDisable() {
  // The pointer is null until the first onEnable.
  if (world_) world_->effectorDisabled(*this);
}

}  // namespace bb
