/*
 * Runs a piranha through waiting, leaping and biting, each as a state object that is made new on
 * entry and so starts its own timer afresh. A leap ends in a bite when the mouth meets a segment,
 * or in waiting when the piranha is grounded. The damage is done by the leap state at the moment
 * of contact; the bite state only plays the animation and holds the piranha for a moment.
 */
#include "game/creatures/piranha.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "game/body/body_part.h"

#include <glm/geometric.hpp>

namespace bb::game {

namespace {
constexpr float kMouthReach = 0.1f;
float frameTime(AnimalController& c) { return c.engine().time().deltaTime; }
}  // namespace

void PiranhaController::declare(Fields& f) {
  AnimalController::declare(f);
  f.field("attackPosition", &PiranhaController::attackPosition);
}

void PiranhaController::onStart() {
  AnimalController::onStart();
  changeState(std::make_shared<PiranhaIdle>());
}

void PiranhaController::fixedUpdate() {
  // Without a target the piranha keeps the facing it had last.
  if (getTarget()) updateCharacterDirection();
}

glm::vec2 PiranhaController::mouth() const {
  return attackPosition ? attackPosition->transform().position2() : position();
}

void PiranhaIdle::enterState(AnimalController& controller) { controller.setBool("idle", true); }
void PiranhaIdle::exitState(AnimalController& controller) { controller.setBool("idle", false); }

void PiranhaIdle::updateState(AnimalController& controller) {
  deltaAttack += frameTime(controller);
  if (deltaAttack <= controller.attackDuration) return;
  // The count restarts even with no target near. With attackDuration 2, a segment arriving 0.5
  // seconds into a period is leapt at about 1.5 seconds later.
  deltaAttack = 0;
  if (controller.getTarget()) controller.changeState(std::make_shared<PiranhaJump>());
}

void PiranhaJump::enterState(AnimalController& controller) {
  controller.setTrigger("jump");
  BodyPart* target = controller.getTarget();
  if (!target || !controller.rb) return;
  const float distance = glm::length(target->transform().position2() - controller.position());
  // A 45-degree leap towards the target.
  const glm::vec2 u = glm::normalize(glm::vec2(controller.attackDirection(), 1));
  // Distance sets only the strength: 375 at 0.5, and the full 750 from 1 on.
  controller.rb->addForce(u * jumpForce * std::min(distance, 1.0f));
}

void PiranhaJump::updateState(AnimalController& controller) {
  auto& piranha = static_cast<PiranhaController&>(controller);
  const glm::vec2 mouth = piranha.mouth();
  for (Collider* c :
       piranha.engine().system<PhysicsWorld>().overlapCircleAll(mouth, kMouthReach, kDefaultRaycastLayers)) {
    BodyPart* part = c->object().getComponent<BodyPart>();
    if (!part || part->isBeingDestroyed()) continue;
    const glm::vec2 point = c->closestPoint(mouth);
    const glm::vec2 direction = mouth - part->transform().position2();
    // The state is left first, so the bite is taken once however long the mouth stays there.
    piranha.changeState(std::make_shared<PiranhaBite>());
    // After the state change only locals are used, no members of this state, which the controller
    // has just replaced.
    piranha.bite(*part, point, direction);
    return;
  }
  if (piranha.isGrounded()) piranha.changeState(std::make_shared<PiranhaIdle>());
}

void PiranhaBite::enterState(AnimalController& controller) { controller.setTrigger("attack"); }

void PiranhaBite::updateState(AnimalController& controller) {
  // This is the state's own half second, not the controller's attackDuration, which times the
  // waiting.
  attackDuration -= frameTime(controller);
  if (attackDuration < 0) controller.changeState(std::make_shared<PiranhaIdle>());
}

}  // namespace bb::game
