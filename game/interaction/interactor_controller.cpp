/*
 * Turns touch events into grabbing, dragging, releasing and tapping of physics bodies. A press
 * reaches onHoldDown, which picks a collider and has grab join its body to the hand through the
 * hinge; update then moves the hand, and onTouchUp takes the joint apart. A release does not let
 * go while keepHoldObject is set and the held body implements IGrabbableObject: that hold lasts
 * until something such as unhold or a cancelled touch ends it. Finger positions are kept in screen
 * space and converted where physics needs them.
 */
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
  if (TouchEventManager* tm = TouchEventManager::instance(engine())) {
    // The handlers capture a Ref instead of this, so an event raised after the hand is destroyed
    // does nothing.
    Ref<InteractorController> self(this);
    tm->firstPointDown.add([self](glm::vec2 p) {
      if (self) self->onTouchDown(p);
    });
    tm->firstPointUp.add([self](glm::vec2 p) {
      if (self) self->onTouchUp(p);
    });
    tm->firstPointSingleClick.add([self](glm::vec2 p) {
      if (self) self->onSingleClicked(p);
    });
    tm->firstPointCancel.add([self](glm::vec2 p) {
      if (self) self->onTouchCanceled(p);
    });
  }
  cameraController = engine().findObjectOfType<CameraDrag>();
  // Scales the offset from a 1920-wide reference to the real screen: 100 becomes 50 at a width of
  // 960.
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

void InteractorController::onHoldDown(glm::vec2 pos) {
  // Reset ahead of the early returns, so update counts the drag delay from this press even when
  // keepHoldPress continues an older hold.
  deltaBegin = 0;
  if (editModeActive(engine())) return;
  if (RopeController* ropeController = RopeController::existing(engine());
      ropeController && ropeController->isSelected())
    return;
  // A kept body that has been destroyed leaves holdingObject empty; the stale flag must go too, or
  // the next release would be treated as a kept hold.
  if (keepHoldObject && !holdingObject) keepHoldObject = false;
  if (ItemBarController* itemBarController = ItemBarController::existing(engine());
      itemBarController && itemBarController->eraseObject)
    return;
  TouchEventManager* tm = TouchEventManager::instance(engine());
  glm::vec2 p = screenToWorld(engine(), pos);
  if (tm && tm->lastClickOnUi) return;

  PhysicsWorld& world = engine().system<PhysicsWorld>();
  // Direct hit: the collider that contains the point.
  for (Collider* c : world.overlapPointAll(p, clickLayerMask)) {
    // A collider without a body has nothing for the hinge to join, so the next overlap is tried.
    if (!c->attachedRigidbody()) continue;
    if (c->object().getComponentInParent<IRewardItem>(true)) return;  // locked: not grabbable
    if (keepHoldPress(*c, p)) return;
    grab(*c, p, p);
    return;
  }
  // Near hit: the first collider within the pick radius.
  float z = cameraController ? std::clamp(cameraController->currentZoom(), 0.0f, 1.0f) : 0.0f;
  // The radius grows with the zoom, clamped to 0..1: with the defaults 0.25 and 1, a zoom of 0.5
  // gives 0.625. Without a camera controller it is the minimum.
  float r = minSelectRadius + (maxSelectRadius - minSelectRadius) * z;
  std::vector<Collider*> near = world.overlapCircleAll(p, r, clickLayerMask);
  if (near.empty() || !near.front()->attachedRigidbody()) return;
  Collider& c = *near.front();
  if (IRewardItem* lock = c.object().getComponentInParent<IRewardItem>(true)) {
    unlockItem(lock);
    return;
  }
  if (keepHoldPress(c, p)) return;
  // The hand goes to the nearest point of the collider, so the hinge sits on the body and not
  // beside it; beginGrab still receives the pressed point.
  grab(c, c.closestPoint(p), p);
}

