/*
 * Turns physical contacts of a weapon into damage and runs the moving parts of the special kinds.
 * A new contact goes through contactBegin, where checkAutoAttack may arm the character touched; if
 * it does not, blow tests force and place and passes the hit on. Lasting contacts of the grinding
 * kinds go to grind instead. Both reach segments through hitPart, which deals the damage, reports
 * it to the shared MeleeStats and plays the hit sound. Overridden updates call the base one first,
 * which keeps the swing sound working.
 */
#include "game/weapons/melee_attack.h"

#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/sprite_renderer.h"
#include "game/body/body_part.h"
#include "game/body/body_services.h"
#include "game/body/creature_target.h"
#include "game/body/object_body_base.h"
#include "game/ragdoll/auto_attack_manager.h"
#include "game/ragdoll/ragdoll_controller.h"
#include "game/ragdoll/ragdoll_weapon.h"
#include "game/weapons/melee_stats.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace bb::game {

void MeleeAttack::declare(Fields& f) {
  TakeDamageBehavior::declare(f);
  f.field("attackCollider", &MeleeAttack::attackCollider)
      .field("activeSoundClip", &MeleeAttack::activeSoundClip)
      .field("hitSoundClip", &MeleeAttack::hitSoundClip)
      .field("active", &MeleeAttack::active)
      .field("activeVelocity", &MeleeAttack::activeVelocity)
      .field("slashSoundDelay", &MeleeAttack::slashSoundDelay)
      .field("delta", &MeleeAttack::delta);
}

// Looked up on every enable, since rb is not among the declared fields. It may stay null, and the
// updates allow for that.
void MeleeAttack::onEnable() { rb = getComponent<Rigidbody2D>(); }

// delta grows in slow frames too, so a pause between swings counts towards the delay. With a delay
// of 1, a swing 0.9 s after the last sound is silent and leaves delta running; one at 1.1 s sounds
// and restarts it.
void MeleeAttack::update() {
  if (activeSoundClip.empty()) return;
  delta += engine().time().deltaTime;
  Rigidbody2D* body = rb.get();
  if (!body || !(glm::length(body->velocity()) > activeVelocity) || !(delta > slashSoundDelay)) return;
  delta = 0;
  if (SoundSink* sounds = soundSink(engine())) sounds->playFxSound(activeSoundClip);
}

void MeleeAttack::contactBegin(const Collision& collision) {
  if (checkAutoAttack(collision)) return;
  blow(collision);
}

// The cheap refusals come first, and nothing is changed until all of them have passed. The struck
// collider's own object must carry the segment; the character is then searched for up its parents.
bool MeleeAttack::checkAutoAttack(const Collision& collision) {
  if (!collision.collider || !collision.collider->object().getComponent<BodyPart>()) return false;
  if (!AutoAttackManager::on(engine())) return false;
  RagdollWeapon* weapon = getComponent<RagdollWeapon>();
  if (!weapon) return false;
  // Whether the weapon is already held is read from the one found by the parent search, while the
  // pickup goes to the one on this object.
  RagdollWeapon* nearest = getComponentInParent<RagdollWeapon>();
  if (!nearest || nearest->hasPicked) return false;
  RagdollController* target = collision.collider->object().getComponentInParent<RagdollController>();
  if (!target || target->currentWeapon || !target->isAlive) return false;
  // Applied before the attack state is entered, so that the character starts it with the weapon
  // already its own.
  weapon->applyToRagdoll(*target);
  target->enterAttackState();
  return true;
}

// Returns the segment struck, and null for a creature as well as for a refused blow, so callers
// can act on segments alone. An impulse equal to impulseDamage is enough.
BodyPart* MeleeAttack::blow(const Collision& collision) {
  if (!collision.collider) return nullptr;
  const float impulse = glm::length(BodyPart::computeTotalImpulse(collision));
  if (impulse < impulseDamage) return nullptr;
  // The first contact point decides: 0.05 from the blade counts, 0.1 does not. With no blade set
  // or no contact points the test is skipped.
  if (Collider* blade = attackCollider.get(); blade && !collision.contacts.empty()) {
    const glm::vec2 p = collision.contacts.front().point;
    if (!(glm::length(blade->closestPoint(p) - p) < kBladeReach)) return nullptr;  // the handle, not the blade
  }
  BodyPart* part = collision.collider->object().getComponent<BodyPart>();
  if (part) {
    hitPart(*part, collision, impulse);
  } else if (CreatureTarget* creature = creatureTargetOf(collision.collider->object())) {
    Hit h = hit(HitKind::Melee);
    // Points at the caller's collision, so it is good for the length of this call and must not be
    // stored.
    h.contact = &collision;
    h.strength = impulse;
    if (!collision.contacts.empty()) {
      h.point = collision.contacts.front().point;
      h.direction = collision.contacts.front().normal;
    }
    creature->takeHit(h);
  }
  return part;
}

