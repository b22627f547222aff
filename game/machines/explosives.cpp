/*
 * Sets explosives off and carries out their blasts. A timer, a neighbour's fuse, a contact or fire
 * leads to the virtual explosivesActive(), whose base version only lights neighbours; the kinds
 * add their targets, effects and removal. Bomb, Grenade and AirBlast first hit body parts through
 * hitBodyPart(), then pass the same colliders to one of the two attackToObject() overloads for
 * everything else. Several fuses may run on one explosive, so each blast needs a guard against
 * repeats: a flag of its own, the object's isDestroying(), or both.
 */
#include "game/machines/explosives.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/sprite_renderer.h"
#include "game/body/body_part.h"
#include "game/body/body_pieces.h"
#include "game/body/body_services.h"
#include "game/body/creature_target.h"
#include "game/body/game_stats.h"
#include "game/body/material_base.h"
#include "game/body/object_body_base.h"
#include "game/body/screen_shake.h"
#include "game/machines/explosion_log.h"
#include "game/machines/explosive_effects.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace bb::game {
namespace {

// A direction of length 0.00001 or less counts as none.
glm::vec2 unit(glm::vec2 v) {
  const float l = glm::length(v);
  return l > 0.00001f ? v / l : glm::vec2(0, 0);
}
// Divides the planar part by the full length, depth included, so an offset with depth gives a
// vector shorter than 1: (3, 0, 4) becomes (0.6, 0).
glm::vec2 unit3(glm::vec3 v) {
  const float l = glm::length(v);
  return l > 0.00001f ? glm::vec2(v) / l : glm::vec2(0, 0);
}

// The body a push moves: the collider's own, or its object's.
Rigidbody2D* bodyOf(Collider& c) {
  if (Rigidbody2D* rb = c.attachedRigidbody()) return rb;
  return c.object().getComponent<Rigidbody2D>();
}

// Blasts destroy objects while lists of colliders are still being worked through, so the loops ask
// this again just before they use an entry.
bool gone(const Collider* c) { return !c || c->object().isDestroying(); }

}  // namespace

// ---------------------------------------------------------------- the base

void Explosives::declare(Fields& f) {
  TakeDamageBehavior::declare(f);
  f.field("explosivesVisual", &Explosives::explosivesVisual)
      .field("delayTime", &Explosives::delayTime, FieldRange{0, 1e6})
      .field("maxRange", &Explosives::maxRange, FieldRange{0.01, 1000})
      .field("autoExplosives", &Explosives::autoExplosives)
      .field("explosionSound", &Explosives::explosionSound)
      .field("totalTargetCount", &Explosives::totalTargetCount, FieldRange{0, 10000})
      .field("currentTarget", &Explosives::currentTarget)
      .field("hitLayer", &Explosives::hitLayer)
      .field("notAffect", &Explosives::notAffect)
      .field("hasActive", &Explosives::hasActive)
      .field("activeByOther", &Explosives::activeByOther)
      .field("maxRayCount", &Explosives::maxRayCount, FieldRange{-1000, 1000});
}

glm::vec3 Explosives::centre() const { return transform().position(); }

// The target is taken at depth 0. With maxRange 10 a point at distance 4 gives 0.6, one at
// distance 10 gives 0. The result is not clamped: the range queries measure in the plane, so an
// explosive with depth can find a target farther away than maxRange and get a negative k, which
// turns the push into a pull.
float Explosives::falloff(glm::vec2 point) const { return 1 - glm::length(glm::vec3(point, 0) - centre()) / maxRange; }

std::vector<Collider*> Explosives::nearestFirst(std::vector<Collider*> cols) const {
  const glm::vec2 at = transform().position2();
  // Each distance is measured once and sorted along with its collider, so the comparison never has
  // to query closestPoint again.
  std::vector<std::pair<float, Collider*>> keyed;
  keyed.reserve(cols.size());
  for (Collider* c : cols) keyed.emplace_back(glm::length(c->closestPoint(at) - at), c);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < cols.size(); ++i) cols[i] = keyed[i].second;
  return cols;
}

