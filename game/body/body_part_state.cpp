#include "game/body/body_part_state.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/app/game_references.h"
#include "game/app/sound_player.h"
#include "game/body/body_part.h"
#include "game/body/wall_damage_behavior.h"
#include "game/environment/natural_controller.h"
#include "game/machines/explosives.h"
#include "game/machines/laser_controller.h"
#include "game/monetization/coin_collection.h"
#include "game/ragdoll/ragdoll_controller.h"
#include "game/weapons/bullet.h"
#include "game/weapons/laser_gun.h"
#include "game/weapons/melee_attack.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace bb::game {

// ---------------------------------------------------------------- source classes

namespace {
std::unordered_map<std::type_index, std::type_index>& directBases() {
  static std::unordered_map<std::type_index, std::type_index> m;
  return m;
}
}  // namespace

void declareDirectBase(std::type_index derived, std::type_index directBase) {
  directBases().insert_or_assign(derived, directBase);
}

bool derivesDirectlyFrom(const TakeDamageBehavior& source, std::type_index base, bool castsToBase) {
  std::type_index own(typeid(source));
  if (own == base || !castsToBase) return false;
  auto it = directBases().find(own);
  return it == directBases().end() || it->second == base;
}

HitKind hitKindOf(const TakeDamageBehavior* source) {
  if (!source) return HitKind::None;
  const std::type_info& t = typeid(*source);
  if (t == typeid(LaserController) || t == typeid(LaserGun)) return HitKind::Laser;
  if (t == typeid(NaturalController)) {
    // The environment's controller cuts like a laser only while the laser power is chosen.
    auto* nature = dynamic_cast<const NaturalController*>(source);
    return nature && nature->currentNature == Natural::Laser ? HitKind::Laser : HitKind::Other;
  }
  if (t == typeid(WallDamageBehavior) || t == typeid(MeleeAttack) || derivesDirectlyFrom<MeleeAttack>(*source))
    return HitKind::Melee;
  if (t == typeid(Bullet) || t == typeid(ParticleBullet) || derivesDirectlyFrom<Bullet>(*source))
    return HitKind::Bullet;
  if (derivesDirectlyFrom<Explosives>(*source)) return HitKind::Explosion;
  return HitKind::Other;
}

// ---------------------------------------------------------------- base

namespace {
glm::vec3 flat(glm::vec2 p) { return glm::vec3(p, 0); }

void coinAt(BodyPart& s, glm::vec3 p) { earnCoin(s.engine(), p, 1); }

void hitSound(BodyPart& s) {
  if (SoundPlayer::instance) SoundPlayer::instance->playBodyHit(s.hitClip);
}

int readInt(const DamageArgs& a, std::size_t i) {
  float v = 0;
  if (!readArg(a, i, v)) return 0;
  return static_cast<int>(v);  // toward zero, as a boxed float amount is meant
}
}  // namespace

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

void BodyPartState::die(TakeDamageBehavior*, const DamageArgs*) {}

void BodyPartState::updateState(BodyPart& path) {
  if (!path.hurt) return;
  hurtDeltaTime += path.engine().time().deltaTime;
  if (hurtDeltaTime > 1) {
    take(kBleedPerSecond);
    if (currentHealth_ <= 0) die(nullptr, nullptr);
    hurtDeltaTime = 0;
  }
}

void BodyPartState::continueDamage(int amount) {
  take(amount);
  if (currentHealth_ == 0) die(nullptr, nullptr);
}

int BodyPartState::explosionDiameter(float f) {
  float d = f < 0 ? 5.0f : f > 1 ? 20.0f : 5 + 15 * f;
  return static_cast<int>(d);
}

void BodyPartState::hitArrow(glm::vec3 position, glm::vec3 direction, int damage) {
  BodyPart* s = bodyPart.get();
  if (!s) return;
  take(damage);
  s->addBloodToBody(position, 1);
  s->spawnBlood(position, direction);
}

void BodyPartState::animalAttack(int damage, glm::vec2 position, glm::vec2 direction) {
  BodyPart* s = bodyPart.get();
  if (!s) return;
  s->spawnBlood(flat(position), flat(direction));
  s->addBloodToBody(flat(position), 4);
  coinAt(*s, flat(position));
  take(damage);
  if (currentHealth_ <= 0) die(nullptr, nullptr);
}