// Returns true when the press landed on the kept body, so no new grab is made. A press on another
// body ends the old grab and returns false, and the caller goes on to grab the new one with the
// same hinge.
bool InteractorController::keepHoldPress(Collider& hit, glm::vec2 p) {
  if (!keepHoldObject) return false;
  if (holdingObject && &hit.attachedRigidbody()->object() == &holdingObject->object()) {
    moveObject = true;  // the hand follows the finger again
    return true;
  }
  if (holdingObject)
    if (auto* g = holdingObject->object().getComponent<IGrabbableObject>()) g->endGrab(p);
  return false;
}

void InteractorController::grab(Collider& hit, glm::vec2 handPoint, glm::vec2 p) {
  if (ItemBarController* itemBarController = ItemBarController::existing(engine())) itemBarController->clearSelected();
  holding = true;
  transform().setPosition(glm::vec3(handPoint, 0));
  // The body goes with it now, so the hinge is made with the hand already at the grab point.
  if (rb) rb->setPosition(handPoint);
  Rigidbody2D* body = hit.attachedRigidbody();
  if (hinge) {
    // The hinge is off while its body and anchor setting change, so it never acts on a half-made
    // connection.
    hinge->setEnabled(false);
    hinge->connectedBody = body;
    hinge->autoConfigureConnectedAnchor = true;
    hinge->setEnabled(true);
  }
  if (auto* g = hit.object().getComponent<IGrabbableObject>()) g->beginGrab(p);
  needOffset = hit.object().getComponent<IControllerWeapon>() != nullptr;
  holdingObject = body;
  moveObject = true;
}

void InteractorController::update() {
  if (holdingObject) {
    deltaBegin += engine().time().deltaTime;
    // The return comes before showLine, so a short tap does not flash the line either.
    if (deltaBegin <= 0.25f) return;  // a tap must not drag
    if (holding) {
      TouchEventManager* tm = TouchEventManager::instance(engine());
      // Once a release has kept the hold, moveObject is false and the hand aims at lastHoldPoint.
      // That is a screen point converted again on each call, so the hand keeps its place on the
      // screen when the camera moves.
      movePosition(moveObject && tm ? tm->firstPointPosition : lastHoldPoint);
    }
    showLine(true);
  } else {
    showLine(false);
  }
}