void Explosives::onStart() { startRoutine(timer()); }

// autoExplosives is read after the wait, so clearing it while the timer runs still keeps the
// explosive from going off by itself.
Routine Explosives::timer() {
  co_await WaitSeconds{delayTime};
  if (autoExplosives) explosivesActive();
}

// The call is virtual, so a lit neighbour goes off with the blast of its own kind.
Routine Explosives::waiting() {
  co_await WaitSeconds{engine().random().range(0.1f, 1.5f)};
  explosivesActive();
}

void Explosives::subExplosiveActive() {
  hasActive = true;
  startRoutine(waiting());
}

void Explosives::explosivesActive() {
  // This skips the chain only. An override that calls the base version still goes on to its own
  // blast after the return.
  if (activeByOther) return;
  PhysicsWorld& world = engine().system<PhysicsWorld>();
  for (Collider* c : world.overlapCircleAll(transform().position2(), maxRange)) {
    if (gone(c) || &c->object() == &object()) continue;
    Explosives* other = c->object().getComponent<Explosives>();
    if (!other || other->notAffect) continue;
    // The flag must be set before the fuse ends, since explosivesActive() reads it then. The fuse
    // is started on the neighbour rather than here, because this explosive is usually removed
    // before the wait is over.
    other->activeByOther = true;
    other->hasActive = true;
    other->startRoutine(other->waiting());
  }
}

// Leaves strength unset: body parts get the falloff and the damage, while the attackToObject()
// overloads fill in strength for objects, creatures and materials.
Hit Explosives::blastHit(glm::vec2 point, glm::vec2 direction) const {
  Hit h;
  h.kind = HitKind::Explosion;
  h.point = point;
  h.direction = direction;
  h.falloff = falloff(point);
  h.damage = damage;
  h.source = const_cast<Explosives*>(this);
  return h;
}

// Callers push the rigid body only when this returns true; objects without a body part get their
// share in attackToObject().
bool Explosives::hitBodyPart(Collider& c, glm::vec2 point, glm::vec2 direction) const {
  BodyPart* part = c.object().getComponent<BodyPart>();
  if (!part) return false;
  part->takeHit(blastHit(point, direction));
  return true;
}

void Explosives::spawnVisual() const {
  if (explosivesVisual.empty()) return;
  const SceneObject* proto = engine().prototype(explosivesVisual);
  spawnEffectAt(engine(), explosivesVisual, transform().position2(), proto ? proto->transform().localRotation() : 0);
}

void Explosives::playSound() const {
  if (SoundSink* s = soundSink(engine()); s && !explosionSound.empty()) s->playFxSound(explosionSound);
}

// Every call adds to the statistics, the log and the screen shake, so it belongs behind a kind's
// repeat guard. The name logged is that of the concrete class, such as "Grenade".
void Explosives::recordBlast() const {
  GameStats::of(engine()).explosionHappened();
  ExplosionLog::of(engine()).record({std::string(classInfo().name), engine().time().time, transform().position2()});
  ScreenShake::of(engine()).blast(transform().position2(), maxRange);
}

void Explosives::removeSelf() { engine().destroy(object()); }

Collider* Explosives::ownCollider() const { return getComponent<Collider>(); }

