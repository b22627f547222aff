#pragma once
// Small components the hand works with: a body that only turns while held, the rope tool's pin,
// and parts of one object that must not collide with one another.
#include "engine/core/engine.h"
#include "game/body/interaction_interfaces.h"

namespace bb {
class Rigidbody2D;
}  // namespace bb

namespace bb::game {

// Free to move and turn while held; rotation frozen otherwise.
class GrabbableFixPhysics : public Component, public IGrabbableObject {
  BB_COMPONENT(GrabbableFixPhysics)
 public:
  Ref<Rigidbody2D> rb;
  void onStart() override;
  void beginGrab(glm::vec2 pos) override;
  void endGrab(glm::vec2 pos) override;
};

// The anchor pin at a rope end dropped on empty space: it moves (without turning) while held and
// stays exactly where it is dropped. Destroying it destroys its rope.
class DraggablePin : public Component, public IGrabbableObject {
  BB_COMPONENT(DraggablePin)
 public:
  Ref<SceneObject> rope;
  Ref<Rigidbody2D> rb;
  static void declare(Fields& f) { f.field("Rope", &DraggablePin::rope); }
  void onStart() override;
  void onDestroy() override;
  void beginGrab(glm::vec2 pos) override;
  void endGrab(glm::vec2 pos) override;
};

// Every pair of colliders on this object and its descendants ignores each other from the first frame.
class IgnoreChildCollision : public Component {
  BB_COMPONENT(IgnoreChildCollision)
 public:
  void onStart() override;
};

}  // namespace bb::game
