#pragma once
// Small components the hand works with: a body that only turns while held, the rope tool's pin,
// and parts of one object that must not collide with one another.
#include "engine/core/engine.h"
#include "game/interaction/interaction_interfaces.h"

namespace bb {
class Rigidbody2D;
}  // namespace bb

namespace bb::game {

// Free to move and turn while held; rotation frozen otherwise.
class GrabableFixPhysic : public Component, public IGrabableObject {
  BB_COMPONENT(GrabableFixPhysic)
 public:
  Ref<Rigidbody2D> rb;
  void onStart() override;
  void BeginGrab(glm::vec2 pos) override;
  void EndGrab(glm::vec2 pos) override;
};

// The anchor pin at a rope end dropped on empty space: it moves (without turning) while held and
// stays exactly where it is dropped. Destroying it destroys its rope.
class DragablePin : public Component, public IGrabableObject {
  BB_COMPONENT(DragablePin)
 public:
  Ref<SceneObject> Rope;
  Ref<Rigidbody2D> rb;
  static void declare(Fields& f) { f.field("Rope", &DragablePin::Rope); }
  void onStart() override;
  void onDestroy() override;
  void BeginGrab(glm::vec2 pos) override;
  void EndGrab(glm::vec2 pos) override;
};

// Every pair of colliders on this object and its descendants ignores each other from the first frame.
class IgroneChildCollision : public Component {
  BB_COMPONENT(IgroneChildCollision)
 public:
  void onStart() override;
};

}  // namespace bb::game