void Explosives::attackToObject(const std::vector<Ref<Collider>>& cols, float force) {
  const glm::vec3 p = centre();
  for (const Ref<Collider>& ref : cols) {
    if (currentAttackObjectCount_ >= totalTargetCount) continue;
    // The place is taken before the collider is checked, so one destroyed since the list was made
    // still uses up part of the cap.
    ++currentAttackObjectCount_;
    Collider* c = ref.get();
    if (gone(c)) continue;
    const Bounds b = c->bounds();
    // Clamping the centre to the box gives the box's nearest point. With the centre at (0, 0, 0)
    // and a box from (2, -1) to (4, 1) that is (2, 0); at maxRange 10 and force 1000 the strength
    // is 800. A centre inside the box yields itself, so the direction is zero and the force added
    // here is too, whatever the strength.
    const glm::vec3 nearest(std::clamp(p.x, b.min.x, b.max.x), std::clamp(p.y, b.min.y, b.max.y), 0);
    const float f = (1 - glm::length(nearest - p) / maxRange) * force;
    const glm::vec2 u = unit3(nearest - p);
    SceneObject& o = c->object();
    Hit h = blastHit(glm::vec2(nearest), u);
    h.strength = f;
    if (ObjectBodyBase* body = o.getComponent<ObjectBodyBase>()) {
      body->explosionToBody(h);
      if (Rigidbody2D* rb = o.getComponent<Rigidbody2D>()) rb->addForceAtPosition(u * f, glm::vec2(nearest));
    }
    if (CreatureTarget* creature = creatureTargetOf(o)) creature->takeHit(h);
    if (MaterialBase* material = o.getComponent<MaterialBase>()) {
      material->explosion(h);
      if (Rigidbody2D* rb = o.getComponent<Rigidbody2D>()) rb->addForceAtPosition(u * f, glm::vec2(nearest));
    }
  }
}

void Explosives::attackToObject(const std::vector<Collider*>& cols, const std::vector<glm::vec2>& hitPoints,
                                const std::vector<glm::vec2>& hitNormals, float force) {
  const glm::vec3 p = centre();
  // A collider's point and direction are those of its first entry.
  auto hitOf = [&](Collider* c) {
    const std::size_t i = static_cast<std::size_t>(std::find(cols.begin(), cols.end(), c) - cols.begin());
    const glm::vec2 h = hitPoints[i];
    // A ray's surface normal faces the blast, and AirBlast's offsets run from the body to the
    // blast, so the minus sign makes either one a push away from it.
    const glm::vec2 away = -unit(hitNormals[i]);
    Hit hit = blastHit(h, away);
    hit.strength = (1 - glm::length(glm::vec3(h, 0) - p) / maxRange) * force;
    // A negative strength is a pull; the hit carries it as a direction and a length.
    if (hit.strength < 0) {
      // With maxRange 10 and force 1000, a distance of 12 gives -200, which is handed on as 200
      // towards the blast.
      hit.direction = -hit.direction;
      hit.strength = -hit.strength;
    }
    return hit;
  };
  // The list is settled before the first hit lands. Only entries with an object body are counted,
  // and the test comes before the count, so a cap of 10 lets eleven through. A body met by two
  // rays takes two places and two hits.
  std::vector<Collider*> work;
  int counter = 0;
  for (Collider* c : cols) {
    if (gone(c) || !c->object().getComponent<ObjectBodyBase>()) continue;
    if (counter <= totalTargetCount) work.push_back(c);
    ++counter;
  }
  for (Collider* c : work)
    if (!gone(c))
      if (ObjectBodyBase* body = c->object().getComponent<ObjectBodyBase>()) body->explosionToBody(hitOf(c));
  // Creatures in the fan die of it: any blow kills them.
  for (Collider* c : cols)
    if (!gone(c))
      if (CreatureTarget* creature = creatureTargetOf(c->object())) creature->takeHit(hitOf(c));
  for (Collider* c : cols) {
    if (gone(c)) continue;
    if (MaterialBase* material = c->object().getComponent<MaterialBase>()) {
      material->explosion(hitOf(c));
      break;
    }
  }
}

// ---------------------------------------------------------------- the delayed area blast

void Bomb::declare(Fields& f) {
  Explosives::declare(f);
  f.field("force", &Bomb::force);
}