// Runs for each reported step of a contact, with neither the blade test nor a look at active. One
// object can be hurt as a segment and cut as a weapon in the same call.
void MeleeAttack::grind(const Collision& collision) {
  if (!collision.collider) return;
  const float impulse = glm::length(BodyPart::computeTotalImpulse(collision));
  if (impulse < impulseDamage) return;
  SceneObject& other = collision.collider->object();
  if (BodyPart* part = other.getComponent<BodyPart>()) hitPart(*part, collision, impulse);
  MeleeAttackBody* weapon = other.getComponent<MeleeAttackBody>();
  // Damage, not impulse, decides whether a weapon is cut, and it has to exceed breakImpulse:
  // damage 30 cuts one with 20 but not one with 30.
  if (!weapon || !(weapon->breakImpulse < static_cast<float>(damage))) return;
  Hit cut = hit(HitKind::Melee);
  cut.contact = &collision;
  cut.strength = static_cast<float>(damage);
  if (!collision.contacts.empty()) {
    cut.point = collision.contacts.front().point;
    cut.direction = collision.contacts.front().normal;
  }
  weapon->attackToBody(cut);
}

// Without contact points the hit keeps the default point and direction of Hit. Blows and grinding
// both pass here, so each grinding step that hurts a segment is counted and sounds too.
void MeleeAttack::hitPart(BodyPart& part, const Collision& collision, float impulse) {
  Hit h = hit(HitKind::Melee);
  h.contact = &collision;
  h.strength = impulse;
  if (!collision.contacts.empty()) {
    h.point = collision.contacts.front().point;
    h.direction = collision.contacts.front().normal;
  }
  part.takeHit(h);
  MeleeStats::of(engine()).blowDealt(*this);
  if (SoundSink* sounds = soundSink(engine()); sounds && !hitSoundClip.empty()) sounds->playFxSound(hitSoundClip);
}

void IceSword::contactBegin(const Collision& collision) {
  if (checkAutoAttack(collision)) return;
  // The segment takes its damage first and is frozen afterwards; a blow that was refused freezes
  // nothing.
  if (BodyPart* part = blow(collision)) part->affectIce();
}

void ChainSaw::declare(Fields& f) {
  MeleeAttack::declare(f);
  f.field("rotateSpeed", &ChainSaw::rotateSpeed).field("rotator", &ChainSaw::rotator);
}

void ChainSaw::update() {
  MeleeAttack::update();
  if (SceneObject* chain = rotator.get()) {
    Transform& t = chain->transform();
    // Scaled by frame time: at 45 degrees per second, a frame of 0.02 s turns the chain by 0.9
    // degrees.
    t.setLocalRotation(t.localRotation() + rotateSpeed * engine().time().deltaTime);
  }
}

void ChainSawMachine::declare(Fields& f) {
  MeleeAttack::declare(f);
  f.field("rotateSpeed", &ChainSawMachine::rotateSpeed)
      .field("speed", &ChainSawMachine::speed)
      .field("r", &ChainSawMachine::r);
}

void ChainSawMachine::update() {
  MeleeAttack::update();
  // Kept within one turn: the same angle, without losing precision over a long run.
  r = std::fmod(r + speed * engine().time().deltaTime, 360.0f);
  // The angle is set outright from r, so a turn given to the body by a collision is overwritten at
  // the next update.
  if (Rigidbody2D* body = rb.get()) body->setRotation(r);
}

void Matchstick::declare(Fields& f) {
  MeleeAttack::declare(f);
  f.field("fireLoop", &Matchstick::fireLoop)
      .field("activeTime", &Matchstick::activeTime)
      .field("isActivated", &Matchstick::isActivated)
      .field("completedSprite", &Matchstick::completedSprite);
}

// isActivated is not cleared when the match burns out, which is what keeps it from being lit
// again. The burning time runs even when no flame is set.
void Matchstick::activate() {
  if (isActivated) return;
  isActivated = true;
  if (ParticleEmitter* flame = fireLoop.get()) {
    // The flame's object is switched on before play, so it may be inactive in the template.
    flame->object().setActive(true);
    flame->play();
  }
  invoke(activeTime, [this] { end(); });
}

void Matchstick::end() {
  if (ParticleEmitter* flame = fireLoop.get()) flame->stop();
  // With no burnt sprite set, the match keeps its look rather than losing its sprite.
  if (!completedSprite) return;
  if (auto* r = getComponent<SpriteRenderer>()) r->sprite = completedSprite;
}

}  // namespace bb::game
