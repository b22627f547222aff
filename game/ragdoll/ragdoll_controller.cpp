/*
 * Drives a jointed character frame by frame: a state object decides where to go, the shared
 * moveLeft and moveRight flags carry that decision, and walk turns them into forces on the feet.
 * Start-up turns off contacts among the character's own colliders, announces it to the roster and
 * hooks it to the auto-attack switch, whose changes swap the state between sandbox and attack. The
 * limb joints double as the record of what is still attached: a lost joint silences that leg and
 * keeps clothing off the segment. isAlive and isHolding gate the movement, and a cut-off limb gets
 * its contacts back, some of them later in update.
 */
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
#include "game/body/take_damage_behavior.h"
#include "game/ragdoll/attack_switch.h"
#include "game/ragdoll/auto_attack_manager.h"
#include "game/ragdoll/balance.h"
#include "game/ragdoll/behaviour_pause.h"
#include "game/ragdoll/character_roster.h"
#include "game/ragdoll/ragdoll_states.h"
#include "game/ragdoll/ragdoll_weapon.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <limits>

namespace bb::game {

// Binds text names to the members. Run-time state such as currentWeapon, currentState, isAlive,
// isHolding and the step timers is left out, so it begins from the defaults in the class.
void RagdollController::declare(Fields& f) {
  f.field("characterIndex", &RagdollController::characterIndex)
      .field("autoAttackPaths", &RagdollController::autoAttackPaths)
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
      .field("moveLeft", &RagdollController::moveLeft)
      .field("moveRight", &RagdollController::moveRight)
      .field("jumpForce", &RagdollController::jumpForce)
      .field("force", &RagdollController::force)
      .field("moveStep", &RagdollController::moveStep)
      .field("jumpDuration", &RagdollController::jumpDuration)
      .field("leftFoot", &RagdollController::leftFoot)
      .field("rightFoot", &RagdollController::rightFoot);
}

namespace {
// Whether the object is the root or lies under it.
bool within(const SceneObject& object, const SceneObject& root) {
  // The walk starts at the object itself, so the root counts as being within itself.
  for (const SceneObject* at = &object; at; at = at->parent())
    if (at == &root) return true;
  return false;
}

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

// One missing joint fails the whole limb, so a leg that lost its lower half no longer pushes or
// hops. An empty list passes.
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
  // Climbs from segment to segment through connectedBody. The test against top comes before the
  // look at the hinge, so the cut segment itself counts although its own joint is broken. A
  // disabled hinge ends the climb just as a missing one does.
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

// Joints that are gone are skipped, so a lost head or torso piece drops out of the list. The hips
// come from lowerBody because no joint leads to them.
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
  // Splits the colliders in two by what they hang from. If an upper arm falls off with the forearm
  // still hinged to it, both go into piece and the remaining segments into rest.
  for (Collider* c : getColliders()) (hangsFrom(c->object(), segment.object()) ? piece : rest).push_back(c);
  const std::vector<const SceneObject*> trunkObjects = trunk();
  auto inTrunk = [&](const Collider& c) {
    return std::find(trunkObjects.begin(), trunkObjects.end(), &c.object()) != trunkObjects.end();
  };
  PhysicsWorld& world = engine().system<PhysicsWorld>();
  for (Collider* a : piece)
    for (Collider* b : rest) {
      // Passing false turns contacts back on. A forearm overlapping the torso collides with it at
      // once, while the same forearm overlapping a thigh waits in pendingContacts_ until update
      // finds the two bounds apart.
      if (inTrunk(*b) || !a->bounds().intersects(b->bounds()))
        world.ignoreCollision(*a, *b, false);
      else
        pendingContacts_.push_back({a, b});
    }
}

void RagdollController::update() {
  // The state may change itself while it runs: keep it alive until it returns.
  if (std::shared_ptr<RagdollControllerState> s = currentState) s->updateState(*this);
  // Runs after the state so that the direction flags the state has just set take effect in the
  // same frame.
  walk(engine().time().deltaTime);
  if (pendingContacts_.empty()) return;
  PhysicsWorld& world = engine().system<PhysicsWorld>();
  // A pair leaves the list when either collider is gone or when its contact has been restored.
  // Pairs that still overlap stay for the next frame.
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
    // Starting at i + 1 visits each pair once: 4 colliders give 3 + 2 + 1 = 6 pairs. A segment
    // therefore records the colliders that follow it, not those before it.
    for (std::size_t j = i + 1; j < all.size(); ++j) {
      if (part) part->ignoreCollision.emplace_back(all[j]);
      world.ignoreCollision(*all[i], *all[j], true);
    }
  }
}

