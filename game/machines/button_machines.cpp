/*
 * Drives the guillotine, press and washing machine once they are started. The first two move a
 * body between two marker points in a coroutine, raising a stroke value t to 1, waiting, then
 * lowering it to 0; at rest, fixedUpdate holds the body at its starting point. The washing machine
 * instead ramps a spin value every frame and pushes the bodies it finds around the drum.
 */
#include "game/machines/button_machines.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>

namespace bb::game {

namespace {
float frameTime(const Component& c) { return c.engine().time().deltaTime; }
}  // namespace

// ---------------------------------------------------------------- guillotine

void GuillotineMachineController::declare(Fields& f) {
  ButtonMachine::declare(f);
  f.field("slasherRb", &GuillotineMachineController::slasherRb)
      .field("idlePos", &GuillotineMachineController::idlePos)
      .field("endPos", &GuillotineMachineController::endPos)
      .field("slashCurve", &GuillotineMachineController::slashCurve)
      .field("slashSound", &GuillotineMachineController::slashSound);
}

void GuillotineMachineController::onStart() {
  if (slasherRb) slasherRb->setBodyType(BodyType::Kinematic);
  ButtonMachine::onStart();
}

void GuillotineMachineController::fixedUpdate() {
  // Skipped during a cycle, or each physics step would pull the blade back to rest.
  if (!slash_) moveToBlend(slasherRb.get(), idlePos.get(), endPos.get(), 0);
}

void GuillotineMachineController::slash() {
  if (slash_) return;
  // The handle doubles as the running flag. cycle() waits at least once before clearing it, so the
  // clearing cannot come before this assignment.
  slash_ = startRoutine(cycle());
  markUsed();
}

Routine GuillotineMachineController::cycle() {
  float t = 0, elapsed = 0;
  do {
    co_await WaitEndOfFrame{};
    elapsed += frameTime(*this);
    // A constant 0.05 needs about 20 frames, a third of a second at 60 frames per second. The
    // curve's values must add up to 1 or the blade never finishes its drop.
    t += slashCurve.evaluate(elapsed);
    moveToBlend(slasherRb.get(), idlePos.get(), endPos.get(), t);
  } while (t < 1);
  co_await WaitSeconds{kHoldSeconds};
  while (t > 0) {
    co_await WaitEndOfFrame{};
    t -= kRisePerSecond * frameTime(*this);
    moveToBlend(slasherRb.get(), idlePos.get(), endPos.get(), t);
  }
  slash_ = {};
}

// ---------------------------------------------------------------- press

void PressureMachine::declare(Fields& f) {
  ButtonMachine::declare(f);
  f.field("rb", &PressureMachine::rb)
      .field("startPos", &PressureMachine::startPos)
      .field("endPos", &PressureMachine::endPos);
}

void PressureMachine::fixedUpdate() {
  if (!isActive_) moveToBlend(rb.get(), startPos.get(), endPos.get(), 0);
}

void PressureMachine::active() {
  if (isActive_) return;
  startRoutine(cycle());
  markUsed();
}

Routine PressureMachine::cycle() {
  isActive_ = true;
  float t = 0;
  do {
    co_await WaitEndOfFrame{};
    t += kClosePerSecond * frameTime(*this);
    moveToBlend(rb.get(), startPos.get(), endPos.get(), t);
  } while (t < 1);
  co_await WaitSeconds{kHoldSeconds};
  while (t > 0) {
    co_await WaitEndOfFrame{};
    t -= kOpenPerSecond * frameTime(*this);
    moveToBlend(rb.get(), startPos.get(), endPos.get(), t);
  }
  isActive_ = false;
}

// ---------------------------------------------------------------- washing machine

void WashingMachine::declare(Fields& f) {
  ButtonMachine::declare(f);
  f.field("rotateCenter", &WashingMachine::rotateCenter)
      .field("speed", &WashingMachine::speed)
      .field("radius", &WashingMachine::radius)
      .field("force", &WashingMachine::force)
      .field("longGiat", &WashingMachine::longGiat);
}

void WashingMachine::active() {
  if (isActive_) return;
  isActive_ = true;
  // Only the drive ends here: update() then takes about 5 s to slow the drum, and a new start in
  // that time climbs from the spin still left.
  invoke(kRunSeconds, [this] { isActive_ = false; });
  markUsed();
}

void WashingMachine::update() {
  const float dt = frameTime(*this);
  if (isActive_ && deltaSpeed_ < 1) deltaSpeed_ += dt / kSpinUpSeconds;
  if (!isActive_ && deltaSpeed_ > 0) deltaSpeed_ -= dt / kSpinUpSeconds;
  // The ramp above runs before this exit, or the spin could never leave 0. From rest, bodies are
  // first pushed about 0.5 s after the start.
  if (deltaSpeed_ <= kLeastSpin) return;
  const glm::vec2 centre = pointOf(rotateCenter.get(), transform().position2());
  for (Collider* c : engine().system<PhysicsWorld>().overlapCircleAll(centre, radius, kDefaultRaycastLayers)) {
    Rigidbody2D* body = c->object().getComponent<Rigidbody2D>();
    // Its own cabinet is not swirled: the machine would push itself about.
    if (!body || body->bodyType != BodyType::Dynamic || &c->object() == &object()) continue;
    // The phase moves on once for every body found, so two bodies in the drum turn it twice.
    angle_ += speed * dt;
    const glm::vec2 p = body->position();
    const float r = glm::length(p - centre);
    const float a = glm::radians(angle_);
    // The target lies at the body's own distance from the centre, at the shared phase: for a
    // centre at (0, 0), a body at (0.5, 0) and a phase of 90 degrees it is (0, 0.5).
    const glm::vec2 target = centre + r * glm::vec2(std::cos(a), std::sin(a));
    const glm::vec2 to = target - p;
    const float d = glm::length(to);
    // Also covers a body exactly at the centre, where the push below would divide by zero.
    if (d < 1e-5f) continue;
    body->addForce(to / d * force * deltaSpeed_);
  }
  if (longGiat) longGiat->transform().setLocalRotation(longGiat->transform().localRotation() + deltaSpeed_ * speed);
}

}  // namespace bb::game
