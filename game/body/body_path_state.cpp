/*
 * Turns blows into lost health, marks and state changes. The source's runtime class selects a hit
 * kind, the kind decides how the arguments are read, and a shared test at the end calls Death once
 * health is gone. The states differ mainly in how they are entered and in what their Death leads
 * to, and a transition runs inside the call that caused it. A state can act on its segment only
 * after EnterState has stored it. The direct-base test relies on class relations having been
 * declared beforehand.
 */
#include "game/body/body_path_state.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/app/game_references.h"
#include "game/app/sound_player.h"
#include "game/body/body_path.h"
#include "game/body/wall_damage_behavior.h"
#include "game/environment/natural_controller.h"
#include "game/machines/explosives.h"
#include "game/machines/lazer_controller.h"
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
  // A static inside the function is built on first use, so declarations made during static
  // initialisation in other source files find the map ready.
  static std::unordered_map<std::type_index, std::type_index> m;
  return m;
}
}  // namespace

void declareDirectBase(std::type_index derived, std::type_index directBase) {
  // A later declaration for the same class replaces the earlier one. Indexing with [] is not
  // possible here, as std::type_index has no default constructor.
  directBases().insert_or_assign(derived, directBase);
}

// The base class itself does not count as derived. A class that casts to the base but was not
// declared is taken as a direct child. With C deriving from B and B from A, testing C against A
// gives false once (C, B) is declared, and true without that declaration.
bool derivesDirectlyFrom(const TakeDamageBehavior& source, std::type_index base, bool castsToBase) {
  std::type_index own(typeid(source));
  if (own == base || !castsToBase) return false;
  auto it = directBases().find(own);
  return it == directBases().end() || it->second == base;
}

HitKind hitKindOf(const TakeDamageBehavior* source) {
  if (!source) return HitKind::None;
  // For a polymorphic object typeid gives the runtime class, and the comparisons are exact: a
  // class derived from LaserGun is not a laser here.
  const std::type_info& t = typeid(*source);
  if (t == typeid(LazerController) || t == typeid(LaserGun)) return HitKind::Laser;
  if (t == typeid(NaturalController)) {
    // The environment's controller cuts like a laser only while the laser power is chosen.
    auto* nature = dynamic_cast<const NaturalController*>(source);
    return nature && nature->currentNature == Natural::Laser ? HitKind::Laser : HitKind::Other;
  }
  // MeleeAttack needs its own comparison because derivesDirectlyFrom is false for the base class
  // itself; the same holds for Bullet below.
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

void coinAt(BodyPath& s, glm::vec3 p) { earnCoin(s.engine(), p, 1); }

void hitSound(BodyPath& s) {
  if (SoundPlayer::Instance) SoundPlayer::Instance->PlayBodyHit(s.hitClip);
}

// An argument that cannot be read counts as 0. Fractions are dropped, so 7.9 becomes 7.
int readInt(const DamageArgs& a, std::size_t i) {
  float v = 0;
  if (!readArg(a, i, v)) return 0;
  return static_cast<int>(v);  // toward zero, as a boxed float amount is meant
}
}  // namespace

// With 30 health left, a blow of 50 asks for -20: health becomes 0 and remainDamage 20. The
// shortfall replaces an earlier one and is not added to it.
void BodyPathState::setCurentHealth(int v) {
  if (v < 0) {
    m_curentHealth = 0;
    if (BodyPath* p = bodyPath.get()) p->remainDamage = -v;
  } else {
    m_curentHealth = v;
  }
}

void BodyPathState::EnterState(BodyPath& path) { bodyPath = &path; }

void BodyPathState::ExitState(BodyPath&) {}

void BodyPathState::Death(TakeDamageBehavior*, const DamageArgs*) {}

void BodyPathState::UpdateState(BodyPath& path) {
  if (!path.hurt) return;
  hurtDeltatime += path.engine().time().deltaTime;
  // The tick comes on the first frame past one second and the count restarts from 0. With frames
  // of 0.25 s the fourth reaches exactly 1 and does nothing; the fifth, at 1.25, takes the health.
  // The count belongs to the state object, so a transition begins a new one.
  if (hurtDeltatime > 1) {
    take(kBleedPerSecond);
    if (m_curentHealth <= 0) Death(nullptr, nullptr);
    hurtDeltatime = 0;
  }
}