// Aims the hand at a screen point, shifted sideways for weapons. The shift is added in pixels
// before the conversion to world space, so it looks equally wide at any zoom.
void InteractorController::movePosition(glm::vec2 mousePosition) {
  if (needOffset) {
    TouchEventManager* tm = TouchEventManager::instance(engine());
    float x1 = tm ? tm->firstPointInWorldPoint().x : 0;
    float x2 = 0;
    if (tm && tm->secondPointIsTouchDown) {
      x2 = tm->secondPointInWorldPoint().x;
    } else if (Camera* cam = Camera::main(engine())) {
      x2 = cam->transform().position().x;
    }
    // The shift points towards the second finger, or the camera's centre if there is none: a
    // finger at x = -2 with the camera at 0 gives +offsetValue, to the right.
    glm::vec3 wanted = x1 < x2 ? glm::vec3(offsetValue, 0, 0) : glm::vec3(-offsetValue, 0, 0);
    glm::vec3 d = wanted - currentOffset;
    // A glide starts only when the wanted side changes; otherwise every call would restart it. The
    // running one is stopped first because both would write holdOffset.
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

// Glides holdOffset to its new value in about half a second. It starts from the present offset, so
// a change of side halfway does not jump. With frames of 0.25 s, a move from 0 to 100 passes 50,
// then 100, and the next resume sets the exact end value and finishes.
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

// Ends the hold or leaves it standing. A body without IGrabbableObject cannot be kept, whatever
// the flag says. Calling this again after a full release sends no second endGrab, because
// holdingObject is already empty.
void InteractorController::onTouchUp(glm::vec2 pos) {
  lastHoldPoint = pos;
  needOffset = false;
  IGrabbableObject* grabbable = holdingObject ? holdingObject->object().getComponent<IGrabbableObject>() : nullptr;
  if (holdingObject && !grabbable) {
    holding = false;
    disconnect();
    holdingObject.reset();
    keepHoldObject = false;
  }
  if (keepHoldObject) {
    // The hinge stays joined and holdingObject stays set; only the following of the finger stops.
    moveObject = false;
    return;
  }
  if (holdingObject && grabbable) grabbable->endGrab(screenToWorld(engine(), pos));
  holding = false;
  disconnect();
  holdingObject.reset();
}

void InteractorController::onTouchCanceled(glm::vec2 pos) {
  // Copied first because onTouchUp empties holdingObject.
  Ref<Rigidbody2D> held = holdingObject;
  keepHoldObject = false;  // nothing is aiming any more
  onTouchUp(pos);
  if (!held) return;
  // A lift without velocity: the held body and the item it belongs to (a character's other
  // limbs hang on it) stop where they are, instead of flying off with the drag's speed.
  SceneObject& object = held->object();
  SceneObject* item = object.parent() ? object.parent() : &object;
  std::vector<Rigidbody2D*> bodies;
  // A top-level item has all its bodies stopped; when the item is itself nested under another
  // object, only the held body is.
  if (!item->parent())
    bodies = item->getComponentsInChildren<Rigidbody2D>();
  else
    bodies.push_back(held.get());
  for (Rigidbody2D* b : bodies) {
    b->setVelocity({0, 0});
    b->setAngularVelocity(0);
  }
}

void InteractorController::onSingleClicked(glm::vec2 pos) {
  // The press of this tap may have grabbed a body, so it is let go before any action runs. With an
  // item chosen, the tap is left to the item bar, which listens to the same event.
  onTouchUp(pos);
  TouchEventManager* tm = TouchEventManager::instance(engine());
  if (tm && tm->lastClickOnUi) return;
  if (ItemBarController* itemBarController = ItemBarController::existing(engine());
      itemBarController && !itemBarController->selectedItem.itemPrefab.empty())
    return;
  if (editModeActive(engine())) return;
  glm::vec2 p = screenToWorld(engine(), pos);
  for (Collider* c : engine().system<PhysicsWorld>().overlapCircleAll(p, 0.25f, kDefaultRaycastLayers)) {
    ISingleClickAction* action = c->object().getComponent<ISingleClickAction>();
    if (!action) action = c->object().getComponentInParent<ISingleClickAction>(true);
    if (action) {
      action->onClick(pos);
      return;  // one tap action per tap
    }
  }
}

// Makes the hold outlast the finger: the next onTouchUp sees the flag and returns before
// disconnecting. No joint is made here, so the body should already have been grabbed.
void InteractorController::keepHold(Rigidbody2D* target) {
  holdingObject = target;
  keepHoldObject = true;
}

void InteractorController::unhold(Rigidbody2D* target) {
  holdingObject = target;
  if (!target) return;
  // The flags and the hinge are cleared before endGrab, so the component called there finds the
  // hand already free.
  keepHoldObject = false;
  holding = false;
  disconnect();
  if (auto* g = target->object().getComponent<IGrabbableObject>()) g->endGrab(screenToWorld(engine(), lastHoldPoint));
  holdingObject.reset();
}

void InteractorController::clearHold() {
  if (holdingObject) unhold(holdingObject.get());
}

void InteractorController::unlockItem(IRewardItem* item) {
  currentRewardItem = item;
  // The raw interface pointer cannot tell when its object is destroyed, so the same object is also
  // held as a Component Ref. The callback tests that Ref before it uses the pointer, as the answer
  // may come after the item or the hand has gone.
  currentRewardOwner = dynamic_cast<Component*>(item);
  if (!RewardPanel::existing(engine())) return;
  Ref<InteractorController> self(this);
  RewardPanel::existing(engine())->requestUnlockItem([self](bool earned) {
    if (!self || !earned || !self->currentRewardOwner) return;
    self->currentRewardItem->unlock();
  });
}

}  // namespace bb::game
