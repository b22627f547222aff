/*
 * Runs a leech as three states that hand over to one another: it crawls, leaps at a segment, then
 * clings and feeds. A leap ends in feeding if the mouth meets a segment and in crawling if the
 * leech is on the ground first. The leap passes the segment on through currentTarget, which must
 * be set before the attack state is entered. Timers live in the state objects and start afresh
 * with each new one, while growth is kept on the controller.
 */
#include "game/creatures/leech.h"

#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "game/body/body_part.h"
#include "game/body/body_pieces.h"

#include <glm/geometric.hpp>

namespace bb::game {

namespace {
constexpr float kMouthReach = 0.1f;

// The cast is unchecked, so these states may only be entered on a LeechController.
LeechController& leechOf(AnimalController& c) { return static_cast<LeechController&>(c); }
float frameTime(AnimalController& c) { return c.engine().time().deltaTime; }
}  // namespace

void LeechController::declare(Fields& f) {
  AnimalController::declare(f);
  f.field("blood", &LeechController::blood)
      .field("defaultScale", &LeechController::defaultScale)
      .field("intMoveDirection", &LeechController::intMoveDirection)
      .field("attackPosition", &LeechController::attackPosition);
}

void LeechController::onStart() {
  AnimalController::onStart();
  changeState(std::make_shared<LeechIdle>());
}

void LeechController::update() {
  AnimalController::update();
  // Skipped while the leech clings, and with it both the turning and the new scale that a bite's
  // growth calls for.
  if (!dynamic_cast<LeechAttack*>(currentState.get())) updateCharacterDirection();
}

glm::vec2 LeechController::mouth() const {
  return attackPosition ? attackPosition->transform().position2() : position();
}

// Takes the first live segment in the order of the query, which need not be the nearest.
BodyPart* LeechController::segmentAtMouth() {
  for (Collider* c : engine().system<PhysicsWorld>().overlapCircleAll(mouth(), kMouthReach, kDefaultRaycastLayers))
    if (BodyPart* part = c->object().getComponent<BodyPart>(); part && !part->isBeingDestroyed()) return part;
  return nullptr;
}

void LeechController::updateCharacterDirection() {
  BodyPart* target = getTarget();
  const float d = target ? attackDirection() : static_cast<float>(intMoveDirection);
  const float s = scaled_ * defaultScale;
  // The sign of x mirrors the leech. Growth 1.5 at defaultScale 0.25, facing -1, gives (-0.375,
  // 0.375, 0.375).
  setScale({s * d, s, s});
}

void LeechController::forceIdle() {
  if (Collider* c = getComponent<Collider>()) c->isTrigger = false;
  if (RelativeJoint2D* j = getComponent<RelativeJoint2D>()) engine().destroy(*j);
  if (rb) rb->setRotation(0);
  transform().setRotation(0);
  changeState(std::make_shared<LeechIdle>());
}

void LeechController::dead() {
  if (!blood.empty()) spawnEffectAt(engine(), blood, position(), 0);
  // The object is fetched before the base class handles the death, and is then destroyed through
  // this reference without using the controller again.
  SceneObject& leech = object();
  AnimalController::dead();
  leech.engine().destroy(leech);
}

// ---------------------------------------------------------------- states

void LeechIdle::enterState(AnimalController& controller) { controller.setBool("idle", true); }
void LeechIdle::exitState(AnimalController& controller) { controller.setBool("idle", false); }

void LeechIdle::updateState(AnimalController& controller) {
  LeechController& leech = leechOf(controller);
  const float dt = frameTime(controller);
  if (leech.getTarget()) {
    deltaAttack += dt;
    // A fresh idle state starts this count at 2, not 0, so after a leap or a feed the wait is
    // shorter by those two seconds.
    if (deltaAttack > leech.attackDuration) {
      deltaAttack = 0;
      leech.changeState(std::make_shared<LeechJump>());
    }
    // With a segment near, the leech neither gets crawl velocity nor advances the time to its next
    // turn.
    return;
  }
  deltaChange += dt;
  if (deltaChange > changeDirectionDuration) {
    deltaChange = 0;
    // Each stretch after the first gets its own random length between 5 and 15 seconds.
    changeDirectionDuration = static_cast<float>(leech.engine().random().range(5, 15));
    currentDirection = -currentDirection;
  }
  if (leech.isGrounded() && leech.rb) {
    leech.rb->setVelocity({moveForce * static_cast<float>(currentDirection), leech.rb->velocity().y * moveForce});
    // Facing follows the crawl only here, on the ground, so a turn that falls due in the air shows
    // after landing.
    leech.intMoveDirection = currentDirection;
  }
}

void LeechJump::enterState(AnimalController& controller) {
  controller.setBool("idle", false);
  controller.setTrigger("jump");
  BodyPart* target = controller.getTarget();
  if (!target || !controller.rb) return;
  const glm::vec2 to = target->transform().position2() - controller.position();
  const float distance = glm::length(to);
  // At the same spot there is no direction to leap in, and the division below would be by zero.
  if (distance <= 1e-5f) return;
  // Full force from distance 1 on, less when closer: at 0.4 the push is 400 of 1000.
  controller.rb->addForce(to / distance * jumpForce * std::min(distance, 1.0f));
}

void LeechJump::updateState(AnimalController& controller) {
  LeechController& leech = leechOf(controller);
  // The mouth is tested before the ground, so a leech that touches a segment while still grounded
  // clings instead of going idle.
  if (BodyPart* part = leech.segmentAtMouth()) {
    leech.currentTarget = part;
    leech.changeState(std::make_shared<LeechAttack>());
    return;
  }
  if (leech.isGrounded()) leech.changeState(std::make_shared<LeechIdle>());
}

void LeechAttack::enterState(AnimalController& controller) {
  LeechController& leech = leechOf(controller);
  leech.setBool("attack", true);
  BodyPart* target = leech.currentTarget.get();
  if (!target) return;
  if (Rigidbody2D* targetBody = target->getComponent<Rigidbody2D>()) {
    auto& joint = leech.object().addComponent<DistanceJoint2D>();
    joint.autoConfigureDistance = false;
    joint.distance = 0;
    joint.connectedBody = targetBody;
    joint.rebuild();
  }
  if (Collider* c = target->getComponent<Collider>(); c && leech.rb)
    leech.rb->setPosition(c->closestPoint(leech.position()));
  if (leech.rb) {
    leech.rb->setRotation(0);
    // Lets the body turn with the segment it hangs on; exitState freezes the rotation again.
    leech.rb->setConstraints(RigidbodyConstraints::None);
  }
}

void LeechAttack::updateState(AnimalController& controller) {
  LeechController& leech = leechOf(controller);
  BodyPart* target = leech.currentTarget.get();
  // Also catches an attack entered without a segment, since enterState then only sets the
  // animation flag.
  if (!target || target->isBeingDestroyed()) {
    leech.forceIdle();
    return;
  }
  deltaTime += frameTime(controller);
  // The first bite comes a full attackDuration after clinging. Each adds 0.02 growth, so about 50
  // bites take a leech from 1 to its limit of 2.
  if (deltaTime > leech.attackDuration) {
    leech.bite(*target, leech.position(), leech.transform().up());
    deltaTime = 0;
    leech.setScaled(leech.scaled() + LeechController::kGrowthPerBite);
  }
}

void LeechAttack::exitState(AnimalController& controller) {
  LeechController& leech = leechOf(controller);
  leech.setBool("attack", false);
  if (leech.rb) leech.rb->setConstraints(RigidbodyConstraints::FreezeRotation);
  // Removes all joints on the leech, not just the one enterState added.
  for (Joint* j : leech.object().getComponents<Joint>()) leech.engine().destroy(*j);
}

}  // namespace bb::game
