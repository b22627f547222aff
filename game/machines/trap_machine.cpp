/*
 * Implements the occupancy test, the blend that moves machine parts, and the button machines' hint
 * and start. A press looks up through the parents for its machine and calls start; the hint's
 * state passes through PlayerPrefs, read in onStart and written by markUsed.
 */
#include "game/machines/trap_machine.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "game/body/body_part.h"
#include "game/body/body_services.h"
#include "game/body/player_prefs.h"

#include <algorithm>

namespace bb::game {

bool areaOccupied(Engine& engine, glm::vec2 centre, glm::vec2 size) {
  // The box is tested at angle 0, so turning a machine does not turn its watched area.
  for (Collider* c : engine.system<PhysicsWorld>().overlapBoxAll(centre, size, 0, kDefaultRaycastLayers))
    if (c->object().getComponent<BodyPart>()) return true;
  return false;
}

glm::vec2 pointOf(const SceneObject* point, glm::vec2 fallback) {
  return point ? point->transform().position2() : fallback;
}

void moveToBlend(Rigidbody2D* body, const SceneObject* start, const SceneObject* end, float s) {
  if (!body || !start || !end) return;
  s = std::clamp(s, 0.0f, 1.0f);
  // With a at x = 2, b at x = 6 and s = 0.25, the body goes to x = 3.
  const glm::vec2 a = pointOf(start), b = pointOf(end);
  body->movePosition(a + (b - a) * s);
}

void ButtonMachine::declare(Fields& f) { f.field("guide", &ButtonMachine::guide); }

void ButtonMachine::onStart() {
  if (!guide) return;
  // A key not yet stored reads as 0 and shows the hint; the 1 from markUsed hides it.
  guide->setActive(PlayerPrefs::of(engine()).getInt(hintKey(), 0) <= 0);
}

void ButtonMachine::hideGuide() {
  if (guide) guide->setActive(false);
}

void ButtonMachine::markUsed() {
  hideGuide();
  PlayerPrefs::of(engine()).setInt(hintKey(), 1);
}

void MachineButton::press() {
  ButtonMachine* machine = getComponentInParent<ButtonMachine>();
  if (!machine) return;
  if (SoundSink* sounds = soundSink(engine())) sounds->playButtonClick();
  machine->start();
}

}  // namespace bb::game
