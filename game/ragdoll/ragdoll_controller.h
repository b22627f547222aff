#pragma once
// A ragdoll character: the root of a tree of segments (each with a BodyPart) joined by hinges.
// It joins the HUD's live-character list on its first frame and leaves it when it dies and when
// it is destroyed; it switches its segments' Balance off when it dies or is held, and dresses its
// unhurt segments when a clothing item touches it.
#include "engine/core/engine.h"
#include "game/body/character.h"

#include <vector>

namespace bb {
class Collider;
class HingeJoint2D;
class Rigidbody2D;
}  // namespace bb

namespace bb::game {

class Balance;
class BodyPart;
class RagdollWeapon;
class ClothingAttachController;

class RagdollController : public Character {
  BB_COMPONENT(RagdollController)
 public:
  int characterIndex = 0;  // selects the clothing sprites: 0 man, 1 woman, 2 robot, 3 golem
  std::string state;
  std::string attackUpdater;
  float attackForce = 10000;
  // Limbs as the joints that hold them: element 0 the upper, 1 the lower segment (torso: upper,
  // middle). A limb whose joint is gone has fallen off.
  Ref<HingeJoint2D> head;
  std::vector<Ref<HingeJoint2D>> leftHands, rightHands, leftLegs, rightLegs, bodies;
  // The hips: the segment every other one hangs from, so no joint of its own names it.
  Ref<BodyPart> lowerBody;
  Ref<BodyPart> ragdollHead;
  Ref<Rigidbody2D> firstHand, secondHand, firstFoot, secondFoot;
  Ref<SceneObject> firstHandGrabTransform, secondHandGrabTransform;
  Ref<Balance> upperRightHand, lowerRightHand;
  Ref<RagdollWeapon> currentWeapon;  // the weapon held now, or none
  std::vector<Ref<HingeJoint2D>> handJoints;
  bool clothApplied = false;
  float attackRange = 14;
  Ref<Rigidbody2D> leftFoot, rightFoot;
  bool isHolding = false;
  bool isAlive = true;

  static void declare(Fields& f);

  bool leftHandValid() const { return valid(leftHands); }
  bool rightHandValid() const { return valid(rightHands); }
  bool leftLegValid() const { return valid(leftLegs); }
  bool rightLegValid() const { return valid(rightLegs); }

  // The character dies: it goes limp and leaves the live list. It does not test whether it was
  // already dead, so a second death is announced again (the HUD removes only what it lists).
  void die() override;
  // Enters a new attack state: after picking up or releasing a weapon, and when auto-attack
  // comes on.
  void enterAttackState();
  // Held (or dead): every Balance of the character lets go at once.
  void stopBalance() override;
  // Let go: balance ramps back if the character is alive.
  void recoverBalance() override;
  // Every collider of the character, in hierarchy order.
  std::vector<Collider*> getColliders() const;
  // The segment fell off: it and the segments still hanging from it collide from now on with the
  // rest of the body (the parts of a character otherwise never collide with each other). With
  // the head and torso at once, so that they push out a limb that fell off inside them; with
  // another limb, which in a side view lies over it, once the two have come clear of each other,
  // so that two limbs in one place do not wedge together.
  void collideWithCutOff(BodyPart& segment) override;
  // Dresses the unhurt segments with the clothing set of this character.
  void applyCloth(ClothingAttachController& cloth) override;

  bool alive() const override { return isAlive; }
  int clothingIndex() const override { return characterIndex; }
  bool dressed() const override { return clothApplied; }

  void onStart() override;
  void update() override;
  void onDestroy() override;

 private:
  // A cut-off collider and a limb's collider that overlapped when it fell off: they collide once
  // their bounds are apart.
  struct PendingContact {
    Ref<Collider> cutOff, limb;
  };
  std::vector<PendingContact> pendingContacts_;
  // The head and torso segments' objects.
  std::vector<const SceneObject*> trunk() const;
  static bool valid(const std::vector<Ref<HingeJoint2D>>& joints);
  void ignoreOwnContacts();
};

}  // namespace bb::game
