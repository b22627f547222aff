#pragma once
// Keeps one segment of a living character upright: each frame it turns the segment a share of
// the shortest way towards targetRotation. The share is currentBalanceForce x frame time, so a
// rate of 10 closes a sixth of the gap per frame at 60 frames a second. Letting go of a held
// character ramps the rate back from zero to balanceForce over `time` seconds, so it gets up
// instead of snapping upright.
//
// A segment pressed against its joint's limit for a moment while turning the short way (an upper
// leg folded up past the hips, a body lying with its legs under it) goes the other way round
// instead, as far as the turn left is more than a quarter; otherwise two neighbours turning
// opposite ways against one joint would lock and the character would never get up.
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

  // How long a segment pushes into its joint's limit before it goes the other way round.
  static constexpr float kPressedSeconds = 0.25f;
  // How close to a limit counts as pressed against it, in degrees.
  static constexpr float kLimitSlack = 3;
  // Going the long way round ends once the short way is at most this far.
  static constexpr float kShortEnough = 90;
  // The way the segment keeps turning while it goes round against its short way: +1
  // counter-clockwise, -1 clockwise, 0 when it takes the short way.
  int wayRound() const { return wayRound_; }

  void onStart() override;
  void update() override;

 private:
  // The turn to take this frame: the shortest one, or the long way round while the short one is
  // blocked by the joint.
  float turnToTake(float shortest, float dt);
  // Whether turning by `turn` pushes the segment further into a limit it is already at.
  bool pressingIntoLimit(float turn) const;

  bool stopped_ = false;  // stopped before the first frame: the first frame must not switch it on
  int wayRound_ = 0;
  float pressedSeconds_ = 0;
};

}  // namespace bb::game
