#include "game/ragdoll/balance.h"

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

void Balance::update() {
  float dt = engine().time().deltaTime;
  Rigidbody2D* body = rb.get();
  if (body && body->isActiveAndEnabled()) {
    float k = std::clamp(currentBalanceForce * dt, 0.0f, 1.0f);
    // No rate, no turn: a limp segment is left entirely to the physics.
    if (k > 0) {
      float turn = k * shortestTurn(body->rotation(), targetRotation);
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
