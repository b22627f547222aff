#pragma once
// The player's hand: a press on (or near) a body grabs it with a hinge from a kinematic hand body
// that follows the finger after 0.25 s; releasing lets it fly with the velocity it has. A tap
// runs the tapped object's tap action instead. A cancelled touch lets go without a throw.
#include "engine/core/engine.h"
#include "engine/core/routine.h"
#include "game/body/interaction_interfaces.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace bb {
class Rigidbody2D;
class HingeJoint2D;
class LineRenderer;
class Collider;
}  // namespace bb

namespace bb::game {

class CameraDrag;
class IRewardItem;

class InteractorController : public ServiceOf<InteractorController> {
  BB_COMPONENT(InteractorController)
 public:
  Ref<LineRenderer> lineRenderer;
  uint32_t clickLayerMask = 0xFFFFFFFFu & ~(1u << 2) & ~(1u << 5);
  bool holding = false;
  float minSelectRadius = 0.25f;
  float maxSelectRadius = 1;
  Ref<CameraDrag> cameraController;
  Ref<Rigidbody2D> holdingObject;
  float offsetValue = 100;
  glm::vec3 holdOffset{0, 0, 0};
  bool keepHoldObject = false;
  Ref<Rigidbody2D> rb;
  Ref<HingeJoint2D> hinge;
  IRewardItem* currentRewardItem = nullptr;
  Ref<Component> currentRewardOwner;  // keeps currentRewardItem honest: cleared when it goes
  bool needOffset = false;
  glm::vec3 currentOffset{0, 0, 0};
  RoutineHandle changeOffsetAwait;
  bool moveObject = false;
  glm::vec2 lastHoldPoint{0, 0};
  float deltaBegin = 0;

  static void declare(Fields& f);

  void onTouchDown(glm::vec2 pos) { onHoldDown(pos); }
  void onHoldDown(glm::vec2 pos);
  void onTouchUp(glm::vec2 pos);
  // The system took the touch away: let go where the object is, without throwing it.
  void onTouchCanceled(glm::vec2 pos);
  void onSingleClicked(glm::vec2 pos);
  void keepHold(Rigidbody2D* target);
  void unhold(Rigidbody2D* target);
  void clearHold();
  void unlockItem(IRewardItem* item);

  void onStart() override;
  void update() override;

 private:
  void grab(Collider& hit, glm::vec2 handPoint, glm::vec2 p);
  bool keepHoldPress(Collider& hit, glm::vec2 p);
  void movePosition(glm::vec2 mousePosition);
  void disconnect();
  void showLine(bool on);
  Routine changeOffset(glm::vec3 newOffset);
};

}  // namespace bb::game
