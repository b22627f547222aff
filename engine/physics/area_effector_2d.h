#pragma once
// Pushes the dynamic bodies that overlap the trigger colliders of its own object, before every
// step: a force of forceMagnitude newtons along forceAngle (a jet's exhaust, a fan, a current).
// Each body is pushed once per step whatever number of its colliders overlap.
#include "engine/core/component.h"
#include "engine/physics/physics_types.h"

#include <glm/vec2.hpp>

namespace bb {

class PhysicsWorld;

class AreaEffector2D : public Component {
  BB_COMPONENT(AreaEffector2D)

 public:
  float forceAngle = 0;      // degrees; in the object's frame unless useGlobalAngle
  float forceMagnitude = 0;  // N
  bool useGlobalAngle = false;
  float drag = 0;                      // extra linear damping (1/s) of bodies inside
  float angularDrag = 0;               // extra angular damping (1/s) of bodies inside
  uint32_t colliderMask = kAllLayers;  // layers of colliders it acts on

  static void declare(Fields& f);

  // World direction of the push (mirrored with the object's x scale in local mode).
  glm::vec2 forceDirection() const;

  void onEnable() override;
  void onDisable() override;

 private:
  PhysicsWorld* world_ = nullptr;
};

}  // namespace bb
