#pragma once
// A ragdoll character: the root of a tree of segments (each with a BodyPath) joined by hinges.
// It joins the HUD's live-character list on its first frame and leaves it when it dies and when
// it is destroyed; it switches its segments' Balance off when it dies or is held, and dresses its
// unhurt segments when a clothing item touches it.
#include "engine/core/engine.h"

#include <vector>

namespace bb {
class Collider;
class HingeJoint2D;
class Rigidbody2D;
}  // namespace bb

namespace bb::game {

class Balance;
class BodyPath;
class ClothingAttachController;

class RagdollController : public Component {
  BB_COMPONENT(RagdollController)
 public:
  int CharacterIndex = 0;  // selects the clothing sprites: 0 man, 1 woman, 2 robot, 3 golem
  std::string State;
  std::string attackUpdater;
  float AttackForce = 10000;
  // Limbs as the joints that hold them: element 0 the upper, 1 the lower segment (torso: upper,
  // middle). A limb whose joint is gone has fallen off.
  Ref<HingeJoint2D> head;
  std::vector<Ref<HingeJoint2D>> leftHands, rightHands, leftFoots, rightFoots, bodys;
  // The hips: the segment every other one hangs from, so no joint of its own names it.
  Ref<BodyPath> lowerBody;
  Ref<BodyPath> ragdollHead;
  Ref<Rigidbody2D> firstHand, secondHand, firstFoot, secondFoot;
  Ref<SceneObject> firstHandGrabTransform, secondHandGrabTransfom;
  Ref<Balance> upperRigtHand, lowerRightHand;
  std::vector<Ref<HingeJoint2D>> handJoints;
  bool clothApplied = false;
  float attackRange = 14;
  Ref<Rigidbody2D> leftFoot, rightFoot;
  bool isHolding = false;
  bool isalive = true;

  static void declare(Fields& f);

  bool LeftHandValid() const { return valid(leftHands); }
  bool RightHandValid() const { return valid(rightHands); }
  bool LeftLegValid() const { return valid(leftFoots); }
  bool RightLegValid() const { return valid(rightFoots); }

  // The character dies: it goes limp and leaves the live list. It does not test whether it was
  // already dead, so a second death is announced again (the HUD removes only what it lists).
  virtual void Dead();
  // Held (or dead): every Balance of the character lets go at once.
  void StopBalance();
  // Let go: balance ramps back if the character is alive.
  void RevoverBalance();
  // Every collider of the character, in hierarchy order.
  std::vector<Collider*> GetCollider2Ds() const;
  // Dresses the unhurt segments with the clothing set of this character.
  void ApplyCloth(ClothingAttachController& m_cloth);

  void onStart() override;
  void onDestroy() override;

 private:
  static bool valid(const std::vector<Ref<HingeJoint2D>>& joints);
  void ignoreOwnContacts();
};

}  // namespace bb::game
