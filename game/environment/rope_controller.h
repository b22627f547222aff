#pragma once
// The rope tool. A rope kind is chosen on the rope panel; a press on a body, a drag (a preview
// line follows the finger) and a release on a second body join the two at the points touched. A
// release on empty space drops a pin there and ties the body to it; a release on the first body
// (or on a body the tool cannot tie to) shows "Invalid location!" and makes nothing. After each
// attempt the kind is cleared, so every rope needs its kind chosen again. A quick tap clears it
// too and makes no rope. Choosing a kind clears the chosen item and the chosen power.
//
// The touch manager, the camera, the toasts and the item bar live in layers above this one: the
// scene supplies them through a RopeToolHost, which also feeds the tool its touches.
#include "engine/core/engine.h"
#include "game/environment/rope.h"

#include <glm/vec2.hpp>

#include <string>

namespace bb {
class Collider;
class LineRenderer;
class Rigidbody2D;
}  // namespace bb

namespace bb::game {

// What the rope tool needs from the interface above it.
class RopeToolHost : public ServiceOf<RopeToolHost> {
 public:
  // 0 fully zoomed in, 1 fully out.
  virtual float currentZoom() const = 0;
  virtual bool pointerOverUi() const = 0;
  virtual glm::vec2 fingerWorld() const = 0;
  virtual void showToast(const std::string& message) = 0;
  virtual void clearItemSelection() = 0;
  // A pin was dropped for this rope: the pin and its rope go together.
  virtual void pinMade(SceneObject& pin, SceneObject& rope) = 0;
};

// The body picked under a screen point and the world point on it.
struct RopePick {
  Rigidbody2D* body = nullptr;
  Collider* collider = nullptr;
  glm::vec2 point{0, 0};
};

class RopeController : public ServiceOf<RopeController> {
  BB_COMPONENT(RopeController)
 public:
  static constexpr const char* kInvalidLocation = "Invalid location!";

  Ref<LineRenderer> previewR;
  RopeType currentSelectedRope = RopeType::None;
  Ref<SceneObject> ropePanel;
  bool isShowing = false;
  TemplateRef wiredRopePrefab;
  TemplateRef elasticPrefab;
  TemplateRef steelPrefab;
  TemplateRef springPrefab;
  TemplateRef pinPrefab;
  // Everything but ignore-raycast (2) and the UI (5).
  uint32_t clickLayerMask = 0xFFFFFFFFu & ~(1u << 2) & ~(1u << 5);
  Ref<SceneObject> newRope;
  Ref<Rigidbody2D> startRb;
  Ref<Rigidbody2D> endRb;
  glm::vec2 startPos{0, 0};
  glm::vec2 endPos{0, 0};
  float minSelectRadius = 0.25f;  // pick radius fully zoomed in, world units
  float maxSelectRadius = 1;      // fully zoomed out

  static void declare(Fields& f);

  // A rope kind is chosen: the interactor grabs nothing meanwhile.
  bool isSelected() const { return currentSelectedRope != RopeType::None; }

  void panelChange();
  void showPanel();
  void hidePanel();
  // A rope button's press: the kind becomes the chosen one, or is cleared when it already was.
  void selectRope(RopeType rope);
  void clearRope();

  // The touches, in screen pixels.
  void onTouchDownOne(glm::vec2 pos);
  void onTouchUpOne(glm::vec2 pos);
  void onSingleClick(glm::vec2 pos);

  // The body under (or, within the pick radius, nearest to) a screen point.
  RopePick pickBody(glm::vec2 screenPos) const;
  const TemplateRef& ropeTemplate(RopeType rope) const;

  void update() override;

 private:
  RopeToolHost* host() const;
  glm::vec2 toWorld(glm::vec2 screenPos) const;
  // The rope object for the chosen kind at the start point, or null (with an error logged).
  SceneObject* makeRope();

  Ref<Collider> startCollider_;
};

// A rope is being drawn from a body: the finger drags its end, not the view.
inline bool ropeBeingDrawn(Engine& engine) {
  RopeController* ropes = RopeController::existing(engine);
  return ropes && ropes->isSelected() && ropes->startRb;
}

// The "ropes" section of the run report: every rope with its kind, its two ends and its length.
void addRopeReportSection(Engine& engine);

}  // namespace bb::game
