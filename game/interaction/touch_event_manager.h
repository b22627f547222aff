#pragma once
// Where pointer input enters the sandbox. Once per frame it reads touches 0 and 1 and raises
// first point down/up, second point down/up, single click and single-click cancel; a press
// released before 0.15 s of accumulated frame time is a single click, raised from inside the
// manager's own up handler so that it runs before every other up handler of that release.
// A touch the platform cancels (the system took the screen away) is neither a lift nor a click:
// it raises first point cancel, so that whoever holds something can let it go quietly.
#include "engine/core/engine.h"
#include "engine/core/event.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace bb {
class Rigidbody2D;
}

namespace bb::game {

class CameraDrag;

class TouchEventManager : public ServiceOf<TouchEventManager> {
  BB_COMPONENT(TouchEventManager)
 public:
  // Reads touches before any other component's update.
  static constexpr int kPriority = -1000;

  Event<glm::vec2> firstPointDown;
  Event<glm::vec2> firstPointUp;
  Event<glm::vec2> secondPointDown;
  Event<glm::vec2> secondPointUp;
  Event<glm::vec2> firstPointSingleClick;
  Event<> singleCancel;
  Event<glm::vec2> firstPointCancel;

  bool firstPointIsTouchDown = false;
  bool secondPointIsTouchDown = false;
  bool lastClickOnUi = false;
  float minSelectRadius = 0.25f;
  float maxSelectRadius = 1.0f;
  Ref<CameraDrag> cameraController;
  glm::vec2 firstPointPosition{0, 0};
  glm::vec2 secondPointPosition{0, 0};
  float singleClickThreshold = 0.15f;
  float singleClickDelta = 0;
  bool singleClickProcessing = false;
  bool secondHolding = false;

  static void declare(Fields& f);

  glm::vec3 firstPointInWorldPoint() const;
  glm::vec3 secondPointInWorldPoint() const;
  glm::vec2 getWorldPos(glm::vec2 pos) const;
  void getColliderOnPoint(glm::vec2 pos, Rigidbody2D*& rig, glm::vec2& outPos, uint32_t targetLayerMask) const;
  // Whether a UI element on the "UI" layer is under the pointer.
  static bool isPointerOverUiElement();

  void onInitialize() override;
  void update() override;

 private:
  void onFirstPointDown(glm::vec2 pos);
  void onFirstPointUp(glm::vec2 pos);
};

// World point under a screen position through the main camera ((0,0) without a camera).
glm::vec2 screenToWorld(Engine& engine, glm::vec2 screen);

}  // namespace bb::game
