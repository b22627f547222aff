#pragma once
// A leech: it crawls left and right on the ground, leaps at a segment that comes near, clings to
// it with a joint and feeds, growing a little with every bite up to twice its size.
#include "game/creatures/animal_controller.h"

namespace bb::game {

class LeechController : public AnimalController {
  BB_COMPONENT(LeechController)
 public:
  Ref<BodyPart> currentTarget;      // the segment it clings to
  TemplateRef blood;                // the burst where it dies
  float defaultScale = 0.25f;       // local scale at growth 1
  int intMoveDirection = 1;         // crawl direction, +1 or -1
  Ref<SceneObject> attackPosition;  // the mouth

  static constexpr float kMostGrowth = 2;
  static constexpr float kGrowthPerBite = 0.02f;

  static void declare(Fields& f);

  // The growth factor, 1 to 2; values above 2 are stored as 2.
  float scaled() const { return scaled_; }
  void setScaled(float v) { scaled_ = std::min(v, kMostGrowth); }

  // A segment's collider within 0.1 of the mouth, or none.
  BodyPart* segmentAtMouth();
  glm::vec2 mouth() const;
  // Lets go and crawls again.
  void forceIdle();

  void updateCharacterDirection() override;
  void dead() override;
  const char* kind() const override { return "leech"; }
  void onStart() override;
  void update() override;

 private:
  float scaled_ = 1;
};

class LeechIdle : public AnimalState {
 public:
  float deltaAttack = 2;  // full at once: a leech leaps as soon as a segment comes near
  float moveForce = 0.5f;
  int currentDirection = 1;
  float changeDirectionDuration = 5;
  float deltaChange = 0;
  void enterState(AnimalController& controller) override;
  void updateState(AnimalController& controller) override;
  void exitState(AnimalController& controller) override;
  const char* name() const override { return "idle"; }
};

class LeechJump : public AnimalState {
 public:
  float jumpForce = 1000;
  void enterState(AnimalController& controller) override;
  void updateState(AnimalController& controller) override;
  void exitState(AnimalController&) override {}
  const char* name() const override { return "jump"; }
};

class LeechAttack : public AnimalState {
 public:
  float deltaTime = 0;
  void enterState(AnimalController& controller) override;
  void updateState(AnimalController& controller) override;
  void exitState(AnimalController& controller) override;
  const char* name() const override { return "attack"; }
};

}  // namespace bb::game