// An amount of 0 still runs the death test, so a state entered with no health moves on at once.
void BodyPathState::ContinueDamage(int amount) {
  take(amount);
  if (m_curentHealth == 0) Death(nullptr, nullptr);
}

// The result is cut to a whole number: a falloff of 0.5 gives 12.5 and so 12.
int BodyPathState::explosionDiameter(float f) {
  float d = f < 0 ? 5.0f : f > 1 ? 20.0f : 5 + 15 * f;
  return static_cast<int>(d);
}

void BodyPathState::HitArrow(glm::vec3 position, glm::vec3 direction, int damage) {
  BodyPath* s = bodyPath.get();
  if (!s) return;
  take(damage);
  s->AddBloodToBody(position, 1);
  s->spawnBlood(position, direction);
}

void BodyPathState::AnimalAttack(int damage, glm::vec2 position, glm::vec2 direction) {
  BodyPath* s = bodyPath.get();
  if (!s) return;
  s->spawnBlood(flat(position), flat(direction));
  s->AddBloodToBody(flat(position), 4);
  coinAt(*s, flat(position));
  // Damage comes last because Death may change the state or destroy the segment, and the marks
  // need it in place.
  take(damage);
  if (m_curentHealth <= 0) Death(nullptr, nullptr);
}

// The argument order depends on the kind: amount, point, direction for None; point, normal for
// Laser; a collision for Melee; point, heading for Bullet; falloff, point for Explosion. Values
// that cannot be read keep the zeros they start with.
void BodyPathState::TakeDamageToBodyPath(TakeDamageBehavior* behavior, const DamageArgs& inData) {
  BodyPath* s = bodyPath.get();
  if (!s) return;
  switch (hitKindOf(behavior)) {
    case HitKind::None: {
      glm::vec2 point{0, 0};
      glm::vec3 direction{0, 0, 0};
      readArg(inData, 1, point);
      readArg(inData, 2, direction);
      take(readInt(inData, 0));
      s->AddBloodToBody(flat(point), 10);
      s->addLocalDripping(point, direction);
      break;
    }
    case HitKind::Laser: {
      glm::vec2 point{0, 0}, normal{0, 0};
      readArg(inData, 0, point);
      readArg(inData, 1, normal);
      s->spawnBlood(flat(point), flat(normal));
      s->AddBloodToBody(flat(point), 8);
      coinAt(*s, flat(point));
      // Only the hinge goes; the state and its health stay as they were, while the segment at the
      // other end of the hinge takes the neighbour blow.
      s->DestroyHingeJoint();
      break;
    }
    case HitKind::Melee: {
      const std::any* a = damageArg(inData, 0);
      // The pointer form of any_cast returns null on a type mismatch instead of throwing, so a
      // collision held by value is tried first and a pointer to one second.
      const Collision* contact = a ? std::any_cast<Collision>(a) : nullptr;
      if (!contact && a)
        if (auto* pc = std::any_cast<const Collision*>(a)) contact = *pc;
      if (!contact) break;  // not a blow this state can read
      // Without points the blow lands on the segment itself.
      glm::vec2 p = contact->contacts.empty() ? s->transform().position2() : contact->contacts.front().point;
      glm::vec2 n = contact->contacts.empty() ? glm::vec2(0, 0) : contact->contacts.front().normal;
      switch (s->body_Material) {
        case body_material::steal:
          take(behavior->damage);
          s->AddBloodToBody(flat(p), 4);
          if (GameReferences::Exists()) s->AddHitEffect(flat(p), GameReferences::Instance()->metalhitPrefap);
          break;
        case body_material::human:
          take(behavior->damage);
          s->AddBloodToBody(flat(p), 8);
          s->spawnBlood(flat(p), flat(n));
          coinAt(*s, flat(p));
          break;
        case body_material::rubble:
          break;
      }
      // The breaks above leave only the material switch, so rubble reaches this sound too.
      hitSound(*s);
      break;
    }
    case HitKind::Bullet: {
      glm::vec3 point{0, 0, 0}, heading{0, 0, 0};
      readArg(inData, 0, point);
      readArg(inData, 1, heading);
      take(behavior->damage);
      s->AddBloodToBody(point, 2);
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
      // The scaled damage is cut to a whole number: a falloff of 0.25 with damage 50 takes 12.
      take(static_cast<int>(f * static_cast<float>(behavior->damage)));
      s->AddBloodToBody(flat(point), explosionDiameter(f));
      // The blast's data has no direction: the blood flies away from the explosive.
      s->spawnBlood(flat(point), flat(point - behavior->transform().position2()));
      coinAt(*s, flat(point));
      hitSound(*s);
      break;
    }
    case HitKind::Other:
      break;
  }
  // Testing after the switch lets the marks land before a transition. It also runs for kinds that
  // did nothing, so a segment already at 0, for instance after an arrow, dies on the next call of
  // any kind.
  if (m_curentHealth <= 0) Death(behavior, &inData);
}

