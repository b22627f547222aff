/*
 * Drives a bee that wanders and stings. BeeIdle keeps a clock and, when it runs out, starts a
 * flight to a random free spot or to a body part in reach. Both use the same coroutine, one at a
 * time under isBusy; isAttack decides whether landing leads to a sting.
 */
#include "game/creatures/bee.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "game/body/body_part.h"

#include <algorithm>

namespace bb::game {

void BeeController::declare(Fields& f) {
  AnimalController::declare(f);
  f.field("changePositionDuration", &BeeController::changePositionDuration);
}

void BeeController::onStart() {
  AnimalController::onStart();
  changeState(std::make_shared<BeeIdle>());
}

glm::vec2 BeeController::getRandomPos() {
  PhysicsWorld& world = engine().system<PhysicsWorld>();
  Random& random = engine().random();
  const float half = attackRange / 2;
  for (int i = 0; i < kMostSpotDraws; ++i) {
    const glm::vec2 spot = position() + glm::vec2(random.range(-half, half), random.range(-half, half));
    // Takes the first spot with no collider around it; if every draw is blocked, the bee stays
    // where it is.
    if (!world.overlapCircle(spot, kFreeSpotRadius, kDefaultRaycastLayers)) return spot;
  }
  return position();
}

void BeeController::beeAttack(BodyPart& target) {
  Collider* c = target.getComponent<Collider>();
  if (!c) return;
  currentTarget = &target;
  lastTarget_ = &target;
  // Set before the flight starts, because the coroutine reads isAttack and currentTarget when it
  // lands.
  isAttack = true;
  moveToPosition(c->closestPoint(position()));
}

void BeeController::moveToPosition(glm::vec2 destination) {
  if (isBusy) return;
  startRoutine(flight(destination));
}

Routine BeeController::flight(glm::vec2 destination) {
  isBusy = true;
  glm::vec3 s = transform().localScale();
  // The sign is the reverse of attackDirection: x is 1 for a destination on the left.
  setScale({destination.x < position().x ? 1.0f : -1.0f, s.y, s.z});
  float t = 0;
  while (t < kFlightSeconds && dynamic_cast<BeeIdle*>(currentState.get())) {
    t += engine().time().deltaTime;
    const glm::vec2 p = position();
    // Moves by a growing share of the distance still left: at t = 0.25 a quarter of it, from t = 1
    // all of it.
    if (rb) rb->movePosition(p + std::min(t, 1.0f) * (destination - p));
    co_await WaitEndOfFrame{};
  }
  // Released before the sting, or moveToPosition below would refuse the flight away.
  isBusy = false;
  if (!isAttack) co_return;
  setTrigger("attack");
  co_await WaitSeconds{kStingDelay};
  moveToPosition(getRandomPos());
  // Cleared so that the flight away, which tests isAttack on landing, does not end in another
  // sting.
  isAttack = false;
  BodyPart* target = currentTarget.get();
  // The target may have been destroyed during the flight or the sting delay.
  if (!target || target->isBeingDestroyed()) co_return;
  const glm::vec2 at = target->transform().position2();
  Collider* c = target->getComponent<Collider>();
  const glm::vec2 point = c ? c->closestPoint(position()) : at;
  bite(*target, point, at - position());
  if (rb) rb->setPosition(at);
}

void BeeController::dead() {
  if (rb) rb->setGravityScale(1);
  AnimalController::dead();
}

void BeeIdle::updateState(AnimalController& controller) {
  auto& bee = static_cast<BeeController&>(controller);
  if (bee.isBusy) return;
  // One clock serves wandering and attacking, and it stands still in flight. With attackDuration
  // 2, a part noticed when the clock is past 2 is attacked at once.
  delta += bee.engine().time().deltaTime;
  BodyPart* target = bee.getTarget();
  if (!target) {
    if (delta > bee.changePositionDuration) {
      bee.moveToPosition(bee.getRandomPos());
      delta = 0;
    }
  } else if (delta > bee.attackDuration) {
    bee.beeAttack(*target);
    delta = 0;
  }
}

}  // namespace bb::game