// The order matters: the sandbox state is in place before the switch handler is added, and the
// attack state comes last, so a later step cannot put the character back into the sandbox.
void RagdollController::onStart() {
  AutoAttackManager* manager = AutoAttackManager::existing(engine());
  setAutoAttackPaths(manager && manager->isActive);
  ignoreOwnContacts();
  if (CharacterRoster* roster = engine().findService<CharacterRoster>()) roster->actorCountChanged.raise(this, true);
  changeState(std::make_shared<RagdollSandboxState>());
  if (manager) {
    switch_ = manager;
    // The handler holds a Ref instead of a bare pointer, so a call that comes after the character
    // is gone does nothing.
    Ref<RagdollController> self(this);
    switchHandler_ = manager->autoAttackChanged.add([self](bool on) {
      if (self) self->onAutoAttackChanged(on);
    });
  }
  // Counts a blow when its source lies in this character's own tree, or else when it belongs to a
  // weapon whose currentController is this character. The else keeps one blow from counting twice.
  blows_ = Subscription<Component*>(GameStats::of(engine()).blowDealt, [this](Component* source) {
    if (within(source->object(), object())) {
      ++blowsDealt;  // its own fist or foot
    } else if (auto* w = source->object().getComponentInParent<RagdollWeapon>(true);
               w && w->currentController.get() == this) {
      ++blowsDealt;
    }
  });
  // A character that starts while auto-attack is already on enters the fight now instead of
  // waiting for the switch to change.
  if (manager && manager->isActive) enterAttackState();
}

void RagdollController::setAutoAttackPaths(bool active) {
  // The cast gives null for an empty reference and for a component that does not implement
  // AttackSwitch, so both are passed over.
  for (auto& path : autoAttackPaths)
    if (auto* s = dynamic_cast<AttackSwitch*>(path.get())) s->setActive(active);
}

void RagdollController::onAutoAttackChanged(bool active) {
  // The dead do not react, so flipping the switch cannot arm their fists or give them a new state.
  if (!isAlive) return;
  setAutoAttackPaths(active);
  if (active) {
    enterAttackState();
    return;
  }
  // releaseWeapon puts its holder into a new attack state, so the change to the sandbox state has
  // to come after it. In the other order the character would go on fighting with the switch off.
  if (RagdollWeapon* w = currentWeapon.get()) w->releaseWeapon();
  currentWeapon = nullptr;
  stopMoving();
  changeState(std::make_shared<RagdollSandboxState>());
}

void RagdollController::changeState(std::shared_ptr<RagdollControllerState> next) {
  // The local copy keeps the old state alive until this method returns, even when the call came
  // from inside that state. The old state exits while it is still current, and the new one is
  // current and named before it is entered. A null next leaves the character without a state and
  // with an empty name.
  std::shared_ptr<RagdollControllerState> previous = currentState;
  if (previous) previous->exitState(*this);
  currentState = std::move(next);
  state = currentState ? currentState->name() : "";
  if (currentState) currentState->enterState(*this);
}

// ---------------------------------------------------------------- moving

SceneObject* RagdollController::headObject() const {
  BodyPart* h = ragdollHead.get();
  return h && !h->object().isDestroying() ? &h->object() : nullptr;
}

glm::vec2 RagdollController::headPosition() const {
  // Without a head the root's position stands in, so callers get a usable point even after the
  // head has gone.
  if (SceneObject* h = headObject()) return h->transform().position2();
  return object().transform().position2();
}

float RagdollController::targetDirection(const SceneObject& target) const {
  return target.transform().position2().x > headPosition().x ? 1.0f : -1.0f;
}

