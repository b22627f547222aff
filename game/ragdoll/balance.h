#pragma once
// Keeps one segment of a living character upright: each frame it turns the segment a share of
// the shortest way towards targetRotation. The share is currentBalanceForce x frame time, so a
// rate of 10 closes a sixth of the gap per frame at 60 frames a second. Letting go of a held
// character ramps the rate back from zero to balanceForce over `time` seconds, so it gets up
// instead of snapping upright.
#include "engine/core/engine.h"
#include "game/body/character.h"

namespace bb {
class Rigidbody2D;
}

namespace bb::game {

class Balance : public SegmentBalance {
  BB_COMPONENT(Balance)
 public:
  float targetRotation = 0;  // degrees
  Ref<Rigidbody2D> rb;
  float balanceForce = 10;  // full turning rate, per second
  float lastBalanceForce = 0;
  float time = 3;  // seconds for balance to come back after a release
  bool waitingForPlayBalance = false;
  float waitingDelta = 0;
  float currentBalanceForce = 0;

  static void declare(Fields& f);

  void setBalanceForce(float force);
  // Limp at once.
  void stopBalance();
  // Starts the ramp back to full strength.
  void playBalance();

  // The signed shortest turn from `current` to `target`, in (-180, 180] degrees.
  static float shortestTurn(float current, float target);

  void onStart() override;
  void update() override;

 private:
  bool stopped_ = false;  // stopped before the first frame: the first frame must not switch it on
};

}  // namespace bb::game
