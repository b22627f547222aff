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

void TouchEventManager::OnInitialize() {
  Singleton::OnInitialize();
  FirstPointDown.add([this](glm::vec2 p) { OnFirstPointDown(p); });
  FirstPointUp.add([this](glm::vec2 p) { OnFirstPointUp(p); });
  SecondPointDown.add([](glm::vec2) {});
  SecondPointUp.add([](glm::vec2) {});
  FirstPointSingleClick.add([](glm::vec2) {});
  SingleCancel.add([] {});
}

void TouchEventManager::OnFirstPointDown(glm::vec2) {
  singleClickDelta = 0;
  singleClickProcessing = true;
}

void TouchEventManager::OnFirstPointUp(glm::vec2 pos) {
  if (singleClickProcessing && singleClickThreshold > singleClickDelta) FirstPointSingleClick.raise(pos);
  singleClickProcessing = false;
}

void TouchEventManager::update() {
  // 1. Click timer: the release frame's time counts, because this runs before the release is seen.
  if (singleClickProcessing) {
    singleClickDelta += engine().time().deltaTime;
    if (singleClickDelta > singleClickThreshold) {
      singleClickProcessing = false;
      singleClickDelta = 0;
      SingleCancel.raise();
    }
  }
  Input& input = engine().system<Input>();
  int count = input.touchCount();
  // 2. First touch.
  if (count == 0) {
    firstPointPosition = {0, 0};
    firstPointIsTouchDown = false;
  } else {
    const Touch& t = input.touch(0);
    firstPointPosition = t.position;
    if (t.phase == TouchPhase::Began) {
      lastClickOnUI = IsPointerOverUIElement();
      FirstPointDown.raise(t.position);
      firstPointIsTouchDown = true;
    } else if (t.phase == TouchPhase::Ended) {
      if (secondHolding && count < 2) {
        SecondPointUp.raise(t.position);
        secondPointIsTouchDown = false;
      }
      FirstPointUp.raise(t.position);
      firstPointIsTouchDown = false;
    }
  }
  // 3. Second touch.
  if (count >= 2) {
    const Touch& t = input.touch(1);
    secondPointPosition = t.position;
    if (t.phase == TouchPhase::Began) {
      SecondPointDown.raise(t.position);
      secondPointIsTouchDown = true;
      secondHolding = true;
    } else if (t.phase == TouchPhase::Ended) {
      SecondPointUp.raise(t.position);
      secondPointIsTouchDown = false;
    }
  } else {
    secondPointPosition = {0, 0};
    secondPointIsTouchDown = false;
  }
}

glm::vec3 TouchEventManager::firstPointInWorldPoint() const { return glm::vec3(GetWorldPos(firstPointPosition), 0); }
glm::vec3 TouchEventManager::secondPointInWorldPoint() const { return glm::vec3(GetWorldPos(secondPointPosition), 0); }

glm::vec2 TouchEventManager::GetWorldPos(glm::vec2 pos) const { return screenToWorld(engine(), pos); }

void TouchEventManager::GetColliderOnPoint(glm::vec2 pos, Rigidbody2D*& rig, glm::vec2& outPos,
                                           uint32_t targetLayerMask) const {
  rig = nullptr;
  outPos = {0, 0};
  glm::vec2 p = GetWorldPos(pos);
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
  float r = minSelectRadius + (maxSelectRadius - minSelectRadius) * z;
  float best = 0;
  for (Collider* c : world.overlapCircleAll(p, r, targetLayerMask)) {
    Rigidbody2D* body = c->attachedRigidbody();
    if (!body) continue;
    glm::vec2 cp = c->closestPoint(p);
    float d = glm::length(cp - p);
    if (!rig || d < best) {
      rig = body;
      outPos = cp;
      best = d;
    }
  }
}

bool TouchEventManager::IsPointerOverUIElement() {
  Engine* e = Engine::current();
  if (!e) return false;
  UiSystem* ui = e->findSystem<UiSystem>();
  if (!ui) return false;
  return ui->isPointerOverUI(e->system<Input>().pointerPosition());
}

}  // namespace bb::game
