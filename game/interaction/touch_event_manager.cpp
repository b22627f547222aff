/*
 * Turns raw touches into press, lift, click and cancel events and finds the body at or near a
 * touch. Each update advances the click timer, then handles touch 0, then touch 1. The manager
 * also listens to its own events: a first press starts the click timer, and the lift raises the
 * single click if it came in time. Positions are kept in screen space and converted through the
 * main camera when asked for.
 */
#include "game/interaction/touch_event_manager.h"

#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_system.h"
#include "game/interaction/camera_drag.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace bb::game {

glm::vec2 screenToWorld(Engine& engine, glm::vec2 screen) {
  Camera* cam = Camera::main(engine);
  return cam ? cam->screenToWorldPoint(screen) : glm::vec2(0, 0);
}

void TouchEventManager::declare(Fields& f) {
  f.field("minSelectRadius", &TouchEventManager::minSelectRadius)
      .field("maxSelectRadius", &TouchEventManager::maxSelectRadius)
      .field("cameraController", &TouchEventManager::cameraController)
      .field("singleClickThreshold", &TouchEventManager::singleClickThreshold);
}

void TouchEventManager::onInitialize() {
  firstPointDown.add([this](glm::vec2 p) { onFirstPointDown(p); });
  firstPointUp.add([this](glm::vec2 p) { onFirstPointUp(p); });
  secondPointDown.add([](glm::vec2) {});
  secondPointUp.add([](glm::vec2) {});
  firstPointSingleClick.add([](glm::vec2) {});
  singleCancel.add([] {});
  firstPointCancel.add([this](glm::vec2) { singleClickProcessing = false; });
}

void TouchEventManager::onFirstPointDown(glm::vec2) {
  singleClickDelta = 0;
  singleClickProcessing = true;
}

void TouchEventManager::onFirstPointUp(glm::vec2 pos) {
  if (singleClickProcessing && singleClickThreshold > singleClickDelta) firstPointSingleClick.raise(pos);
  singleClickProcessing = false;
}

void TouchEventManager::update() {
  // 1. Click timer: the release frame's time counts, because this runs before the release is seen.
  if (singleClickProcessing) {
    singleClickDelta += engine().time().deltaTime;
    // With frames of 0.04 s, a lift three frames after the press finds 0.12 and is a click; at the
    // fourth frame 0.16 passes the 0.15 threshold and the click is cancelled with the finger still
    // down.
    if (singleClickDelta > singleClickThreshold) {
      singleClickProcessing = false;
      singleClickDelta = 0;
      singleCancel.raise();
    }
  }
  Input& input = engine().system<Input>();
  int count = input.touchCount();
  // 2. First touch.
  if (count == 0) {
    // This is a screen position: with no touch, firstPointInWorldPoint() converts the screen
    // origin, not a finger.
    firstPointPosition = {0, 0};
    firstPointIsTouchDown = false;
  } else {
    const Touch& t = input.touch(0);
    firstPointPosition = t.position;
    if (t.phase == TouchPhase::Began) {
      // Stored before the raise so that handlers of this press can read it; the touch-down flag
      // below changes only after they have run.
      lastClickOnUi = isPointerOverUiElement();
      firstPointDown.raise(t.position);
      firstPointIsTouchDown = true;
    } else if (t.phase == TouchPhase::Ended) {
      if (secondHolding && count < 2) {
        secondPointUp.raise(t.position);
        secondPointIsTouchDown = false;
      }
      firstPointUp.raise(t.position);
      firstPointIsTouchDown = false;
    } else if (t.phase == TouchPhase::Canceled) {
      firstPointCancel.raise(t.position);
      firstPointIsTouchDown = false;
    }
  }
  // 3. Second touch.
  if (count >= 2) {
    const Touch& t = input.touch(1);
    secondPointPosition = t.position;
    if (t.phase == TouchPhase::Began) {
      secondPointDown.raise(t.position);
      secondPointIsTouchDown = true;
      secondHolding = true;
    } else if (t.phase == TouchPhase::Ended) {
      secondPointUp.raise(t.position);
      secondPointIsTouchDown = false;
    }
  } else {
    secondPointPosition = {0, 0};
    secondPointIsTouchDown = false;
  }
}

glm::vec3 TouchEventManager::firstPointInWorldPoint() const { return glm::vec3(getWorldPos(firstPointPosition), 0); }
glm::vec3 TouchEventManager::secondPointInWorldPoint() const { return glm::vec3(getWorldPos(secondPointPosition), 0); }

glm::vec2 TouchEventManager::getWorldPos(glm::vec2 pos) const { return screenToWorld(engine(), pos); }

// Tries an exact hit first and takes the first collider found there that has a body. Failing that,
// it picks the body whose collider is nearest within a radius that grows with zoom, and outPos is
// then on that collider, not under the finger. rig stays null when neither finds a body.
void TouchEventManager::getColliderOnPoint(glm::vec2 pos, Rigidbody2D*& rig, glm::vec2& outPos,
                                           uint32_t targetLayerMask) const {
  rig = nullptr;
  outPos = {0, 0};
  glm::vec2 p = getWorldPos(pos);
  PhysicsWorld& world = engine().system<PhysicsWorld>();
  // The side-view camera looks straight at the scene plane, so the point test is the collider
  // that contains p.
  for (Collider* c : world.overlapPointAll(p, targetLayerMask))
    if (Rigidbody2D* body = c->attachedRigidbody()) {
      rig = body;
      outPos = p;
      return;
    }
  float z = cameraController ? std::clamp(cameraController->currentZoom(), 0.0f, 1.0f) : 0.0f;
  // Half zoom with the default radii gives 0.25 + 0.75 * 0.5 = 0.625.
  float r = minSelectRadius + (maxSelectRadius - minSelectRadius) * z;
  float best = 0;
  for (Collider* c : world.overlapCircleAll(p, r, targetLayerMask)) {
    Rigidbody2D* body = c->attachedRigidbody();
    if (!body) continue;
    glm::vec2 cp = c->closestPoint(p);
    float d = glm::length(cp - p);
    // The null test admits the first candidate, as no distance is below the initial best of 0.
    if (!rig || d < best) {
      rig = body;
      outPos = cp;
      best = d;
    }
  }
}

bool TouchEventManager::isPointerOverUiElement() {
  // Being static, it goes through the current engine; without an engine or a UI system nothing
  // counts as UI.
  Engine* e = Engine::current();
  if (!e) return false;
  UiSystem* ui = e->findSystem<UiSystem>();
  if (!ui) return false;
  return ui->isPointerOverUI(e->system<Input>().pointerPosition());
}

}  // namespace bb::game
