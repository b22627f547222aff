#pragma once
// A piranha: it lies in wait and, every couple of seconds while a segment is near, leaps at it
// and bites once on contact.
#include "game/creatures/animal_controller.h"

namespace bb::game {

class PiranhaController : public AnimalController {
  BB_COMPONENT(PiranhaController)
 public:
  Ref<SceneObject> attackPosition;  // the mouth

  static void declare(Fields& f);

  glm::vec2 mouth() const;
  const char* kind() const override { return "piranha"; }
  void onStart() override;
  void fixedUpdate() override;
};

class PiranhaIdle : public AnimalState {
 public:
  float deltaAttack = 0;
  void enterState(AnimalController& controller) override;
  void updateState(AnimalController& controller) override;
  void exitState(AnimalController& controller) override;
  const char* name() const override { return "idle"; }
};

class PiranhaJump : public AnimalState {
 public:
  float jumpForce = 750;
  void enterState(AnimalController& controller) override;
  void updateState(AnimalController& controller) override;
  void exitState(AnimalController&) override {}
  const char* name() const override { return "jump"; }
};

class PiranhaBite : public AnimalState {
 public:
  float attackDuration = 0.5f;
  void enterState(AnimalController& controller) override;
  void updateState(AnimalController& controller) override;
  void exitState(AnimalController&) override {}
  const char* name() const override { return "bite"; }
};

}  // namespace bb::game
