/*
 * Registers cameras with the Renderer while they are enabled and converts between world and screen
 * positions. The Renderer also picks the main camera and supplies the screen size. Conversions and
 * visible bounds build a new view() on each call, so they follow the current transform and size.
 */
#include "engine/render/camera.h"

#include "engine/core/engine.h"
#include "engine/render/renderer.h"

#include <atomic>

namespace bb {
namespace {
std::atomic<uint64_t> gCameraOrder{1};
}

// Numbers run 1, 2, 3 and so on; the atomic counter keeps them distinct even if cameras are built
// on several threads.
Camera::Camera() : order_(gCameraOrder++) {}

void Camera::declare(Fields& f) {
  f.field("orthographicSize", &Camera::orthographicSize).field("backgroundColor", &Camera::backgroundColor);
}

Camera* Camera::main(Engine& engine) {
  Renderer* r = engine.findSystem<Renderer>();
  return r ? r->mainCamera() : nullptr;
}

void Camera::onCreate() {
  glm::vec3 p = transform().localPosition();
  if (p.z == 0) transform().setLocalPosition(glm::vec3(p.x, p.y, kDefaultZ));
}

void Camera::onEnable() { engine().system<Renderer>().addCamera(*this); }

void Camera::onDisable() {
  if (Renderer* r = engine().findSystem<Renderer>()) r->removeCamera(*this);
}

glm::vec2 Camera::screenSize() const {
  if (Renderer* r = engine().findSystem<Renderer>()) return {r->width(), r->height()};
  return {1280, 720};
}

float Camera::aspect() const {
  glm::vec2 s = screenSize();
  return s.x / s.y;
}

float Camera::pixelsPerUnit() const { return screenSize().y / (2 * orthographicSize); }

View Camera::view() const {
  View v;
  v.center = transform().position2();
  v.rotation = transform().rotation();
  // View::pixelsPerUnit divides by the half height, so a zero or negative size becomes a tiny
  // positive one.
  v.halfHeight = orthographicSize > 0 ? orthographicSize : 1e-3f;
  glm::vec2 s = screenSize();
  v.width = static_cast<int>(s.x);
  v.height = static_cast<int>(s.y);
  return v;
}

// Screen points have their origin at the lower-left; the view's pixels at the top-left.
glm::vec2 Camera::screenToWorldPoint(glm::vec2 px) const {
  View v = view();
  // On a 720-pixel-high screen, y = 0 at the bottom becomes view pixel y = 720.
  return v.pixelToWorld({px.x, static_cast<float>(v.height) - px.y});
}

glm::vec2 Camera::worldToScreenPoint(glm::vec2 world) const {
  View v = view();
  glm::vec2 p = v.worldToPixel(world);
  return {p.x, static_cast<float>(v.height) - p.y};
}

glm::vec2 Camera::viewMin() const {
  View v = view();
  return v.center - v.worldHalfExtents();
}

glm::vec2 Camera::viewMax() const {
  View v = view();
  return v.center + v.worldHalfExtents();
}

}  // namespace bb
