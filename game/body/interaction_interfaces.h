#pragma once
// What the interactor calls on the objects it grabs and taps. They live with the body parts, the
// lowest layer that implements them, so the interactor above can call them. Components implement these next to
// their Component base; the interactor finds them with getComponent<IGrabbableObject>() etc.
#include <glm/vec2.hpp>

namespace bb::game {

class IGrabbableObject {
 public:
  virtual ~IGrabbableObject() = default;
  virtual void beginGrab(glm::vec2 pos) = 0;  // world point of the grab
  virtual void endGrab(glm::vec2 pos) = 0;    // world point of the release
};

class ISingleClickAction {
 public:
  virtual ~ISingleClickAction() = default;
  virtual void onClick(glm::vec2 pos) = 0;  // screen position of the tap
};

// Marks player-held weapons: held beside the finger rather than under it.
class IControllerWeapon {
 public:
  virtual ~IControllerWeapon() = default;
};

// A button on an item in the map (a machine's start button): a tap on it presses it, as a press
// on a button of the interface would, whatever the item bar holds, and spawns nothing there.
class WorldButton {
 public:
  virtual ~WorldButton() = default;
  virtual void press() = 0;
};

}  // namespace bb::game
