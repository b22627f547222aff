/*
 * Steers the camera from touches and the mouse wheel, and keeps it within its range. Touch events
 * only record where a gesture began; the movement itself happens in update(), which removes the
 * old shake, runs steer() and adds the new shake. steer() applies the bounds, lets a pinch or a
 * pan and then the wheel act, and applies the bounds again. holdTime is shared by pan and pinch
 * and sets how fast a pan follows.
 */
#include "game/interaction/camera_drag.h"

#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "game/body/screen_shake.h"
#include "game/environment/natural_controller.h"
#include "game/environment/rope_controller.h"
#include "game/interaction/interactor_controller.h"
#include "game/interaction/touch_event_manager.h"
#include "game/properties/properties_panel_controller.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace bb::game {

void CameraDrag::declare(Fields& f) {
  f.field("panSpeed", &CameraDrag::panSpeed)
      .field("zoomSpeed", &CameraDrag::zoomSpeed)
      .field("minZoom", &CameraDrag::minZoom)
      .field("maxZoom", &CameraDrag::maxZoom)
      .field("controllerAvailable", &CameraDrag::controllerAvailable)
      .field("panSpeedCurve", &CameraDrag::panSpeedCurve)
      .field("minX", &CameraDrag::minX)
      .field("maxX", &CameraDrag::maxX)
      .field("minY", &CameraDrag::minY)
      .field("maxY", &CameraDrag::maxY)
      .field("clickLayer", &CameraDrag::clickLayer)
      .field("wheelZoomStep", &CameraDrag::wheelZoomStep)
      .field("playArea", &CameraDrag::playArea)
      .field("coveredBelow", &CameraDrag::coveredBelow);
}

// The equal-limits test avoids a division by zero. With limits 1 and 5, a size of 3 gives (3 - 1)
// / 4 = 0.5.
float CameraDrag::currentZoom() const {
  if (maxZoom == minZoom) return 0;
  Camera* cam = getComponent<Camera>();
  if (!cam) return 0;
  return std::clamp((cam->orthographicSize - minZoom) / (maxZoom - minZoom), 0.0f, 1.0f);
}

// Orthographic size is half the view's height, so the width needs width / (2 * aspect), and the
// height must fit in the uncovered part. For an area 40 by 20, aspect 2 and 0.325 covered, these
// are 10 and about 14.8; the larger one shows everything. The lower bounds keep both divisors
// above zero.
float CameraDrag::widestZoomFor(float aspect) const {
  const float visible = std::max(1.0f - coveredBelow, 0.05f);
  return std::max((playArea.y - playArea.x) / (2 * std::max(aspect, 0.01f)), (playArea.w - playArea.z) / (2 * visible));
}

// The order matters: the widest zoom limits the size, and the size then sets the position range.
// Without a play area nothing changes here, and the configured limits stand. For a floor at 0,
// size 5 and 0.325 covered, minY is 0 + 5 - 3.25 = 1.75, which puts the view's bottom 3.25 below
// the floor, just the height the bar hides.
void CameraDrag::keepInPlayArea() {
  Camera* cam = getComponent<Camera>();
  if (!hasPlayArea() || !cam) return;
  const float aspect = cam->aspect();
  maxZoom = std::max(minZoom, widestZoomFor(aspect));
  cam->orthographicSize = std::clamp(cam->orthographicSize, minZoom, maxZoom);
  const float s = cam->orthographicSize, halfWidth = s * aspect;
  minX = playArea.x + halfWidth;
  maxX = playArea.y - halfWidth;
  // A view wider than the area would turn the range inside out, so both limits become the area's
  // middle and the camera is centred.
  if (minX > maxX) minX = maxX = (playArea.x + playArea.y) / 2;
  // The lowest view has the floor at the item bar's top edge; when the view is taller than the
  // area, the floor keeps that place and the view reaches past the top.
  minY = playArea.z + s - 2 * s * coveredBelow;
  maxY = std::max(minY, playArea.w - s);
  const glm::vec3 p = transform().position();
  transform().setPosition(glm::vec3(std::clamp(p.x, minX, maxX), std::clamp(p.y, minY, maxY), Camera::kDefaultZ));
}

// Only colliders with a body count as objects, so a press on scenery without one can still pan.
bool CameraDrag::isClickedToObject(glm::vec2 pos) const {
  glm::vec2 p = screenToWorld(engine(), pos);
  for (Collider* c : engine().system<PhysicsWorld>().overlapPointAll(p, clickLayer))
    if (c->attachedRigidbody()) return true;
  return false;
}

bool CameraDrag::interactorHolding() const {
  InteractorController* interactorController = InteractorController::existing(engine());
  return interactorController && interactorController->holding;
}

// The handlers hold a Ref because the touch manager may call them after this component is gone.
void CameraDrag::onStart() {
  TouchEventManager* tm = TouchEventManager::instance(engine());
  if (!tm) return;
  tm->firstPointDown.add([self = Ref<CameraDrag>(this)](glm::vec2 p) {
    if (self) self->onTouchDown(p);
  });
  tm->firstPointUp.add([self = Ref<CameraDrag>(this)](glm::vec2 p) {
    if (self) self->onTouchUp(p);
  });
  tm->firstPointCancel.add([self = Ref<CameraDrag>(this)](glm::vec2 p) {
    if (self) self->onTouchUp(p);  // a cancelled pan simply ends
  });
  tm->secondPointDown.add([self = Ref<CameraDrag>(this)](glm::vec2 p) {
    if (self) self->secondTouchDown(p);
  });
  tm->secondPointUp.add([self = Ref<CameraDrag>(this)](glm::vec2 p) {
    if (self) self->secondTouchUp(p);
  });
}