void RagdollController::moveToTarget(const SceneObject* target) {
  if (!target) {
    stopMoving();
    return;
  }
  // A target exactly level with the head gives -1 and so counts as left. One of the two flags is
  // set and the other cleared.
  const bool left = targetDirection(*target) <= 0;
  moveLeft = left;
  moveRight = !left;
}

RagdollController* RagdollController::getEnemy() const {
  if (!isAlive) return nullptr;
  CharacterRoster* roster = engine().findService<CharacterRoster>();
  if (!roster) return nullptr;
  const glm::vec2 me = headPosition();
  RagdollController* best = nullptr;
  // The search begins with attackRange as the distance to beat, and the comparison is strict. With
  // a range of 14, a head at exactly 14 is not seen, and of heads at 9, 6 and 6 the first one at 6
  // wins. Characters without a head are passed over.
  float bestDistance = attackRange;
  for (RagdollController* c : roster->liveList()) {
    if (!c || c == this || !c->isAlive || c->object().isDestroying() || !c->headObject()) continue;
    const float d = glm::distance(me, c->headPosition());
    if (d < bestDistance) {
      bestDistance = d;
      best = c;
    }
  }
  return best;
}

RagdollWeapon* RagdollController::getWeapon() const {
  if (!isAlive) return nullptr;
  const glm::vec2 me = headPosition();
  RagdollWeapon* best = nullptr;
  // Same strict search as getEnemy, but measured from the head to the weapon's own position, and
  // weapons already picked up are skipped.
  float bestDistance = attackRange;
  for (RagdollWeapon* w : engine().findObjectsOfType<RagdollWeapon>()) {
    if (w->hasPicked || w->object().isDestroying()) continue;
    const float d = glm::distance(me, w->transform().position2());
    if (d < bestDistance) {
      bestDistance = d;
      best = w;
    }
  }
  return best;
}

void RagdollController::jump() {
  jumping = true;
  Random& random = engine().random();
  auto hop = [&](Rigidbody2D* foot) {
    if (!foot) return;
    // The sideways push is a share of the upward one, up to half of it either way. With jumpForce
    // 1000 and a draw of 1000 the strength is 2000, and r = 0.25 adds 500 to the right. Each foot
    // draws its own numbers.
    const float r = random.range(-0.5f, 0.5f);
    const float strength = jumpForce + static_cast<float>(random.range(700, 1200));
    foot->addForce({r * strength, strength});
  };
  if (leftLegValid()) hop(leftFoot.get());
  if (rightLegValid()) hop(rightFoot.get());
  jumping = false;
}

void RagdollController::walk(float dt) {
  // A held or dead character, one in the sandbox state and a paused one get no push. The timers
  // stand still too, so the stride resumes where it stopped.
  if (isHolding || !isAlive || !currentState || dynamic_cast<RagdollSandboxState*>(currentState.get()) ||
      BehaviourPause::active(engine()))
    return;
  if (moveLeft || moveRight) {
    // Time counts towards the next hop only while walking. Stopping does not clear it, so a later
    // walk picks up the remainder.
    jumpDelta += dt;
    if (jumpDelta > jumpDuration) {
      jumpDelta = 0;
      jump();
    }
  }
  // One foot pushes for moveStep seconds, then the other takes over (no push on the frame of
  // the change). A lost leg skips its turn.
  auto push = [&](float direction) {
    // changeFoot starts false, so the right foot pushes first. The timer also runs during a lost
    // leg's turn, which is how the turn passes on to the other foot.
    delta += dt;
    if (delta >= moveStep) {
      changeFoot = !changeFoot;
      delta = 0;
      return true;
    }
    const bool left = changeFoot;
    Rigidbody2D* foot = left ? leftFoot.get() : rightFoot.get();
    if (!(left ? leftLegValid() : rightLegValid())) return false;
    // The force grows with the frame time: force 10 at dt 0.02 gives 10 * 0.02 * 500 = 100
    // sideways, with the sign taken from direction.
    if (foot) foot->addForce({direction * force * dt * 500, 0});
    return true;
  };
  if (moveLeft) push(-1);
  if (moveRight) push(1);
}