void Bomb::explosivesActive() {
  Explosives::explosivesActive();
  if (fired_) return;  // it blows once, however many neighbours lit it
  // The object lives on until the routine resumes a frame later, so isDestroying() could not hold
  // back a second fuse that ends in between; this flag does.
  fired_ = true;
  startRoutine(fireProcess());
}

Routine Bomb::fireProcess() {
  spawnVisual();
  recordBlast();
  const glm::vec2 at = transform().position2();
  // Its own colliders are no targets: they would take the nearest places under the caps.
  std::vector<Collider*> found = engine().system<PhysicsWorld>().overlapCircleAll(at, maxRange);
  std::erase_if(found, [this](Collider* c) { return &c->object() == &object(); });
  std::vector<Collider*> sorted = nearestFirst(std::move(found));
  // Refs, because a frame passes before attackToObject() uses the list and some colliders may be
  // destroyed by then.
  std::vector<Ref<Collider>> targets;
  targets.reserve(sorted.size());
  for (Collider* c : sorted) {
    targets.emplace_back(c);
    // Continues instead of breaking, because the colliders past the cap must still enter targets;
    // attackToObject() applies its own cap to them.
    if (currentTarget > totalTargetCount) continue;
    ++currentTarget;
    if (gone(c)) continue;
    const glm::vec2 p = c->closestPoint(at);
    const glm::vec2 u = unit(p - at);
    if (!hitBodyPart(*c, p, u)) continue;
    if (Rigidbody2D* rb = bodyOf(*c)) rb->addForceAtPosition(u * falloff(p) * force, p);
  }
  co_await WaitNextFrame{};
  playSound();
  attackToObject(targets, force);
  removeSelf();
}

// ---------------------------------------------------------------- the ray fan

void Grenade::declare(Fields& f) {
  Explosives::declare(f);
  f.field("force", &Grenade::force);
}

void Grenade::explosivesActive() {
  Explosives::explosivesActive();
  // The whole blast runs within one call that ends in removeSelf(), so a later fuse finds the
  // object being destroyed and stops here.
  if (object().isDestroying()) return;
  recordBlast();
  std::vector<Collider*> hits;
  std::vector<glm::vec2> points, normals;
  // Out of the physics at once, so that no ray meets the grenade itself.
  if (Collider* own = ownCollider()) own->setEnabled(false);
  PhysicsWorld& world = engine().system<PhysicsWorld>();
  const glm::vec2 at = transform().position2();
  // Five rays point to 0, 72, 144, 216 and 288 degrees. A count of zero or less casts none, so the
  // division is never reached with 0.
  for (int i = 0; i < maxRayCount; ++i) {
    const double degrees = (360.0 / maxRayCount) * i;
    const double radians = degrees * 3.14159265358979323846 / 180.0;
    const glm::vec2 dir(static_cast<float>(std::cos(radians)), static_cast<float>(std::sin(radians)));
    for (const RaycastHit& h : world.raycastAll(at, dir, maxRange, hitLayer)) {
      if (gone(h.collider) || &h.collider->object() == &object()) continue;
      hits.push_back(h.collider);
      points.push_back(h.point);
      normals.push_back(h.normal);
      break;
    }
  }
  // The push goes against the surface normal, into the body. A part met by several rays is hit and
  // pushed once for each of them.
  for (std::size_t i = 0; i < hits.size(); ++i) {
    Collider& c = *hits[i];
    if (!hitBodyPart(c, points[i], -normals[i])) continue;
    if (Rigidbody2D* rb = c.object().getComponent<Rigidbody2D>())
      rb->addForceAtPosition(-normals[i] * falloff(points[i]) * force, points[i]);
  }
  spawnVisual();
  attackToObject(hits, points, normals, force);
  playSound();
  removeSelf();
}

// ---------------------------------------------------------------- the overlap push

void AirBlast::declare(Fields& f) {
  Explosives::declare(f);
  f.field("force", &AirBlast::force);
}

