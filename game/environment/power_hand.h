#pragma once
// What the environment powers need from the player's hand, which lives in the layers above
// (the touch manager and the grab interactor). The app fills it in and forwards the touch
// manager's first-finger events to NaturalController.
#include <glm/vec2.hpp>

namespace bb::game {

class PowerHand {
 public:
  virtual ~PowerHand() = default;
  // The first finger is on the screen.
  virtual bool fingerDown() const = 0;
  // The press that is down (or the last one) began on the UI.
  virtual bool touchBeganOnUi() const = 0;
  // A UI element is under the pointer now.
  virtual bool pointerOverUi() const = 0;
  // The grab interactor holds an object.
  virtual bool holdingObject() const = 0;
  // The first finger's world point now, and where it went down.
  virtual glm::vec2 fingerWorld() const = 0;
  virtual glm::vec2 fingerDownWorld() const = 0;
  // The world point under a screen position.
  virtual glm::vec2 worldOf(glm::vec2 screen) const = 0;
};

}  // namespace bb::game