// Switches the limits off on the joints in handJoints that still exist; limitHand is its exact
// counterpart and must follow for the arms to be limited again.
void RagdollController::freeHand() {
  for (auto& j : handJoints)
    if (HingeJoint2D* h = j.get(); h && !h->object().isDestroying()) h->useLimits = false;
}

void RagdollController::limitHand() {
  for (auto& j : handJoints)
    if (HingeJoint2D* h = j.get(); h && !h->object().isDestroying()) h->useLimits = true;
}

void RagdollController::die() {
  // The weapon goes first, while the character still counts as alive. releaseWeapon leaves it in a
  // new attack state, but clearing isAlive then stops walk, getEnemy and getWeapon from acting.
  if (RagdollWeapon* w = currentWeapon.get()) w->releaseWeapon();
  // The old flag is tested before it is cleared, so a repeated death does not add to the kill
  // count.
  if (isAlive) GameStats::of(engine()).characterKilled();
  isAlive = false;
  if (CharacterRoster* roster = engine().findService<CharacterRoster>()) roster->actorCountChanged.raise(this, false);
  stopBalance();
}

void RagdollController::enterAttackState() { changeState(std::make_shared<RagdollAttackState>()); }

void RagdollController::stopBalance() {
  // walk reads this flag too, so a held character stops stepping as well as balancing.
  isHolding = true;
  for (Balance* b : object().getComponentsInChildren<Balance>(true)) b->stopBalance();
}

void RagdollController::recoverBalance() {
  // Cleared even for a dead character, but its Balance components stay off because of the test
  // that follows.
  isHolding = false;
  if (!isAlive) return;
  for (Balance* b : object().getComponentsInChildren<Balance>(true)) b->playBalance();
}

void RagdollController::onDestroy() {
  // The Ref is checked because the manager may be destroyed before this character.
  if (AutoAttackManager* manager = switch_.get()) manager->autoAttackChanged.remove(switchHandler_);
  // Ends the blow subscription, whose handler captures a bare this and must not outlive the
  // object.
  blows_ = {};
  // Raised again on destruction; the HUD removes only what it still lists.
  if (CharacterRoster* roster = engine().findService<CharacterRoster>()) roster->actorCountChanged.raise(this, false);
}

// ---------------------------------------------------------------- dressing

namespace {
// Compares the exact type, so a state derived from BodyPartFullState would count as hurt. A part
// without a state does as well.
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
  // A segment with a texture handle is given the new picture through it; otherwise the renderer's
  // sprite is replaced directly.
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

// A character with fewer segments than the clothing set expects gets null here, which dress turns
// down.
BodyPart* partAt(const std::vector<Ref<HingeJoint2D>>& joints, std::size_t i) {
  return i < joints.size() ? partOf(joints[i]) : nullptr;
}
}  // namespace

void RagdollController::applyCloth(ClothingAttachController& cloth) {
  if (clothApplied) return;
  // An index without a set returns before clothApplied is raised, so the character can still be
  // dressed by another item.
  if (characterIndex < 0 || static_cast<std::size_t>(characterIndex) >= cloth.spriteSets.size()) return;
  const ClothSpriteData& set = cloth.spriteSets[static_cast<std::size_t>(characterIndex)];
  // Raised before any segment is tried: a character whose segments are all hurt still counts as
  // dressed and will not take a second set.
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
    // headPart cannot be null here, since both headDressed and headTest require it.
    SceneObject& h = headPart->object();
    if (SceneObject* hat =
            engine().instantiate(cloth.headAttach, h.transform().position2(), h.transform().rotation(), &h)) {
      // The hat is a child of the head, so this local offset, 0.35 below the head's origin,
      // replaces the position given at creation. The hinge is then tied to the head's body.
      hat->transform().setLocalPosition(glm::vec3(0, -0.35f, 0));
      if (auto* j = hat->getComponent<HingeJoint2D>()) j->connectedBody = h.getComponent<Rigidbody2D>();
    }
  }
  // Toggles the flip instead of setting it, so an already mirrored leg turns back. partAt is safe
  // to follow because the leg was dressed just above.
  if (rightUpperLegDressed && cloth.flipUpperLeg)
    if (auto* r = partAt(rightLegs, 0)->getComponent<SpriteRenderer>()) r->flipX = !r->flipX;
}

}  // namespace bb::game
