#pragma once
// What the trap machines share: a kind and whether it is running (for the run report), the
// watched area of the machines a ragdoll starts, and the blend that moves their parts.
//
// Button machines (guillotine, press, washing machine) start from the button inside their
// template (MachineButton, which a tap on it presses) and show a one-time hint until that kind
// of machine has been used once; the settings store remembers the first use under the machine's
// key. The others start while a ragdoll segment is inside their area.
#include "engine/core/component.h"
#include "game/body/interaction_interfaces.h"

#include <glm/vec2.hpp>

namespace bb {
class Rigidbody2D;
}

namespace bb::game {

class TrapMachine : public Component {
 public:
  virtual const char* kind() const = 0;
  virtual bool running() const = 0;
};

// The occupancy test: a box of `size` centred on `centre` (default layers) overlaps a collider
// whose own object is a ragdoll segment.
bool areaOccupied(Engine& engine, glm::vec2 centre, glm::vec2 size);
// Moves a part's body by position to start + (end - start) x s, s clamped to [0, 1].
void moveToBlend(Rigidbody2D* body, const SceneObject* start, const SceneObject* end, float s);
// The world position of a scene point, or of the fallback when it is unset.
glm::vec2 pointOf(const SceneObject* point, glm::vec2 fallback = {0, 0});

// Abstract: the machines started from a button.
class ButtonMachine : public TrapMachine {
 public:
  Ref<SceneObject> guide;  // the one-time hint

  static void declare(Fields& f);

  // What the machine's button calls.
  virtual void start() = 0;
  // The settings-store key recording that this kind of machine has been used.
  virtual const char* hintKey() const = 0;

  // Shows the hint while the key holds 0 or less.
  void onStart() override;

 protected:
  void hideGuide();
  // Hides the hint and records the first use.
  void markUsed();
};

// The button inside a machine's template: a tap on it (or a scenario's tap on its world point)
// starts the nearest button machine above it.
class MachineButton : public Component, public WorldButton {
  BB_COMPONENT(MachineButton)
 public:
  static void declare(Fields&) {}
  // Sounds the click of a button and starts the machine.
  void press() override;
};

}  // namespace bb::game
