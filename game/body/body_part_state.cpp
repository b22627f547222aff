/*
 * Decides what each kind of hit costs a segment and which state follows when the health runs out:
 * full, hurt, cut, pieced, then destruction, with a burning state that goes straight to pieced. A
 * hit or a bleeding tick lowers the health, and at zero the state's die asks the BodyPart for the
 * next state, whose enterState sets its starting health. The marks, blood, joints and destruction
 * themselves belong to BodyPart, reached through bodyPart, which enterState must set before
 * anything else happens.
 */
#include "game/body/body_part_state.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/body/body_part.h"
#include "game/body/body_services.h"
#include "game/body/character.h"
#include "game/body/game_stats.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace bb::game {

// ---------------------------------------------------------------- base

namespace {
glm::vec3 flat(glm::vec2 p) { return glm::vec3(p, 0); }

// The coin is counted in the statistics even when there are no body services to pay it out.
void coinAt(BodyPart& s, glm::vec3 p) {
  GameStats::of(s.engine()).coinsEarned(1);
  if (BodyServices* services = bodyServices(s.engine())) services->earnCoin(glm::vec2(p), 1);
}

void hitSound(BodyPart& s) {
  if (SoundSink* sounds = soundSink(s.engine())) sounds->playBodyHit(s.hitClip);
}

}  // namespace

// Health never goes below zero; the excess is kept on the segment for the next state. A value of
// -30 stores 0 and sets remainDamage to 30.
void BodyPartState::setCurrentHealth(int v) {
  if (v < 0) {
    currentHealth_ = 0;
    if (BodyPart* p = bodyPart.get()) p->remainDamage = -v;
  } else {
    currentHealth_ = v;
  }
}

void BodyPartState::enterState(BodyPart& path) { bodyPart = &path; }

void BodyPartState::exitState(BodyPart&) {}

// The base state has no successor; the derived states choose one.
void BodyPartState::die(const Hit*) {}

void BodyPartState::updateState(BodyPart& path) {
  if (!path.hurt || !path.woundsBleed()) return;
  hurtDeltaTime += path.engine().time().deltaTime;
  // Bleeding comes in steps, not every frame: with frames of 0.4 s the sum passes 1 on the third,
  // at 1.2, and counting restarts from 0. This tick also makes the state change an arrow left
  // waiting.
  if (hurtDeltaTime > 1) {
    take(kBleedPerSecond);
    if (currentHealth_ <= 0) die(nullptr);
    hurtDeltaTime = 0;
  }
}

void BodyPartState::continueDamage(int amount) {
  take(amount);
  if (currentHealth_ == 0) die(nullptr);
}

// Falloff 0 to 1 maps to 5 to 20 pixels, cut to whole pixels: 0.5 gives 12.5, so 12. Values
// outside that range get the nearest end.
int BodyPartState::explosionDiameter(float f) {
  float d = f < 0 ? 5.0f : f > 1 ? 20.0f : 5 + 15 * f;
  return static_cast<int>(d);
}

// Marks and blood come before the state change at the end, so a first wound is judged by the state
// it landed in and can start the bleeding even when it uses up that state's health.
void BodyPartState::takeDamageToBodyPart(const Hit& hit) {
  BodyPart* s = bodyPart.get();
  if (!s) return;
  const glm::vec3 point = flat(hit.point);
  switch (hit.kind) {
    case HitKind::None:
      take(hit.damage);
      s->addBloodToBody(point, 10);
      s->addLocalDripping(hit.point, flat(hit.direction));
      break;
    // A laser takes no health itself; it cuts the hinge, and the health check at the end still
    // applies.
    case HitKind::Laser:
      s->spawnBlood(point, flat(hit.direction));
      s->addBloodToBody(point, 8);
      coinAt(*s, point);
      s->destroyHingeJoint();
      break;
    case HitKind::Melee: {
      if (!hit.contact) break;  // not a blow this state can read
      // Counted before the material is looked at, so a blow on rubble counts and sounds although
      // it does no damage.
      GameStats::of(s->engine()).blowLanded(hit.source);
      const Collision& contact = *hit.contact;
      // Without points the blow lands on the segment itself.
      glm::vec2 p = contact.contacts.empty() ? s->transform().position2() : contact.contacts.front().point;
      glm::vec2 n = contact.contacts.empty() ? glm::vec2(0, 0) : contact.contacts.front().normal;
      switch (s->material) {
        case BodyMaterial::Steel:
          take(hit.damage);
          s->addBloodToBody(flat(p), 4);
          if (BodyServices* services = bodyServices(s->engine())) s->addHitEffect(flat(p), services->metalHitPrefab);
          break;
        case BodyMaterial::Human:
          take(hit.damage);
          s->addBloodToBody(flat(p), 8);
          s->spawnBlood(flat(p), flat(n));
          coinAt(*s, flat(p));
          break;
        case BodyMaterial::Rubble:
          break;
      }
      hitSound(*s);
      break;
    }
    case HitKind::Bullet:
      take(hit.damage);
      s->addBloodToBody(point, 2);
      s->spawnBlood(point, -flat(hit.direction));  // sprays back towards the shooter
      coinAt(*s, point);
      hitSound(*s);
      break;
    case HitKind::Explosion:
      // Beyond the blast's range the falloff is negative: no health, but never a gain.
      take(static_cast<int>(hit.falloff * static_cast<float>(hit.damage)));
      s->addBloodToBody(point, explosionDiameter(hit.falloff));
      s->spawnBlood(point, flat(hit.direction));
      coinAt(*s, point);
      hitSound(*s);
      break;
    case HitKind::Arrow:
      take(hit.damage);
      s->addBloodToBody(point, 1);
      s->spawnBlood(point, flat(hit.direction));
      return;  // the transition waits for the next bleeding tick or the next hit
    case HitKind::Animal:
      s->spawnBlood(point, flat(hit.direction));
      s->addBloodToBody(point, 4);
      coinAt(*s, point);
      take(hit.damage);
      break;
    // BodyPart::takeHit deals with these on the segment itself, so one that arrives here changes
    // nothing.
    case HitKind::Fire:
    case HitKind::Ice:
    case HitKind::Acid:
    case HitKind::Paint:
      return;
  }
  // die may replace this state, so nothing after it may rely on still being the current one.
  if (currentHealth_ <= 0) die(&hit);
}

