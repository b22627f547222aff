#pragma once
// A weapon a character can hold. It is free until a weaponless living character touches it while
// auto-attack is on; then it attaches itself to that character's hands and the character fights
// with it. It is released when its holder dies or is destroyed (and by each kind when the arm it
// needs is lost, or when auto-attack goes off); the holder then goes back to fighting bare-handed.
// The kinds (one- and two-hand blades and guns) say how the weapon is held and swung or fired.
#include "engine/core/engine.h"

#include <vector>

namespace bb {
class Collider;
struct Collision;
}  // namespace bb

namespace bb::game {

class RagdollController;

// Abstract: only its kinds are components.
class RagdollWeapon : public Component {
 public:
  Ref<RagdollController> currentController;        // the holder, or none
  Ref<RagdollController> currentTargetController;  // the character being shot at, or none
  bool hasPicked = false;                          // the weapon is held

  static void declare(Fields& f);

  // The character picks the weapon up: it becomes the holder's weapon, and the two no longer
  // collide.
  virtual void applyToRagdoll(RagdollController& target);
  // Lets go: the two collide again and the holder goes back to the attack state bare-handed.
  virtual void releaseWeapon();
  // Released when the holder is gone or dead.
  virtual void updateController();
  // A blow at the target's head (blades) or a shot at the target (guns); nothing in the base.
  virtual void attack(SceneObject& /*targetHead*/) {}
  virtual void attack(RagdollController& /*target*/) {}
  // Every collider of the weapon and its children.
  std::vector<Collider*> getAllObjectColliders() const;

  // Pick-up by contact: a segment of a living, weaponless character touched the free weapon
  // while auto-attack is on, and the character has the arms the weapon needs. The character
  // takes it and starts fighting with it; true when that happened.
  bool checkAutoAttack(const Collision& contact);
  // Whether holding it takes both arms (else the right arm).
  virtual bool needsBothArms() const { return true; }

  void update() override;
  // Erased while held: the holder fights on bare-handed.
  void onDestroy() override;

 private:
  void ignoreHolder(RagdollController& holder, bool ignore);
};

}  // namespace bb::game
