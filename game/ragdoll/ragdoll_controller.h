#pragma once
// A ragdoll character: the root of a tree of segments (each with a BodyPart) joined by hinges.
// It joins the HUD's live-character list on its first frame and leaves it when it dies and when
// it is destroyed; it switches its segments' Balance off when it dies or is held, and dresses its
// unhurt segments when a clothing item touches it.
#include "engine/core/engine.h"
#include "game/body/character.h"

#include <memory>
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
class RagdollControllerState;
class TakeDamageBehavior;
class AutoAttackManager;

class RagdollController : public Character {
  BB_COMPONENT(RagdollController)
 public:
  int characterIndex = 0;  // selects the clothing sprites: 0 man, 1 woman, 2 robot, 3 golem
  // The melee damage components on the character's own fists and feet: they deal blows only
  // while auto-attack is on (switched through AttackSwitch when the component implements it).
  std::vector<Ref<TakeDamageBehavior>> autoAttackPaths;
  std::string state;  // the behaviour state's name, for inspection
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
  float attackRange = 14;  // how far from the head enemies and free weapons are seen
  // Walking: one foot pushes for moveStep seconds, then the other; a hop every jumpDuration.
  bool moveLeft = false, moveRight = false;
  bool jumping = false;  // only while a hop is being applied
  float jumpForce = 1000;
  bool changeFoot = false;  // which foot pushes next: true left, false right
  float delta = 0;
  float force = 10;
  float moveStep = 1;
  float jumpDuration = 1;
  float jumpDelta = 0;
  Ref<Rigidbody2D> leftFoot, rightFoot;
  bool isHolding = false;
  bool isAlive = true;
  int blowsDealt = 0;                     // blows that landed on a character from this one's fists, feet or weapon
  std::vector<std::string> weaponsTaken;  // the names of the weapons it has taken up, each once, in order
  std::shared_ptr<RagdollControllerState> currentState;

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
  // Leaves the current state and enters the new one.
  void changeState(std::shared_ptr<RagdollControllerState> next);

  // Walks towards the target (none: stands).
  void moveToTarget(const SceneObject* target);
  void stopMoving() { moveLeft = moveRight = false; }
  // +1 when the target is right of the head, else -1.
  float targetDirection(const SceneObject& target) const;
  glm::vec2 headPosition() const;
  // The nearest living other character whose head is within attackRange, earlier in the live
  // list on a tie; none when this one is dead.
  RagdollController* getEnemy() const;
  // The nearest free weapon within attackRange, the earlier one on a tie.
  RagdollWeapon* getWeapon() const;
  // A hop: each valid leg's foot is pushed up and a little sideways.
  void jump();
  // The switch flipped: fight (fists and feet armed), or drop the weapon and stand.
  void onAutoAttackChanged(bool active);
  // Aiming a gun frees the arms from their joint limits; lowering it puts them back.
  void freeHand();
  void limitHand();
  // The head segment's object, or none when it is gone.
  SceneObject* headObject() const;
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
  Ref<AutoAttackManager> switch_;
  int switchHandler_ = 0;
  Subscription<Component*> blows_;
  void walk(float dt);
  void setAutoAttackPaths(bool active);
  // The head and torso segments' objects.
  std::vector<const SceneObject*> trunk() const;
  static bool valid(const std::vector<Ref<HingeJoint2D>>& joints);
  void ignoreOwnContacts();
};

}  // namespace bb::game
