#pragma once
// The machines a ragdoll starts by being inside them: the acid room and the acid pool, the laser
// room, the mutant room with its copying guns, and the skewer. Each watches a box (centre and
// size) every physics step and runs while a segment is inside it (trap_machine.h).
#include "engine/core/curve.h"
#include "game/machines/trap_machine.h"

#include <vector>

namespace bb {
class LineRenderer;
class ParticleEmitter;
}  // namespace bb

namespace bb::game {

// A pool that eats every segment falling into its trigger.
class AcidPool : public Component {
  BB_COMPONENT(AcidPool)
 public:
  static void declare(Fields&) {}
  void onTriggerEnter(Collider& other) override;
};

// What an acid drop does where it lands: a segment it hits is eaten by the acid.
class AcidRain : public Component {
  BB_COMPONENT(AcidRain)
 public:
  static void declare(Fields&) {}
  void onParticleCollision(const ParticleHit& hit) override;
};

// Acid rain that falls while the room is occupied.
class AcidRoom : public TrapMachine {
  BB_COMPONENT(AcidRoom)
 public:
  std::vector<Ref<ParticleEmitter>> acidRains;
  Ref<SceneObject> centre;
  glm::vec2 size{2, 2};

  static void declare(Fields& f);
  const char* kind() const override { return "acid room"; }
  bool running() const override { return isActive_; }
  void fixedUpdate() override;

 private:
  bool isActive_ = false;
};

// The watched area that switches the laser.
class LaserRoom : public TrapMachine {
  BB_COMPONENT(LaserRoom)
 public:
  bool isActive = false;  // occupied, as of the last physics step
  Ref<SceneObject> center;
  glm::vec3 size{2, 2, 0};

  static void declare(Fields& f);
  const char* kind() const override { return "laser room"; }
  bool running() const override { return isActive; }
  void fixedUpdate() override;
};

class MutantGunController;

// Guns that turn, wait and shoot copies of whatever they hit while the room is occupied.
class MutantMachine : public TrapMachine {
  BB_COMPONENT(MutantMachine)
 public:
  Ref<SceneObject> center;
  glm::vec3 size{2, 2, 0};
  std::vector<Ref<MutantGunController>> guns;
  bool isActive = false;

  static void declare(Fields& f);
  const char* kind() const override { return "mutant room"; }
  bool running() const override { return isActive; }
  void fixedUpdate() override;
};

class MutantGunController : public Component {
  BB_COMPONENT(MutantGunController)
 public:
  Ref<SceneObject> gun;   // the gun body, turned to aim
  bool isActive = false;  // may start a new cycle
  float minAngle = -30, maxAngle = 30;
  Ref<LineRenderer> lineRenderer;
  Ref<SceneObject> shotPoint;  // the beam runs along its right direction
  TemplateRef mutantEffect;
  std::string mutantSound;

  static constexpr float kTurnSeconds = 2;
  static constexpr float kBeamSeconds = 0.15f;

  static void declare(Fields& f);

  // Turn, wait 1-4 s, shoot, wait 1-4 s, then again while active. Started by the machine, whose
  // routine it is; later cycles are the gun's own.
  Routine changeRotation();
  // One ray from the shot point: a copy of the object or body part it hits, left where it was hit.
  void shot();
  float currentAngle() const { return currentAngle_; }
  int copiesMade() const { return copies_; }

  void onStart() override;

 private:
  void setAim(float degrees);
  Ref<Rigidbody2D> rb_;
  float currentAngle_ = 0;
  int copies_ = 0;
};

// Two spiked arms that close on what is inside, hold 3 s, open, rest 2 s and close again while
// it stays.
class Skewer : public TrapMachine {
  BB_COMPONENT(Skewer)
 public:
  Ref<Rigidbody2D> leftArm, rightArm;
  Ref<SceneObject> leftStart, leftEnd, rightStart, rightEnd;
  bool isActive = false;
  std::string slashSound;
  Curve curve = Curve::constant(1);  // speed profile of the closing stroke
  float speed = 5;
  Ref<SceneObject> center;
  glm::vec3 size{2, 2, 0};

  static constexpr float kHoldSeconds = 3;
  static constexpr float kOpenPerSecond = 0.5f;
  static constexpr float kRestSeconds = 2;

  static void declare(Fields& f);
  const char* kind() const override { return "skewer"; }
  bool running() const override { return slashing_; }
  // The arms' blend: 0 open, 1 closed.
  float closing() const { return t_; }

  void onStart() override;
  void fixedUpdate() override;

 private:
  Routine cycle();
  void moveArms();
  bool slashing_ = false;
  float t_ = 0;
};

}  // namespace bb::game
