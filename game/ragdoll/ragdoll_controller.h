#pragma once
// A ragdoll character: the root of a tree of segments joined by hinges. It joins the HUD's
// live-character list on its first frame and leaves it when it dies and when it is destroyed.
#include "engine/core/engine.h"

namespace bb {
class HingeJoint2D;
class Rigidbody2D;
}  // namespace bb

namespace bb::game {

class RagdollController : public Component {
  BB_COMPONENT(RagdollController)
 public:
  int CharacterIndex = 0;
  float AttackForce = 10000;
  Ref<HingeJoint2D> head;
  std::vector<Ref<HingeJoint2D>> leftHands, rightHands, leftFoots, rightFoots, bodys;
  Ref<Rigidbody2D> firstHand, secondHand, firstFoot, secondFoot;
  Ref<Rigidbody2D> leftFoot, rightFoot;
  bool isHolding = false;
  bool isalive = true;

  static void declare(Fields& f);

  bool LeftHandValid() const { return valid(leftHands); }
  bool RightHandValid() const { return valid(rightHands); }
  bool LeftLegValid() const { return valid(leftFoots); }
  bool RightLegValid() const { return valid(rightFoots); }

  // The character dies: it leaves the live list (once).
  virtual void Dead();

  void onStart() override;
  void onDestroy() override;

 private:
  static bool valid(const std::vector<Ref<HingeJoint2D>>& joints);
};

}  // namespace bb::game