// A press on a body or the UI leaves isTouching false, and handlePan() then ignores that finger
// even after it slides onto empty space. The touch manager must exist, as it does when its own
// event calls this.
void CameraDrag::onTouchDown(glm::vec2) {
  TouchEventManager* tm = TouchEventManager::instance(engine());
  if (isClickedToObject(tm->firstPointPosition) || TouchEventManager::isPointerOverUiElement()) return;
  touchStartPos = tm->firstPointInWorldPoint();
  isTouching = true;
}

// Clearing holdTime makes the next pan start again at the beginning of the speed curve.
void CameraDrag::onTouchUp(glm::vec2) {
  isTouching = false;
  holdTime = 0;
}

// Stores the finger gap, in screen pixels, against which handleZoom() measures the pinch.
void CameraDrag::secondTouchDown(glm::vec2) {
  TouchEventManager* tm = TouchEventManager::instance(engine());
  initialZoom = glm::length(tm->firstPointPosition - tm->secondPointPosition);
  lastPos = tm->secondPointPosition;
}

void CameraDrag::secondTouchUp(glm::vec2) { holdTime = 0; }

void CameraDrag::update() {
  // Last frame's shake comes off first, so that panning and the bounds see the steady view.
  if (shake_ != glm::vec2(0, 0)) transform().setPosition(transform().position() - glm::vec3(shake_, 0));
  steer();
  // The new shake is worked out from the steady position and stored exactly as added, so that the
  // next frame can take off the same amount. Otherwise the view would drift.
  shake_ = ScreenShake::of(engine()).offset(transform().position2());
  if (shake_ != glm::vec2(0, 0)) transform().setPosition(transform().position() + glm::vec3(shake_, 0));
}

void CameraDrag::steer() {
  keepInPlayArea();  // the screen may have changed shape
  // Edit mode and a chosen power stop the gestures, but the bounds have already been applied
  // above.
  if (editModeActive(engine()) || powerChosen(engine())) return;
  handleZoom();
  handleWheel();
  keepInPlayArea();  // a zoom moves the range: the view stays inside the area
}

void CameraDrag::handleZoom() {
  TouchEventManager* tm = TouchEventManager::instance(engine());
  if (!tm) return;
  // One finger or none means a pan at most; handlePan() makes its own checks.
  if (!(tm->firstPointIsTouchDown && tm->secondPointIsTouchDown)) {
    handlePan();
    return;
  }
  if (!isClickedToObject(tm->firstPointPosition) && !TouchEventManager::isPointerOverUiElement() &&
      !interactorHolding()) {
    Camera* cam = getComponent<Camera>();
    float d = glm::length(tm->firstPointPosition - tm->secondPointPosition);
    float diff = d - initialZoom;
    float dt = engine().time().deltaTime;
    if (std::abs(diff) > 20 && cam) {
      holdTime += dt;
      float s = cam->orthographicSize;
      // The gap is in pixels and the limits in world units, so with the default limits a step past
      // the threshold aims at one end of the range. If the gap grows by 30 at size 3, the target
      // is 1; with k = 0.02 the size becomes 3 - 2 * 0.02 = 2.96.
      float target = std::clamp(s - diff, minZoom, maxZoom);
      float k = std::clamp(dt * zoomSpeed, 0.0f, 1.0f);
      cam->orthographicSize = s + (target - s) * k;
      // The gap is measured from the last step that zoomed, not from the last frame: a slow
      // pinch (a mouse moves one finger a few pixels a frame) adds up until it passes the
      // threshold, while a finger's jitter under 20 pixels still leaves the zoom alone.
      initialZoom = d;
    }
    // Moves the pan's anchor along with the first finger, so that lifting the second one continues
    // as a pan without a jump.
    touchStartPos = tm->firstPointInWorldPoint();
  }
  lastPos = tm->secondPointPosition;
}

void CameraDrag::handlePan() {
  if (!controllerAvailable) return;
  TouchEventManager* tm = TouchEventManager::instance(engine());
  if (!tm->firstPointIsTouchDown) return;
  if (isClickedToObject(tm->firstPointPosition) || TouchEventManager::isPointerOverUiElement() || !isTouching ||
      interactorHolding() || tm->secondPointIsTouchDown || ropeBeingDrawn(engine()))
    return;
  float dt = engine().time().deltaTime;
  holdTime += dt;
  glm::vec3 c = transform().position();
  glm::vec3 w = tm->firstPointInWorldPoint();
  // The anchor is a fixed world point, and the camera heads for the place where it lies under the
  // finger again. With the camera at x 0, the anchor at 5 and the finger at 3, the target is 2; a
  // k of 0.2 moves the camera 0.4 this frame. The gap shrinks as the camera follows, which gives
  // the lag.
  glm::vec3 target = c + (touchStartPos - w);
  // The upper bound of 1 keeps a long frame from carrying the camera past its target.
  float k = std::clamp(dt * panSpeed * panSpeedCurve.evaluate(holdTime), 0.0f, 1.0f);
  glm::vec3 p = c + (target - c) * k;
  transform().setPosition(glm::vec3(std::clamp(p.x, minX, maxX), std::clamp(p.y, minY, maxY), -10.0f));
}

void CameraDrag::handleWheel() {
  // The desktop's wheel stands in for a pinch: one notch changes the size by wheelZoomStep.
  float wheel = engine().system<Input>().mouseScrollDelta().y;
  if (wheel == 0 || interactorHolding() || TouchEventManager::isPointerOverUiElement()) return;
  Camera* cam = getComponent<Camera>();
  if (!cam) return;
  // Scrolling by a positive amount zooms in: from size 3, one notch at the default step gives 2.5.
  cam->orthographicSize = std::clamp(cam->orthographicSize - wheel * wheelZoomStep, minZoom, maxZoom);
}

}  // namespace bb::game
