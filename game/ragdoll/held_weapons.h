#pragma once
// The kinds of weapon a character can hold. One-hand blades and guns are carried at the right
// hand's grip point and swung or aimed with the right arm's balance; two-hand blades and guns
// hang from both hands on distance joints. Blades swing as routines that advance once a frame;
// guns fire through the item's firearm component.
#include "engine/core/routine.h"
#include "game/ragdoll/ragdoll_weapon.h"

#include <glm/vec2.hpp>

namespace bb {
class DistanceJoint2D;
class HingeJoint2D;
class Rigidbody2D;
}  // namespace bb

namespace bb::game {

class Firearm;

// The item's firearm component, or none.
Firearm* firearmOf(SceneObject& item);

class RagdollSingleHandWeapon : public RagdollWeapon {
  BB_COMPONENT(RagdollSingleHandWeapon)
 public:
  Ref<Rigidbody2D> rb;
  Ref<HingeJoint2D> upperHingeJoint;  // the holder's right upper arm, its limits off while held
  float attackTime = 0.5f;            // seconds for each half of a swing
  bool isOnAttack = false;

  static void declare(Fields& f);

  // Refused by a holder without both right-arm balances.
  void applyToRagdoll(RagdollController& target) override;
  void releaseWeapon() override;
  void updateController() override;
  void attack(SceneObject& targetHead) override;
  bool needsBothArms() const override { return false; }

  // The right upper arm's target angle at swing progress t, winding up (towards the target) or
  // coming back.
  static float swingAngle(bool left, bool windUp, float t);

  void onStart() override;
  void onCollisionEnter(const Collision& c) override { checkAutoAttack(c); }

 private:
  Routine swing(bool left);
};

class RagdollDualHandWeapon : public RagdollWeapon {
  BB_COMPONENT(RagdollDualHandWeapon)
 public:
  glm::vec2 firstGrab{0, 0}, secondGrab{0.2f, 0};  // grip positions on the weapon (local)
  Ref<DistanceJoint2D> firstJoint, secondJoint;
  float attackTime = 0.5f;
  bool isOnAttack = false;

  static void declare(Fields& f);

  void applyToRagdoll(RagdollController& target) override;
  void releaseWeapon() override;
  // Let go when an arm it hangs from is lost.
  void updateController() override;
  void attack(SceneObject& targetHead) override;

  // The weapon's angle at swing progress t: 150 to -45 degrees at a target on the right, back
  // the other way at one on the left.
  static float swingAngle(bool right, float t);

  void onCollisionEnter(const Collision& c) override { checkAutoAttack(c); }

 private:
  Routine swing(bool right);
};

class RagdollRangedSingleHand : public RagdollWeapon {
  BB_COMPONENT(RagdollRangedSingleHand)
 public:
  Ref<Rigidbody2D> rb;
  glm::vec2 lastJoint{0, 0};  // the right hand's hinge limits before pick-up
  bool handLock = false;      // aiming

  static void declare(Fields& f);

  void applyToRagdoll(RagdollController& target) override;
  void releaseWeapon() override;
  void updateController() override;
  void attack(RagdollController& target) override;
  bool needsBothArms() const override { return false; }

  void onCollisionEnter(const Collision& c) override;

 private:
  void hasAttack();
  void freeAttack();
};

class RagdollRangedDualHandWeapon : public RagdollWeapon {
  BB_COMPONENT(RagdollRangedDualHandWeapon)
 public:
  glm::vec2 firstGrab{0, 0}, secondGrab{0.3f, 0};
  Ref<DistanceJoint2D> firstJoint, secondJoint;
  Ref<Rigidbody2D> rb;
  bool armLeft = false;  // held facing left
  float lastAngle = 0, angle = 0;

  static void declare(Fields& f);

  void applyToRagdoll(RagdollController& target) override;
  void releaseWeapon() override;
  void updateController() override;
  void attack(RagdollController& target) override;

  void armLeftSide();
  void armRightSide();

  void onCollisionEnter(const Collision& c) override;
};

// A gun that a scene puts into one chosen character's hands on its first frame.
class RagdollTwoHandGunWeapon : public RagdollWeapon {
  BB_COMPONENT(RagdollTwoHandGunWeapon)
 public:
  Ref<DistanceJoint2D> firstPoint, secondPoint;
  glm::vec2 firstGrab{0, 0}, secondGrab{0.3f, 0};
  Ref<RagdollController> debugRagdoll;

  static void declare(Fields& f);

  void applyToRagdoll(RagdollController& target) override;
  void onStart() override;
};

}  // namespace bb::game
