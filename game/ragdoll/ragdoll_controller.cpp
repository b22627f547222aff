#include "game/ragdoll/ragdoll_controller.h"

#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/sprite_renderer.h"
#include "game/app/ui_controller.h"
#include "game/body/body_path.h"
#include "game/body/body_path_state.h"
#include "game/body/body_texture_handle.h"
#include "game/body/cloth_sprite_data.h"
#include "game/body/clothing_attach_controller.h"
#include "game/ragdoll/balance.h"

namespace bb::game {

void RagdollController::declare(Fields& f) {
  f.field("CharacterIndex", &RagdollController::CharacterIndex)
      .field("State", &RagdollController::State)
      .field("attackUpdater", &RagdollController::attackUpdater)
      .field("AttackForce", &RagdollController::AttackForce)
      .field("head", &RagdollController::head)
      .field("leftHands", &RagdollController::leftHands)
      .field("rightHands", &RagdollController::rightHands)
      .field("leftFoots", &RagdollController::leftFoots)
      .field("rightFoots", &RagdollController::rightFoots)
      .field("bodys", &RagdollController::bodys)
      .field("lowerBody", &RagdollController::lowerBody)
      .field("ragdollHead", &RagdollController::ragdollHead)
      .field("firstHand", &RagdollController::firstHand)
      .field("secondHand", &RagdollController::secondHand)
      .field("firstFoot", &RagdollController::firstFoot)
      .field("secondFoot", &RagdollController::secondFoot)
      .field("firstHandGrabTransform", &RagdollController::firstHandGrabTransform)
      .field("secondHandGrabTransfom", &RagdollController::secondHandGrabTransfom)
      .field("upperRigtHand", &RagdollController::upperRigtHand)
      .field("lowerRightHand", &RagdollController::lowerRightHand)
      .field("handJoints", &RagdollController::handJoints)
      .field("clothApplied", &RagdollController::clothApplied)
      .field("attackRange", &RagdollController::attackRange)
      .field("leftFoot", &RagdollController::leftFoot)
      .field("rightFoot", &RagdollController::rightFoot);
}

namespace {
// The joint is there and not on its way out (a destroyed component lingers until the next safe
// point, but its object no longer lists it).
bool present(const Ref<HingeJoint2D>& joint) {
  HingeJoint2D* j = joint.get();
  if (!j || j->object().isDestroying()) return false;
  for (HingeJoint2D* listed : j->object().getComponents<HingeJoint2D>())
    if (listed == j) return true;
  return false;
}
}  // namespace

bool RagdollController::valid(const std::vector<Ref<HingeJoint2D>>& joints) {
  for (auto& j : joints)
    if (!present(j)) return false;
  return true;
}

std::vector<Collider*> RagdollController::GetCollider2Ds() const {
  return object().getComponentsInChildren<Collider>(true);
}

void RagdollController::ignoreOwnContacts() {
  // Parts of one character never collide with each other; each segment records the colliders
  // after it, which its cut state turns back on.
  std::vector<Collider*> all = GetCollider2Ds();
  PhysicsWorld& world = engine().system<PhysicsWorld>();
  for (std::size_t i = 0; i < all.size(); ++i) {
    BodyPath* part = all[i]->object().getComponent<BodyPath>();
    for (std::size_t j = i + 1; j < all.size(); ++j) {
      if (part) part->igroneCollision.emplace_back(all[j]);
      world.ignoreCollision(*all[i], *all[j], true);
    }
  }
}

void RagdollController::onStart() {
  ignoreOwnContacts();
  if (UIController::Instance) UIController::Instance->UpdateActorCount.raise(this, true);
}

void RagdollController::Dead() {
  isalive = false;
  if (UIController::Instance) UIController::Instance->UpdateActorCount.raise(this, false);
  StopBalance();
}

void RagdollController::StopBalance() {
  isHolding = true;
  for (Balance* b : object().getComponentsInChildren<Balance>(true)) b->StopBalance();
}

void RagdollController::RevoverBalance() {
  isHolding = false;
  if (!isalive) return;
  for (Balance* b : object().getComponentsInChildren<Balance>(true)) b->PlayBalance();
}

void RagdollController::onDestroy() {
  // Raised again on destruction; the HUD removes only what it still lists.
  if (UIController::Instance) UIController::Instance->UpdateActorCount.raise(this, false);
}

// ---------------------------------------------------------------- dressing

namespace {
bool unhurt(const BodyPath* part) {
  if (!part || !part->currentState) return false;
  const BodyPathState& state = *part->currentState;  // typeid(*shared_ptr) would be evaluated for effects
  return typeid(state) == typeid(BodyFullPathState);
}

// Dresses one segment; true when it was dressed.
bool dress(BodyPath* part, const SpritePtr& cloth) {
  if (!part || !cloth || !unhurt(part)) return false;
  auto* r = part->getComponent<SpriteRenderer>();
  if (!r) return false;
  // The clothing art holds only the clothes: the segment shows its own picture (wounds and all)
  // with the clothes drawn over it.
  SpritePtr dressed = r->sprite ? dressedSprite(*r->sprite, *cloth) : cloth;
  if (BodyTextureHandle* p = part->textureHandle.get())
    p->AppyTexture(dressed);
  else
    r->sprite = dressed;
  return true;
}

BodyPath* partOf(const Ref<HingeJoint2D>& joint) {
  if (!present(joint)) return nullptr;  // the segment fell off
  return joint->getComponent<BodyPath>();
}

BodyPath* partAt(const std::vector<Ref<HingeJoint2D>>& joints, std::size_t i) {
  return i < joints.size() ? partOf(joints[i]) : nullptr;
}
}  // namespace

void RagdollController::ApplyCloth(ClothingAttachController& m_cloth) {
  if (clothApplied) return;
  if (CharacterIndex < 0 || static_cast<std::size_t>(CharacterIndex) >= m_cloth.spriteDatas.size()) return;
  const ClothSpriteData& set = m_cloth.spriteDatas[static_cast<std::size_t>(CharacterIndex)];
  clothApplied = true;

  BodyPath* headPart = partOf(head);
  bool headDressed = dress(headPart, set.sprt_head);
  for (const auto* arm : {&leftHands, &rightHands}) {
    dress(partAt(*arm, 0), set.sprt_upper_hand);
    dress(partAt(*arm, 1), set.sprt_lower_hand);
  }
  dress(partAt(bodys, 0), set.sprt_upper_body);
  dress(partAt(bodys, 1), set.sprt_middle_body);
  // The hips hang from nothing: they are dressed through the third torso joint when a character
  // has one, else as the segment everything hangs from.
  BodyPath* hips = bodys.size() > 2 ? partAt(bodys, 2) : lowerBody.get();
  dress(hips, set.sprt_lower_body);
  dress(partAt(leftFoots, 0), set.sprt_upper_foot);
  bool rightUpperLegDressed = dress(partAt(rightFoots, 0), set.sprt_upper_foot);
  dress(partAt(leftFoots, 1), set.sprt_lower_foot);
  dress(partAt(rightFoots, 1), set.sprt_lower_foot);

  // A hat or helmet hangs from an unhurt head, renderer or not.
  bool headTest = headPart && set.sprt_head && unhurt(headPart);
  if ((headDressed || headTest) && !m_cloth.headAttach.empty()) {
    SceneObject& h = headPart->object();
    if (SceneObject* hat =
            engine().instantiate(m_cloth.headAttach, h.transform().position2(), h.transform().rotation(), &h)) {
      hat->transform().setLocalPosition(glm::vec3(0, -0.35f, 0));
      if (auto* j = hat->getComponent<HingeJoint2D>()) j->connectedBody = h.getComponent<Rigidbody2D>();
    }
  }
  if (rightUpperLegDressed && m_cloth.flipUpperLeg)
    if (auto* r = partAt(rightFoots, 0)->getComponent<SpriteRenderer>()) r->flipX = !r->flipX;
}

}  // namespace bb::game
