#pragma once
// A bee: it hovers, drifts to a free spot every few seconds, and while a segment is near it flies
// at it, stings it, snaps onto it and flies off again. Killed, it drops.
#include "game/creatures/animal_controller.h"

namespace bb::game {

class BeeController : public AnimalController {
  BB_COMPONENT(BeeController)
 public:
  bool isBusy = false;               // a flight is running
  float changePositionDuration = 5;  // seconds between drifts with nothing near
  Ref<BodyPart> currentTarget;       // the segment of the running attack
  bool isAttack = false;             // the running flight is an attack

  // Redraws of a free spot before the bee settles for where it is (a bee walled in all round).
  static constexpr int kMostSpotDraws = 32;
  static constexpr float kFreeSpotRadius = 0.3f;
  static constexpr float kFlightSeconds = 0.8f;
  static constexpr float kStingDelay = 0.5f;

  static void declare(Fields& f);

  // A point within attackRange / 2 each way where a circle of 0.3 touches nothing.
  glm::vec2 getRandomPos();
  // An attack flight to the closest point of the segment's collider.
  void beeAttack(BodyPart& target);
  // Starts a flight unless one is running.
  void moveToPosition(glm::vec2 destination);

  void dead() override;
  const char* kind() const override { return "bee"; }
  void onStart() override;

 private:
  Routine flight(glm::vec2 destination);
};

class BeeIdle : public AnimalState {
 public:
  float delta = 0;  // time since the last decision
  void enterState(AnimalController&) override {}
  void updateState(AnimalController& controller) override;
  void exitState(AnimalController&) override {}
  const char* name() const override { return "idle"; }
};

// Kept for completeness of the bee's states: nothing enters it and it does nothing.
class BeeAttack : public AnimalState {
 public:
  void enterState(AnimalController&) override {}
  void updateState(AnimalController&) override {}
  void exitState(AnimalController&) override {}
  const char* name() const override { return "attack"; }
};

}  // namespace bb::game
