#include "game/ragdoll/balance.h"

#include "engine/physics/joint.h"
#include "engine/physics/rigid_body_2d.h"

#include <algorithm>
#include <cmath>

namespace bb::game {

void Balance::declare(Fields& f) {
  f.field("targetRotation", &Balance::targetRotation)
      .field("rb", &Balance::rb)
      .field("balanceForce", &Balance::balanceForce)
      .field("time", &Balance::time);
}

void Balance::onStart() {
  if (!rb) rb = getComponent<Rigidbody2D>();
  lastBalanceForce = balanceForce;
  if (!stopped_) currentBalanceForce = balanceForce;
}

void Balance::setBalanceForce(float force) {
  balanceForce = force;
  currentBalanceForce = force;
}

void Balance::stopBalance() {
  stopped_ = true;
  currentBalanceForce = 0;
  waitingForPlayBalance = false;
}

void Balance::playBalance() {
  waitingDelta = 0;
  waitingForPlayBalance = true;
}

float Balance::shortestTurn(float current, float target) {
  float d = target - current;
  d = std::clamp(d - 360.0f * std::floor(d / 360.0f), 0.0f, 360.0f);
  if (d > 180) d -= 360;
  return d;
}

bool Balance::pressingIntoLimit(float turn) const {
  const HingeJoint2D* hinge = getComponent<HingeJoint2D>();
  if (!hinge || !hinge->useLimits || !hinge->isActive() || turn == 0) return false;
  // The joint reads its angle unmirrored; on a mirrored segment a turn moves it the other way.
  glm::vec3 scale = transform().lossyScale();
  float along = scale.x * scale.y < 0 ? -turn : turn;
  float angle = hinge->jointAngle();
  float lo = std::min(hinge->lowerAngle, hinge->upperAngle), hi = std::max(hinge->lowerAngle, hinge->upperAngle);
  return (along > 0 && angle >= hi - kLimitSlack) || (along < 0 && angle <= lo + kLimitSlack);
}

float Balance::turnToTake(float shortest, float dt) {
  if (wayRound_ != 0 && std::fabs(shortest) <= kShortEnough) wayRound_ = 0;
  // Going round keeps its direction, also once the segment passes the far side of its target.
  auto way = [&] {
    if (wayRound_ == 0 || shortest == 0 || (shortest > 0) == (wayRound_ > 0)) return shortest;
    return shortest + 360.0f * static_cast<float>(wayRound_);
  };
  float turn = way();
  if (std::fabs(shortest) > kShortEnough && pressingIntoLimit(turn)) {
    pressedSeconds_ += dt;
    if (pressedSeconds_ >= kPressedSeconds) {
      wayRound_ = turn > 0 ? -1 : 1;
      pressedSeconds_ = 0;
      turn = way();
    }
  } else {
    pressedSeconds_ = 0;
  }
  return turn;
}

void Balance::update() {
  float dt = engine().time().deltaTime;
  Rigidbody2D* body = rb.get();
  if (body && body->isActiveAndEnabled()) {
    float k = std::clamp(currentBalanceForce * dt, 0.0f, 1.0f);
    // No rate, no turn: a limp segment is left entirely to the physics.
    if (k > 0) {
      float turn = k * turnToTake(shortestTurn(body->rotation(), targetRotation), dt);
      // The turn is given as the spin that covers it in the next physics step, so the segment
      // keeps falling and being pulled by its joints meanwhile; each frame sets it afresh, so no
      // spin builds up.
      float step = engine().time().fixedDeltaTime;
      if (step > 0) body->setAngularVelocity(turn / step);
    }
  }
  if (waitingForPlayBalance) {
    waitingDelta += dt;
    currentBalanceForce = time > 0 ? balanceForce * std::clamp(waitingDelta / time, 0.0f, 1.0f) : balanceForce;
    if (waitingDelta > time) {
      waitingForPlayBalance = false;
      stopped_ = false;
    }
  }
}

}  // namespace bb::game
