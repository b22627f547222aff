#pragma once
// The machines the player starts with their button: the guillotine, the press and the washing
// machine. Their blade, plate and drum are parts of the template; what a part does to a body it
// meets is done by the damage components the template puts on it.
#include "engine/core/curve.h"
#include "game/machines/trap_machine.h"

#include <string>

namespace bb::game {

// A blade that drops along its curve, waits 3 s and rises again in 2 s.
class GuillotineMachineController : public ButtonMachine {
  BB_COMPONENT(GuillotineMachineController)
 public:
  Ref<Rigidbody2D> slasherRb;  // the blade: made kinematic on the first frame
  Ref<SceneObject> idlePos;    // rest position of the blade
  Ref<SceneObject> endPos;     // end of its stroke
  // Added to the stroke once a frame (not scaled by the frame time), by the seconds since the
  // drop began: the drop is quicker at higher frame rates.
  Curve slashCurve = Curve::constant(0.05f);
  std::string slashSound;  // kept with the template; the machine itself plays nothing

  static constexpr float kHoldSeconds = 3;
  static constexpr float kRisePerSecond = 0.5f;

  static void declare(Fields& f);

  // Ignored while a cycle runs.
  void slash();
  void start() override { slash(); }
  const char* hintKey() const override { return "maychem"; }
  const char* kind() const override { return "guillotine"; }
  bool running() const override { return static_cast<bool>(slash_); }
  void onStart() override;
  // At rest the blade keeps to its rest point, wherever the machine has been moved.
  void fixedUpdate() override;

 private:
  Routine cycle();
  RoutineHandle slash_;
};

// A plate that closes in 4 s, holds 3 s and opens in 2 s, whatever the frame rate.
class PressureMachine : public ButtonMachine {
  BB_COMPONENT(PressureMachine)
 public:
  Ref<Rigidbody2D> rb;  // the plate
  Ref<SceneObject> startPos;
  Ref<SceneObject> endPos;

  static constexpr float kClosePerSecond = 0.25f;
  static constexpr float kHoldSeconds = 3;
  static constexpr float kOpenPerSecond = 0.5f;

  static void declare(Fields& f);

  // Ignored while a cycle runs.
  void active();
  void start() override { active(); }
  const char* hintKey() const override { return "maynen"; }
  const char* kind() const override { return "press"; }
  bool running() const override { return isActive_; }
  // At rest the plate keeps to its open point, wherever the machine has been moved.
  void fixedUpdate() override;

 private:
  Routine cycle();
  bool isActive_ = false;
};

// A drum that spins up over 5 s, swirls whatever is inside it for a minute and spins down.
class WashingMachine : public ButtonMachine {
  BB_COMPONENT(WashingMachine)
 public:
  Ref<SceneObject> rotateCenter;  // centre of the drum
  float speed = 100;              // degrees: per second for the swirl, per frame for the drum, at full spin
  float radius = 1;               // of the swirl area
  float force = 10;               // of the swirl push at full spin
  Ref<SceneObject> longGiat;      // the visible drum, turned each frame

  static constexpr float kRunSeconds = 60;
  static constexpr float kSpinUpSeconds = 5;
  static constexpr float kLeastSpin = 0.1f;

  static void declare(Fields& f);

  // Ignored while on; it does not lengthen the minute.
  void active();
  void start() override { active(); }
  const char* hintKey() const override { return "maygiat"; }
  const char* kind() const override { return "washing machine"; }
  bool running() const override { return isActive_ || deltaSpeed_ > 0; }
  bool isOn() const { return isActive_; }
  float spin() const { return deltaSpeed_; }
  float phase() const { return angle_; }

  void update() override;

 private:
  float deltaSpeed_ = 0;  // 0 at rest, about 1 at full spin
  float angle_ = 0;       // degrees
  bool isActive_ = false;
};

}  // namespace bb::game
