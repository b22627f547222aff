#include "game/interaction/interactor_controller.h"

#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/renderer.h"
#include "game/environment/rope_controller.h"
#include "game/interaction/camera_drag.h"
#include "game/interaction/item_bar_controller.h"
#include "game/interaction/touch_event_manager.h"
#include "game/monetization/reward_item.h"
#include "game/properties/properties_panel_controller.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace bb::game {

void InteractorController::declare(Fields& f) {
  f.field("lineRenderer", &InteractorController::lineRenderer)
      .field("clickLayerMask", &InteractorController::clickLayerMask)
      .field("minSelectRadius", &InteractorController::minSelectRadius)
      .field("maxSelectRadius", &InteractorController::maxSelectRadius)
      .field("offsetValue", &InteractorController::offsetValue);
}

void InteractorController::onStart() {
  rb = getComponent<Rigidbody2D>();
  hinge = getComponent<HingeJoint2D>();
  if (hinge) hinge->setEnabled(false);
  if (TouchEventManager* tm = TouchEventManager::Instance()) {
    Ref<InteractorController> self(this);
    tm->FirstPointDown.add([self](glm::vec2 p) {
      if (self) self->OnTouchDown(p);
    });
    tm->FirstPointUp.add([self](glm::vec2 p) {
      if (self) self->OnTouchUp(p);
    });
    tm->FirstPointSingleClick.add([self](glm::vec2 p) {
      if (self) self->OnSingClicked(p);
    });
  }
  cameraController = engine().findObjectOfType<CameraDrag>();
  offsetValue = offsetValue / 1920.0f * static_cast<float>(engine().system<Renderer>().width());
  showLine(false);
}

void InteractorController::showLine(bool on) {
  if (lineRenderer) lineRenderer->setEnabled(on);
}

void InteractorController::disconnect() {
  if (hinge) {
    hinge->setEnabled(false);
    hinge->connectedBody.reset();
  }
}

void InteractorController::OnHoldDown(glm::vec2 pos) {
  deltaBegin = 0;
  if (editModeActive()) return;
  if (RopeController::Exists() && RopeController::Instance()->isSelected) return;
  if (keepHoldObject && !holdingObject) keepHoldObject = false;
  if (ItemBarController::Exists() && ItemBarController::Instance()->EraseObject) return;
  TouchEventManager* tm = TouchEventManager::Instance();
  glm::vec2 p = screenToWorld(engine(), pos);
  if (tm && tm->lastClickOnUI) return;

  PhysicsWorld& world = engine().system<PhysicsWorld>();
  // Direct hit: the collider that contains the point.
  for (Collider* c : world.overlapPointAll(p, clickLayerMask)) {
    if (!c->attachedRigidbody()) continue;
    if (c->object().getComponentInParent<IRewardItem>(true)) return;  // locked: not grabbable
    if (keepHoldPress(*c, p)) return;
    Grab(*c, p, p);
    return;
  }
  // Near hit: the first collider within the pick radius.
  float z = cameraController ? std::clamp(cameraController->currentZoom(), 0.0f, 1.0f) : 0.0f;
  float r = minSelectRadius + (maxSelectRadius - minSelectRadius) * z;
  std::vector<Collider*> near = world.overlapCircleAll(p, r, clickLayerMask);
  if (near.empty() || !near.front()->attachedRigidbody()) return;
  Collider& c = *near.front();
  if (IRewardItem* lock = c.object().getComponentInParent<IRewardItem>(true)) {
    UnlockItem(lock);
    return;
  }
  if (keepHoldPress(c, p)) return;
  Grab(c, c.closestPoint(p), p);
}

bool InteractorController::keepHoldPress(Collider& hit, glm::vec2 p) {
  if (!keepHoldObject) return false;
  if (holdingObject && &hit.attachedRigidbody()->object() == &holdingObject->object()) {
    moveObject = true;  // the hand follows the finger again
    return true;
  }
  if (holdingObject)
    if (auto* g = holdingObject->object().getComponent<IGrabableObject>()) g->EndGrab(p);
  return false;
}

void InteractorController::Grab(Collider& hit, glm::vec2 handPoint, glm::vec2 p) {
  if (ItemBarController::Exists()) ItemBarController::Instance()->ClearSelected();
  holding = true;
  transform().setPosition(glm::vec3(handPoint, 0));
  // The body goes with it now, so the hinge is made with the hand already at the grab point.
  if (rb) rb->setPosition(handPoint);
  Rigidbody2D* body = hit.attachedRigidbody();
  if (hinge) {
    hinge->setEnabled(false);
    hinge->connectedBody = body;
    hinge->autoConfigureConnectedAnchor = true;
    hinge->setEnabled(true);
  }
  if (auto* g = hit.object().getComponent<IGrabableObject>()) g->BeginGrab(p);
  needOffset = hit.object().getComponent<IControllerWeapone>() != nullptr;
  holdingObject = body;
  moveObject = true;
}