// ---------------------------------------------------------------- the states

void BodyFullPathState::EnterState(BodyPath& path) {
  BodyPathState::EnterState(path);
  _path = &path;
}

void BodyFullPathState::Death(TakeDamageBehavior*, const DamageArgs*) {
  if (BodyPath* p = _path.get()) p->ChangeState(std::make_shared<BodyPathHurtState>());
}

void BodyPathHurtState::EnterState(BodyPath& path) {
  BodyPathState::EnterState(path);
  // Health must be filled before the leftover is taken. With healState_1 = 100, a leftover of 30
  // leaves 70, while one of 130 empties this state too and moves to the cut state within this
  // call.
  m_curentHealth = std::max(0, path.healState_1);
  ContinueDamage(path.remainDamage);
}

void BodyPathHurtState::Death(TakeDamageBehavior*, const DamageArgs*) {
  if (BodyPath* p = bodyPath.get()) p->ChangeState(std::make_shared<BodyPathCutedState>());
}

void BodyPathCutedState::EnterState(BodyPath& path) {
  BodyPathState::EnterState(path);
  Ref<BodyPath> self(&path);
  path.DestroyHingeJoint();
  // Removing the hinge strikes the parent segment, and the chain that follows may reach back here,
  // so the reference is checked before path is used again.
  if (!self) return;
  // Leftover damage is not applied here: however heavy the blow was, the cut state starts with the
  // whole of healState_2.
  m_curentHealth = std::max(0, path.healState_2);
  // The loose segment collides again with the colliders of the body it recorded on the first
  // frame; it no longer moves with them.
  PhysicsWorld& world = path.engine().system<PhysicsWorld>();
  for (Collider* own : path.object().getComponents<Collider>())
    for (const Ref<Collider>& other : path.igroneCollision)
      if (other) world.ignoreCollision(*own, *other, false);
}

void BodyPathCutedState::Death(TakeDamageBehavior*, const DamageArgs*) {
  BodyPath* p = bodyPath.get();
  if (!p) return;
  Ref<BodyPath> self(p);
  p->ChangeState(std::make_shared<BodyPathPieced>());
  // The reference is tested first, so p is not touched if the transition removed the segment.
  if (!self || !p->requireForAlive) return;
  SceneObject* parent = p->object().parent();
  if (!parent) return;
  for (BodyPath* other : parent->getComponentsInChildren<BodyPath>(true)) other->DisableBalance();
  if (RagdollController* c = parent->getComponentInParent<RagdollController>(true)) c->Dead();
}

void BodyPathPieced::EnterState(BodyPath& path) {
  BodyPathState::EnterState(path);
  // Filled afresh from the same setting as the cut state, again without leftover damage.
  m_curentHealth = std::max(0, path.healState_2);
}

void BodyPathPieced::Death(TakeDamageBehavior*, const DamageArgs*) {
  // No state follows. Health stays at 0, so further blows before the removal call this again, and
  // DestroyBodyPath returns early on its destroying_ flag.
  if (BodyPath* p = bodyPath.get()) p->DestroyBodyPath();
}

void BodyPathOnFire::EnterState(BodyPath& path) {
  BodyPathState::EnterState(path);
  path.DisableBalance();
  m_curentHealth = std::max(0, path.healState_1);
}

void BodyPathOnFire::Death(TakeDamageBehavior*, const DamageArgs*) {
  if (BodyPath* p = bodyPath.get()) p->SlicePath();
}

}  // namespace bb::game