// ---------------------------------------------------------------- the states

void BodyPartFullState::enterState(BodyPart& path) {
  BodyPartState::enterState(path);
  part = &path;
}

void BodyPartFullState::die(const Hit*) {
  if (BodyPart* p = part.get()) p->changeState(std::make_shared<BodyPartHurtState>());
}

void BodyPartHurtState::enterState(BodyPart& path) {
  BodyPartState::enterState(path);
  currentHealth_ = std::max(0, path.hurtHealth);
  // Carries the rest of the blow that ended the full state into this one. With hurtHealth 0 the
  // segment goes on to the cut state within the same call.
  continueDamage(path.remainDamage);
}

void BodyPartHurtState::die(const Hit*) {
  if (BodyPart* p = bodyPart.get()) p->changeState(std::make_shared<BodyPartCutState>());
}

void BodyPartCutState::enterState(BodyPart& path) {
  BodyPartState::enterState(path);
  // Breaking the hinge hurts the parent segment, which can react in turn, so the segment is
  // checked again before it is used.
  Ref<BodyPart> self(&path);
  path.destroyHingeJoint();
  if (!self) return;
  currentHealth_ = std::max(0, path.cutHealth);
  // The loose segment collides again with the body it left; it no longer moves with it. The
  // character saw to that when the hinge went (the record of the first frame holds only the
  // colliders listed after this segment: an arm would still pass through the torso it hung
  // from); a segment of no character goes by the record.
  if (path.character()) return;
  PhysicsWorld& world = path.engine().system<PhysicsWorld>();
  for (Collider* own : path.object().getComponents<Collider>())
    for (const Ref<Collider>& other : path.ignoreCollision)
      if (other) world.ignoreCollision(*own, *other, false);
}

void BodyPartCutState::die(const Hit*) {
  BodyPart* p = bodyPart.get();
  if (!p) return;
  Ref<BodyPart> self(p);
  p->changeState(std::make_shared<BodyPartPiecedState>());
  if (!self || !p->requireForAlive) return;
  SceneObject* parent = p->object().parent();
  if (!parent) return;
  // Losing a vital segment makes every segment under the same parent go limp, whether or not a
  // character is found above to kill.
  for (BodyPart* other : parent->getComponentsInChildren<BodyPart>(true)) other->disableBalance();
  if (Character* c = parent->getComponentInParent<Character>(true)) c->die();
}

void BodyPartPiecedState::enterState(BodyPart& path) {
  BodyPartState::enterState(path);
  // BodyPart::weakness measures this state against cutHealth too, so the two must change together.
  currentHealth_ = std::max(0, path.cutHealth);
}

void BodyPartPiecedState::die(const Hit*) {
  if (BodyPart* p = bodyPart.get()) p->destroyBodyPart();
}

void BodyPartOnFireState::enterState(BodyPart& path) {
  BodyPartState::enterState(path);
  path.disableBalance();
  // Starts from hurtHealth like the hurt state, but leaves remainDamage out.
  currentHealth_ = std::max(0, path.hurtHealth);
}

void BodyPartOnFireState::die(const Hit*) {
  // Skips the cut state, so a burnt segment reaches the pieced state with its hinge unbroken by
  // this path.
  if (BodyPart* p = bodyPart.get()) p->slicePart();
}

}  // namespace bb::game
