#pragma once
// How a fighter in the attack state fights, chosen by the weapon it holds: bare-handed it punches
// and kicks (and fetches a weapon when one is in range), with a blade it swings at a rhythm, with
// a gun it keeps its distance and shoots in bursts. Distances are between the two heads.
namespace bb {
class Random;
}

namespace bb::game {

class RagdollAttackState;
class RagdollController;

class RagdollAttackUpdater {
 public:
  virtual ~RagdollAttackUpdater() = default;
  virtual void beginUpdate(RagdollAttackState& /*attack*/) {}
  // The base writes the updater's name into the fighter's attackUpdater; every updater calls it.
  virtual void updateAttack(RagdollAttackState& attack);
  virtual void exitAttack(RagdollAttackState& /*attack*/) {}
  virtual const char* name() const = 0;
};

class FreehandUpdater : public RagdollAttackUpdater {
 public:
  float attackForce = 10000;
  float deltaAttack = 0;
  float attackDuration = 1;
  float attackDistance = 2;

  void updateAttack(RagdollAttackState& attack) override;
  const char* name() const override { return "FreehandUpdater"; }
  // A punch or kick at the enemy: a draw from 0 to 98 picks a punch (50 < a <= 74, with a hop),
  // a kick (a <= 50) or nothing; the limb on the enemy's side is pushed towards it.
  static void strike(RagdollController& fighter, RagdollController& enemy, int draw);
};

// Swings the held blade every attackDuration seconds once the enemy is within attackDistance.
class MeleeUpdater : public RagdollAttackUpdater {
 public:
  float deltaAttack = 0;
  float attackDuration = 1;
  float attackDistance = 1.5f;

  void updateAttack(RagdollAttackState& attack) override;

 protected:
  // Drawn anew at each swing by the two-hand blade's updater.
  virtual void swung(Random& /*random*/) {}
};

class SingleHandUpdater : public MeleeUpdater {
 public:
  const char* name() const override { return "SingleHandUpdater"; }
};

class DualHandUpdater : public MeleeUpdater {
 public:
  const char* name() const override { return "DualHandUpdater"; }

 protected:
  void swung(Random& random) override;
};

// Closes in until one unit inside its distance, then stands and shoots, pausing one to three
// seconds after every burst of delayCount + 1 shots.
class RangedUpdater : public RagdollAttackUpdater {
 public:
  int shotCount = 0;
  int delayCount = 3;
  float deltaWaiting = 0;
  float deltaAttack = 0;
  float attackDuration = 1;
  float attackDistance = 8;
  bool isMoving = false;

  void beginUpdate(RagdollAttackState& attack) override;
  void updateAttack(RagdollAttackState& attack) override;
};

class RangedSingleHandUpdater : public RangedUpdater {
 public:
  const char* name() const override { return "RangedSingleHandUpdater"; }
};

class RagdollRangedDualHandUpdater : public RangedUpdater {
 public:
  // Also takes the gun's own time between shots, and shoots at once.
  void beginUpdate(RagdollAttackState& attack) override;
  const char* name() const override { return "RagdollRangedDualHandUpdater"; }
};

}  // namespace bb::game