void AirBlast::explosivesActive() {
  Explosives::explosivesActive();
  if (object().isDestroying()) return;
  recordBlast();
  const glm::vec2 at = transform().position2();
  std::vector<Collider*> hits;
  std::vector<glm::vec2> points, offsets;
  for (Collider* c : engine().system<PhysicsWorld>().overlapCircleAll(at, maxRange)) {
    // Tested before adding, so at most totalTargetCount bodies are taken; colliders skipped below
    // use up no place.
    if (static_cast<int>(hits.size()) >= totalTargetCount) break;
    if (gone(c) || &c->object() == &object() || !c->object().getComponent<Rigidbody2D>()) continue;
    hits.push_back(c);
    points.push_back(c->closestPoint(at));
    offsets.push_back(at - c->object().transform().position2());
  }
  for (std::size_t i = 0; i < hits.size(); ++i) {
    if (!hitBodyPart(*hits[i], points[i], unit(-offsets[i]))) continue;
    // The offset is not normalised, so distance also scales the force: 5 units to the body's
    // position with k 0.6 at force 2000 gives 6000. The vector is applied in the body's own frame,
    // so a rotated body is pushed along its rotated axes.
    if (Rigidbody2D* rb = hits[i]->object().getComponent<Rigidbody2D>())
      rb->addRelativeForce(-offsets[i] * falloff(points[i]) * force);
  }
  spawnVisual();
  attackToObject(hits, points, offsets, force);
  playSound();
  removeSelf();
}

// ---------------------------------------------------------------- fire, acid, gas

void Molotov::declare(Fields& f) {
  Explosives::declare(f);
  f.field("force", &Molotov::force);
}

void Molotov::onCollisionEnter(const Collision&) {
  if (burst_ || object().isDestroying()) return;
  // Set first, so that a second contact in the same step cannot burst it again. The call below is
  // the base version, which lights neighbours; if a neighbour had already lit this one,
  // activeByOther is set and no chain follows.
  burst_ = true;
  explosivesActive();
  recordBlast();
  if (!explosivesVisual.empty())
    if (SceneObject* fire = engine().instantiate(explosivesVisual, transform().position2(), 0))
      engine().destroy(*fire, kFireSeconds);
  playSound();
  removeSelf();
}

void AcidGrenade::declare(Fields& f) {
  Explosives::declare(f);
  f.field("force", &AcidGrenade::force);
}

void AcidGrenade::explosivesActive() {
  // Leaving out the base call is what keeps neighbours unlit.
  if (object().isDestroying()) return;
  recordBlast();
  spawnVisual();
  playSound();
  removeSelf();
}

void GasCanister::explosivesActive() {
  Explosives::explosivesActive();
  // The timer, a neighbour's fuse and activate() all end up here, and lingering fire calls
  // activate() on every pass. The chain above runs before this guard; the burst itself happens
  // once.
  if (burst_ || object().isDestroying()) return;
  burst_ = true;
  recordBlast();
  spawnVisual();
  playSound();
  removeSelf();
}

// ---------------------------------------------------------------- smoke

void SmokeBomb::declare(Fields& f) {
  Explosives::declare(f);
  f.field("sprites", &SmokeBomb::sprites).field("smokes", &SmokeBomb::smokes);
}

void SmokeBomb::onEnable() {
  // The choice is made once, so disabling and enabling the object again keeps the same look.
  if (chosen_ || sprites.empty()) return;
  chosen_ = true;
  // The index goes into sprites unchecked, which relies on the integer range leaving out its upper
  // end. smokes may be shorter than sprites, hence the separate check below.
  const int i = engine().random().range(0, static_cast<int>(sprites.size()));
  if (auto* r = getComponent<SpriteRenderer>()) r->sprite = sprites[static_cast<std::size_t>(i)];
  if (static_cast<std::size_t>(i) < smokes.size())
    if (SceneObject* smoke = smokes[static_cast<std::size_t>(i)].get()) smoke->setActive(true);
}