void InteractorController::update() {
  if (holdingObject) {
    deltaBegin += engine().time().deltaTime;
    if (deltaBegin <= 0.25f) return;  // a tap must not drag
    if (holding) {
      TouchEventManager* tm = TouchEventManager::Instance();
      MovePositon(moveObject && tm ? tm->firstPointPosition : lastHoldPoint);
    }
    showLine(true);
  } else {
    showLine(false);
  }
}

void InteractorController::MovePositon(glm::vec2 mousePosition) {
  if (needOffset) {
    TouchEventManager* tm = TouchEventManager::Instance();
    float x1 = tm ? tm->firstPointInWorldPoint().x : 0;
    float x2 = 0;
    if (tm && tm->secondPointIsTouchDown) {
      x2 = tm->secondPointInWorldPoint().x;
    } else if (Camera* cam = Camera::main(engine())) {
      x2 = cam->transform().position().x;
    }
    glm::vec3 wanted = x1 < x2 ? glm::vec3(offsetValue, 0, 0) : glm::vec3(-offsetValue, 0, 0);
    glm::vec3 d = wanted - currentOffset;
    if (glm::dot(d, d) >= 1e-10f) {
      currentOffset = wanted;
      if (changeOffsetAwait) stopRoutine(changeOffsetAwait);
      changeOffsetAwait = startRoutine(changeOffset(wanted));
    }
  } else {
    holdOffset = {0, 0, 0};
  }
  glm::vec2 target = screenToWorld(engine(), mousePosition + glm::vec2(holdOffset));
  if (rb) rb->movePosition(target);
  if (lineRenderer) lineRenderer->setPositions({glm::vec2(transform().position()), target});
}

Routine InteractorController::changeOffset(glm::vec3 newOffset) {
  glm::vec3 start = holdOffset;
  float t = 0;
  for (;;) {
    if (t >= 1) {
      holdOffset = newOffset;
      co_return;
    }
    t += 2 * engine().time().deltaTime;
    holdOffset = start + (newOffset - start) * std::clamp(t, 0.0f, 1.0f);
    co_await WaitEndOfFrame{};
  }
}

void InteractorController::OnTouchUp(glm::vec2 pos) {
  lastHoldPoint = pos;
  needOffset = false;
  IGrabableObject* grabable = holdingObject ? holdingObject->object().getComponent<IGrabableObject>() : nullptr;
  if (holdingObject && !grabable) {
    holding = false;
    disconnect();
    holdingObject.reset();
    keepHoldObject = false;
  }
  if (keepHoldObject) {
    moveObject = false;
    return;
  }
  if (holdingObject && grabable) grabable->EndGrab(screenToWorld(engine(), pos));
  holding = false;
  disconnect();
  holdingObject.reset();
}

void InteractorController::OnSingClicked(glm::vec2 pos) {
  OnTouchUp(pos);
  TouchEventManager* tm = TouchEventManager::Instance();
  if (tm && tm->lastClickOnUI) return;
  if (ItemBarController::Exists() && !ItemBarController::Instance()->slectedItem.itemPrefap.empty()) return;
  if (editModeActive()) return;
  glm::vec2 p = screenToWorld(engine(), pos);
  for (Collider* c : engine().system<PhysicsWorld>().overlapCircleAll(p, 0.25f, kDefaultRaycastLayers)) {
    ISingleClickAction* action = c->object().getComponent<ISingleClickAction>();
    if (!action) action = c->object().getComponentInParent<ISingleClickAction>(true);
    if (action) {
      action->OnClick(pos);
      return;  // one tap action per tap
    }
  }
}

void InteractorController::KeepHold(Rigidbody2D* target) {
  holdingObject = target;
  keepHoldObject = true;
}

void InteractorController::UnHold(Rigidbody2D* target) {
  holdingObject = target;
  if (!target) return;
  keepHoldObject = false;
  holding = false;
  disconnect();
  if (auto* g = target->object().getComponent<IGrabableObject>()) g->EndGrab(screenToWorld(engine(), lastHoldPoint));
  holdingObject.reset();
}

void InteractorController::ClearHold() {
  if (holdingObject) UnHold(holdingObject.get());
}

void InteractorController::UnlockItem(IRewardItem* item) {
  currentRewardItem = item;
  currentRewardOwner = dynamic_cast<Component*>(item);
  if (!RewardPanel::Instance) return;
  Ref<InteractorController> self(this);
  RewardPanel::Instance->RequestUnlockItem([self](bool earned) {
    if (!self || !earned || !self->currentRewardOwner) return;
    self->currentRewardItem->Unlock();
  });
}

}  // namespace bb::game