void BodyPartState::takeDamageToBodyPart(TakeDamageBehavior* behavior, const DamageArgs& inData) {
  BodyPart* s = bodyPart.get();
  if (!s) return;
  switch (hitKindOf(behavior)) {
    case HitKind::None: {
      glm::vec2 point{0, 0};
      glm::vec3 direction{0, 0, 0};
      readArg(inData, 1, point);
      readArg(inData, 2, direction);
      take(readInt(inData, 0));
      s->addBloodToBody(flat(point), 10);
      s->addLocalDripping(point, direction);
      break;
    }
    case HitKind::Laser: {
      glm::vec2 point{0, 0}, normal{0, 0};
      readArg(inData, 0, point);
      readArg(inData, 1, normal);
      s->spawnBlood(flat(point), flat(normal));
      s->addBloodToBody(flat(point), 8);
      coinAt(*s, flat(point));
      s->destroyHingeJoint();
      break;
    }
    case HitKind::Melee: {
      const std::any* a = damageArg(inData, 0);
      const Collision* contact = a ? std::any_cast<Collision>(a) : nullptr;
      if (!contact && a)
        if (auto* pc = std::any_cast<const Collision*>(a)) contact = *pc;
      if (!contact) break;  // not a blow this state can read
      // Without points the blow lands on the segment itself.
      glm::vec2 p = contact->contacts.empty() ? s->transform().position2() : contact->contacts.front().point;
      glm::vec2 n = contact->contacts.empty() ? glm::vec2(0, 0) : contact->contacts.front().normal;
      switch (s->material) {
        case BodyMaterial::Steel:
          take(behavior->damage);
          s->addBloodToBody(flat(p), 4);
          if (GameReferences::exists()) s->addHitEffect(flat(p), GameReferences::instance()->metalHitPrefab);
          break;
        case BodyMaterial::Human:
          take(behavior->damage);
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
    case HitKind::Bullet: {
      glm::vec3 point{0, 0, 0}, heading{0, 0, 0};
      readArg(inData, 0, point);
      readArg(inData, 1, heading);
      take(behavior->damage);
      s->addBloodToBody(point, 2);
      s->spawnBlood(point, -heading);  // sprays back towards the shooter
      coinAt(*s, point);
      hitSound(*s);
      break;
    }
    case HitKind::Explosion: {
      float f = 0;
      glm::vec2 point{0, 0};
      readArg(inData, 0, f);
      readArg(inData, 1, point);
      take(static_cast<int>(f * static_cast<float>(behavior->damage)));
      s->addBloodToBody(flat(point), explosionDiameter(f));
      // The blast's data has no direction: the blood flies away from the explosive.
      s->spawnBlood(flat(point), flat(point - behavior->transform().position2()));
      coinAt(*s, flat(point));
      hitSound(*s);
      break;
    }
    case HitKind::Other:
      break;
  }
  if (currentHealth_ <= 0) die(behavior, &inData);
}

// ---------------------------------------------------------------- the states

void BodyPartFullState::enterState(BodyPart& path) {
  BodyPartState::enterState(path);
  part = &path;
}

void BodyPartFullState::die(TakeDamageBehavior*, const DamageArgs*) {
  if (BodyPart* p = part.get()) p->changeState(std::make_shared<BodyPartHurtState>());
}

void BodyPartHurtState::enterState(BodyPart& path) {
  BodyPartState::enterState(path);
  currentHealth_ = std::max(0, path.hurtHealth);
  continueDamage(path.remainDamage);
}

void BodyPartHurtState::die(TakeDamageBehavior*, const DamageArgs*) {
  if (BodyPart* p = bodyPart.get()) p->changeState(std::make_shared<BodyPartCutState>());
}

void BodyPartCutState::enterState(BodyPart& path) {
  BodyPartState::enterState(path);
  Ref<BodyPart> self(&path);
  path.destroyHingeJoint();
  if (!self) return;
  currentHealth_ = std::max(0, path.cutHealth);
  // The loose segment collides again with the colliders of the body it recorded on the first
  // frame; it no longer moves with them.
  PhysicsWorld& world = path.engine().system<PhysicsWorld>();
  for (Collider* own : path.object().getComponents<Collider>())
    for (const Ref<Collider>& other : path.ignoreCollision)
      if (other) world.ignoreCollision(*own, *other, false);
}

void BodyPartCutState::die(TakeDamageBehavior*, const DamageArgs*) {
  BodyPart* p = bodyPart.get();
  if (!p) return;
  Ref<BodyPart> self(p);
  p->changeState(std::make_shared<BodyPartPiecedState>());
  if (!self || !p->requireForAlive) return;
  SceneObject* parent = p->object().parent();
  if (!parent) return;
  for (BodyPart* other : parent->getComponentsInChildren<BodyPart>(true)) other->disableBalance();
  if (RagdollController* c = parent->getComponentInParent<RagdollController>(true)) c->die();
}

void BodyPartPiecedState::enterState(BodyPart& path) {
  BodyPartState::enterState(path);
  currentHealth_ = std::max(0, path.cutHealth);
}

void BodyPartPiecedState::die(TakeDamageBehavior*, const DamageArgs*) {
  if (BodyPart* p = bodyPart.get()) p->destroyBodyPart();
}

void BodyPartOnFireState::enterState(BodyPart& path) {
  BodyPartState::enterState(path);
  path.disableBalance();
  currentHealth_ = std::max(0, path.hurtHealth);
}

void BodyPartOnFireState::die(TakeDamageBehavior*, const DamageArgs*) {
  if (BodyPart* p = bodyPart.get()) p->slicePart();
}

}  // namespace bb::game