// Replaces the base version without calling it, so the timer never starts and delayTime and
// autoExplosives have no effect here.
void SmokeBomb::onStart() { startRoutine(stopSmoke()); }

Routine SmokeBomb::stopSmoke() {
  co_await WaitSeconds{kSmokeSeconds};
  for (const Ref<SceneObject>& s : smokes) {
    SceneObject* smoke = s.get();
    // Looks that were not chosen normally have inactive smoke, so they are passed over.
    if (!smoke || !smoke->activeInHierarchy()) continue;
    for (ParticleEmitter* e : smoke->getComponentsInChildren<ParticleEmitter>())
      if (e->isPlaying()) e->stop();
  }
}

// ---------------------------------------------------------------- bananas and balloons

void BananaBomb::declare(Fields& f) {
  f.field("bananaPrefab", &BananaBomb::bananaPrefab)
      .field("explosionEffect", &BananaBomb::explosionEffect)
      .field("numOfCount", &BananaBomb::numOfCount, FieldRange{0, 100})
      .field("maxForce", &BananaBomb::maxForce)
      .field("minForce", &BananaBomb::minForce)
      .field("explosionSound", &BananaBomb::explosionSound);
}

void BananaBomb::onCollisionEnter(const Collision&) {
  if (exploded_ || object().isDestroying()) return;  // two contacts in one step scatter once
  if (SoundSink* s = soundSink(engine()); s && !explosionSound.empty()) s->playFxSound(explosionSound);
  Random& random = engine().random();
  const glm::vec2 at = transform().position2();
  for (int i = 0; i < numOfCount; ++i) {
    if (exploded_) continue;
    const float a = random.range(-0.5f, 0.5f);
    SceneObject* banana = engine().instantiate(bananaPrefab, {at.x + a, at.y + 0.5f}, 0);
    const float s = random.range(-1.0f, 1.0f);
    const float force = random.range(minForce, maxForce);
    if (!banana) continue;
    // The upward force is half the drawn one, and the sideways force is a random share of it to
    // either side: s = -0.5 with force 300 gives (-150, 150).
    if (auto* rb = banana->getComponent<Rigidbody2D>()) rb->addForce({s * force, 0.5f * force});
    if (auto* e = banana->getComponent<Explosives>()) e->delayTime = random.range(1.0f, 3.0f);
  }
  spawnEffectAt(engine(), explosionEffect, at, 0);
  // Not an Explosives, so recordBlast() is out of reach; the blast is counted and logged here,
  // without the screen shake.
  GameStats::of(engine()).explosionHappened();
  ExplosionLog::of(engine()).record({"BananaBomb", engine().time().time, at});
  exploded_ = true;
  engine().destroy(object());
}

void BalloonBomb::declare(Fields& f) {
  f.field("rb", &BalloonBomb::rb).field("flyUpForce", &BalloonBomb::flyUpForce).field("bomb", &BalloonBomb::bomb);
}

void BalloonBomb::update() {
  // Rewriting the vertical speed on every update keeps gravity and bumps from building up, while
  // sideways drift is left alone.
  if (Rigidbody2D* body = rb.get()) body->setVelocity({body->velocity().x, flyUpForce});
}

void BalloonBomb::onCollisionEnter(const Collision&) { activate(); }

void BalloonBomb::activate() {
  // The balloon does not remember having done this, so repeated contacts call again; the bomb's
  // own guard must absorb them. Once the bomb is gone the Ref is empty and nothing happens.
  if (Explosives* b = bomb.get()) b->explosivesActive();
}

void registerExplosiveClasses() {
  ClassRegistry::global()
      .add<Explosives>()
      .add<Bomb>()
      .add<Grenade>()
      .add<AirBlast>()
      .add<Molotov>()
      .add<AcidGrenade>()
      .add<GasCanister>()
      .add<SmokeBomb>()
      .add<BananaBomb>()
      .add<BalloonBomb>()
      .add<BlastAffliction>();
}

}  // namespace bb::game
