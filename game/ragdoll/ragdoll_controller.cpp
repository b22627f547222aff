#include "game/ragdoll/ragdoll_controller.h"

#include "engine/physics/joint.h"
#include "engine/physics/rigid_body_2d.h"
#include "game/app/ui_controller.h"

namespace bb::game {

void RagdollController::declare(Fields& f) {
  f.field("CharacterIndex", &RagdollController::CharacterIndex)
      .field("AttackForce", &RagdollController::AttackForce)
      .field("head", &RagdollController::head)
      .field("leftHands", &RagdollController::leftHands)
      .field("rightHands", &RagdollController::rightHands)
      .field("leftFoots", &RagdollController::leftFoots)
      .field("rightFoots", &RagdollController::rightFoots)
      .field("bodys", &RagdollController::bodys)
      .field("firstHand", &RagdollController::firstHand)
      .field("secondHand", &RagdollController::secondHand)
      .field("firstFoot", &RagdollController::firstFoot)
      .field("secondFoot", &RagdollController::secondFoot)
      .field("leftFoot", &RagdollController::leftFoot)
      .field("rightFoot", &RagdollController::rightFoot);
}

bool RagdollController::valid(const std::vector<Ref<HingeJoint2D>>& joints) {
  for (auto& j : joints)
    if (!j) return false;
  return true;
}

void RagdollController::onStart() {
  if (UIController::Instance) UIController::Instance->UpdateActorCount.raise(this, true);
}

void RagdollController::Dead() {
  if (!isalive) return;
  isalive = false;
  if (UIController::Instance) UIController::Instance->UpdateActorCount.raise(this, false);
}

void RagdollController::onDestroy() {
  // Raised again on destruction; the HUD removes only what it still lists.
  if (UIController::Instance) UIController::Instance->UpdateActorCount.raise(this, false);
}

}  // namespace bb::game
