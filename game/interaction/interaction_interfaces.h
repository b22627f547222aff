#pragma once
// What the interactor calls on the objects it grabs and taps. Components implement these next to
// their Component base; the interactor finds them with getComponent<IGrabableObject>() etc.
#include <glm/vec2.hpp>

namespace bb::game {

class IGrabableObject {
 public:
  virtual ~IGrabableObject() = default;
  virtual void BeginGrab(glm::vec2 pos) = 0;  // world point of the grab
  virtual void EndGrab(glm::vec2 pos) = 0;    // world point of the release
};

class ISingleClickAction {
 public:
  virtual ~ISingleClickAction() = default;
  virtual void OnClick(glm::vec2 pos) = 0;  // screen position of the tap
};

// Marks player-held weapons: held beside the finger rather than under it.
class IControllerWeapone {
 public:
  virtual ~IControllerWeapone() = default;
};

}  // namespace bb::game
