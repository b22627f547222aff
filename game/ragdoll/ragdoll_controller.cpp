#include "game/ragdoll/ragdoll_controller.h"

#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/sprite_renderer.h"
#include "game/body/body_part.h"
#include "game/body/body_part_state.h"
#include "game/body/body_texture_handle.h"
#include "game/body/cloth_sprite_data.h"
#include "game/body/clothing_attach_controller.h"
#include "game/body/game_stats.h"
#include "game/ragdoll/balance.h"
#include "game/ragdoll/character_roster.h"

#include <algorithm>

namespace bb::game {

void RagdollController::declare(Fields& f) {
  f.field("characterIndex", &RagdollController::characterIndex)
      .field("state", &RagdollController::state)
      .field("attackUpdater", &RagdollController::attackUpdater)
      .field("attackForce", &RagdollController::attackForce)
      .field("head", &RagdollController::head)
      .field("leftHands", &RagdollController::leftHands)
      .field("rightHands", &RagdollController::rightHands)
      .field("leftLegs", &RagdollController::leftLegs)
      .field("rightLegs", &RagdollController::rightLegs)
      .field("bodies", &RagdollController::bodies)
      .field("lowerBody", &RagdollController::lowerBody)
      .field("ragdollHead", &RagdollController::ragdollHead)
      .field("firstHand", &RagdollController::firstHand)
      .field("secondHand", &RagdollController::secondHand)
      .field("firstFoot", &RagdollController::firstFoot)
      .field("secondFoot", &RagdollController::secondFoot)
      .field("firstHandGrabTransform", &RagdollController::firstHandGrabTransform)
      .field("secondHandGrabTransform", &RagdollController::secondHandGrabTransform)
      .field("upperRightHand", &RagdollController::upperRightHand)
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

std::vector<Collider*> RagdollController::getColliders() const {
  return object().getComponentsInChildren<Collider>(true);
}

namespace {
// Whether the object hangs from `top` through hinges that still hold (or is `top`).
bool hangsFrom(SceneObject& object, const SceneObject& top) {
  SceneObject* at = &object;
  // A character has a dozen segments; the bound only guards against a loop of joints.
  for (int depth = 0; at && depth < 64; ++depth) {
    if (at == &top) return true;
    HingeJoint2D* hinge = at->getComponent<HingeJoint2D>();
    if (!hinge || !present(Ref<HingeJoint2D>(hinge)) || !hinge->enabled()) return false;
    Rigidbody2D* up = hinge->connectedBody.get();
    at = up ? &up->object() : nullptr;
  }
  return false;
}
}  // namespace

std::vector<const SceneObject*> RagdollController::trunk() const {
  std::vector<const SceneObject*> objects;
  auto add = [&](const Ref<HingeJoint2D>& j) {
    if (HingeJoint2D* joint = j.get()) objects.push_back(&joint->object());
  };
  add(head);
  for (const auto& j : bodies) add(j);
  if (BodyPart* hips = lowerBody.get()) objects.push_back(&hips->object());
  return objects;
}

void RagdollController::collideWithCutOff(BodyPart& segment) {
  std::vector<Collider*> piece, rest;
  for (Collider* c : getColliders()) (hangsFrom(c->object(), segment.object()) ? piece : rest).push_back(c);
  const std::vector<const SceneObject*> trunkObjects = trunk();
  auto inTrunk = [&](const Collider& c) {
    return std::find(trunkObjects.begin(), trunkObjects.end(), &c.object()) != trunkObjects.end();
  };
  PhysicsWorld& world = engine().system<PhysicsWorld>();
  for (Collider* a : piece)
    for (Collider* b : rest) {
      if (inTrunk(*b) || !a->bounds().intersects(b->bounds()))
        world.ignoreCollision(*a, *b, false);
      else
        pendingContacts_.push_back({a, b});
    }
}

void RagdollController::update() {
  if (pendingContacts_.empty()) return;
  PhysicsWorld& world = engine().system<PhysicsWorld>();
  std::erase_if(pendingContacts_, [&](const PendingContact& p) {
    Collider* a = p.cutOff.get();
    Collider* b = p.limb.get();
    if (!a || !b) return true;
    if (a->bounds().intersects(b->bounds())) return false;
    world.ignoreCollision(*a, *b, false);
    return true;
  });
}

void RagdollController::ignoreOwnContacts() {
  // Parts of one character never collide with each other; each segment records the colliders
  // after it, which its cut state turns back on.
  std::vector<Collider*> all = getColliders();
  PhysicsWorld& world = engine().system<PhysicsWorld>();
  for (std::size_t i = 0; i < all.size(); ++i) {
    BodyPart* part = all[i]->object().getComponent<BodyPart>();
    for (std::size_t j = i + 1; j < all.size(); ++j) {
      if (part) part->ignoreCollision.emplace_back(all[j]);
      world.ignoreCollision(*all[i], *all[j], true);
    }
  }
}

void RagdollController::onStart() {
  ignoreOwnContacts();
  if (CharacterRoster* roster = engine().findService<CharacterRoster>()) roster->actorCountChanged.raise(this, true);
}

void RagdollController::die() {
  if (isAlive) GameStats::of(engine()).characterKilled();
  isAlive = false;
  if (CharacterRoster* roster = engine().findService<CharacterRoster>()) roster->actorCountChanged.raise(this, false);
  stopBalance();
}

void RagdollController::enterAttackState() {
  // The behaviour states come with the fighting characters; until then a character stays passive.
}

void RagdollController::stopBalance() {
  isHolding = true;
  for (Balance* b : object().getComponentsInChildren<Balance>(true)) b->stopBalance();
}

void RagdollController::recoverBalance() {
  isHolding = false;
  if (!isAlive) return;
  for (Balance* b : object().getComponentsInChildren<Balance>(true)) b->playBalance();
}

void RagdollController::onDestroy() {
  // Raised again on destruction; the HUD removes only what it still lists.
  if (CharacterRoster* roster = engine().findService<CharacterRoster>()) roster->actorCountChanged.raise(this, false);
}

// ---------------------------------------------------------------- dressing

namespace {
bool unhurt(const BodyPart* part) {
  if (!part || !part->currentState) return false;
  const BodyPartState& state = *part->currentState;  // typeid(*shared_ptr) would be evaluated for effects
  return typeid(state) == typeid(BodyPartFullState);
}

// Dresses one segment; true when it was dressed.
bool dress(BodyPart* part, const SpritePtr& cloth) {
  if (!part || !cloth || !unhurt(part)) return false;
  auto* r = part->getComponent<SpriteRenderer>();
  if (!r) return false;
  // The clothing art holds only the clothes: the segment shows its own picture (wounds and all)
  // with the clothes drawn over it.
  SpritePtr dressed = r->sprite ? dressedSprite(*r->sprite, *cloth) : cloth;
  if (BodyTextureHandle* p = part->textureHandle.get())
    p->applyTexture(dressed);
  else
    r->sprite = dressed;
  return true;
}

BodyPart* partOf(const Ref<HingeJoint2D>& joint) {
  if (!present(joint)) return nullptr;  // the segment fell off
  return joint->getComponent<BodyPart>();
}

BodyPart* partAt(const std::vector<Ref<HingeJoint2D>>& joints, std::size_t i) {
  return i < joints.size() ? partOf(joints[i]) : nullptr;
}
}  // namespace

void RagdollController::applyCloth(ClothingAttachController& cloth) {
  if (clothApplied) return;
  if (characterIndex < 0 || static_cast<std::size_t>(characterIndex) >= cloth.spriteSets.size()) return;
  const ClothSpriteData& set = cloth.spriteSets[static_cast<std::size_t>(characterIndex)];
  clothApplied = true;

  BodyPart* headPart = partOf(head);
  bool headDressed = dress(headPart, set.head);
  for (const auto* arm : {&leftHands, &rightHands}) {
    dress(partAt(*arm, 0), set.upperArm);
    dress(partAt(*arm, 1), set.lowerArm);
  }
  dress(partAt(bodies, 0), set.upperBody);
  dress(partAt(bodies, 1), set.middleBody);
  // The hips hang from nothing: they are dressed through the third torso joint when a character
  // has one, else as the segment everything hangs from.
  BodyPart* hips = bodies.size() > 2 ? partAt(bodies, 2) : lowerBody.get();
  dress(hips, set.lowerBody);
  dress(partAt(leftLegs, 0), set.upperLeg);
  bool rightUpperLegDressed = dress(partAt(rightLegs, 0), set.upperLeg);
  dress(partAt(leftLegs, 1), set.lowerLeg);
  dress(partAt(rightLegs, 1), set.lowerLeg);

  // A hat or helmet hangs from an unhurt head, renderer or not.
  bool headTest = headPart && set.head && unhurt(headPart);
  if ((headDressed || headTest) && !cloth.headAttach.empty()) {
    SceneObject& h = headPart->object();
    if (SceneObject* hat =
            engine().instantiate(cloth.headAttach, h.transform().position2(), h.transform().rotation(), &h)) {
      hat->transform().setLocalPosition(glm::vec3(0, -0.35f, 0));
      if (auto* j = hat->getComponent<HingeJoint2D>()) j->connectedBody = h.getComponent<Rigidbody2D>();
    }
  }
  if (rightUpperLegDressed && cloth.flipUpperLeg)
    if (auto* r = partAt(rightLegs, 0)->getComponent<SpriteRenderer>()) r->flipX = !r->flipX;
}

}  // namespace bb::game
