/*
 * Flies projectiles and turns what they meet into hits. Triggers, solid contacts and the ray sweep
 * of each physics step all lead to hitOnce, which drops the shooter and colliders already hit,
 * then calls the virtual hitTarget. That fills a Hit record, hands it to the components found on
 * the collider or its body, and may end in bounce or finish. The contact data that bounce reads
 * has to be stored before hitOnce runs, and once finished_ is set hitOnce lets nothing through.
 * Pellets take a separate path: the particle collision callback builds the Hit itself.
 */
#include "game/weapons/bullet.h"

#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/particle_emitter.h"
#include "game/body/body_part.h"
#include "game/body/body_pieces.h"
#include "game/body/body_services.h"
#include "game/body/creature_target.h"
#include "game/body/fire_active_object.h"
#include "game/body/material_base.h"
#include "game/body/object_body_base.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace bb::game {
namespace {

constexpr float kDegrees = 57.29578f;
// Speeds and lengths at or below this count as zero, which keeps the divisions by a length below
// from dividing by zero.
constexpr float kTiny = 0.00001f;

// The component on the collider's own object, else on the object of the body it belongs to
// (a segment whose collider sits on a child).
template <class T>
T* carried(const Collider& c) {
  if (T* t = c.object().getComponent<T>()) return t;
  if (Rigidbody2D* rb = c.attachedRigidbody(); rb && &rb->object() != &c.object())
    return rb->object().getComponent<T>();
  return nullptr;
}

float angleOf(glm::vec2 d) { return std::atan2(d.y, d.x) * kDegrees; }

// Climbs the parent chain from o itself, so root counts as being within root.
bool within(const SceneObject& o, const SceneObject& root) {
  for (const Transform* t = &o.transform(); t; t = t->parent())
    if (&t->object() == &root) return true;
  return false;
}

}  // namespace

void Bullet::declare(Fields& f) {
  TakeDamageBehavior::declare(f);
  f.field("ignoreObject", &Bullet::ignoreObject)
      .field("bulletForce", &Bullet::bulletForce)
      .field("bulletHit", &Bullet::bulletHit)
      .field("targetHitCount", &Bullet::targetHitCount)
      .field("lifeTime", &Bullet::lifeTime)
      .field("rb", &Bullet::rb)
      .field("lastRelativeVelocity", &Bullet::lastRelativeVelocity)
      .field("lastNormal", &Bullet::lastNormal)
      .field("useCollision", &Bullet::useCollision)
      .field("useReflect", &Bullet::useReflect);
}

// The rb lookup is repeated here because a weapon may arm the bullet before onStart has run. The
// lifetime timer ends in finish, which does nothing if a hit got there first.
void Bullet::setup(int targetCount, int damageAmount, float force, SceneObject* shooter) {
  ignoreShooter(shooter);
  targetHitCount = targetCount;
  damage = damageAmount;
  bulletForce = force;
  if (!rb) rb = getComponent<Rigidbody2D>();
  invoke(lifeTime, [this] { finish(); });
}

// Two guards work together: the pairs given to the physics world keep solid bodies apart, while
// isShooter rejects the shooter in triggers, contacts and the sweep. A null shooter clears
// ignoreObject, and isShooter is then false for everything.
void Bullet::ignoreShooter(SceneObject* shooter) {
  ignoreObject = shooter;
  if (!shooter) return;
  // So that a solid projectile is not stopped in the barrel.
  PhysicsWorld& world = engine().system<PhysicsWorld>();
  for (Collider* mine : object().getComponentsInChildren<Collider>(true))
    for (Collider* theirs : shooter->getComponentsInChildren<Collider>(true)) world.ignoreCollision(*mine, *theirs);
}

void Bullet::onStart() {
  if (!rb) rb = getComponent<Rigidbody2D>();
}

// Taken from the rotation, not the velocity, so a change of course has to turn the transform as
// well.
glm::vec2 Bullet::heading() const { return transform().right(); }

bool Bullet::isShooter(const Collider& c) const { return ignoreObject && within(c.object(), *ignoreObject); }

// May be reached several times, from the timer, a hit or a bounce; the flag lets the first call
// through. The puff depends on the targets left, so callers that want none set targetHitCount to 0
// beforehand.
void Bullet::finish() {
  if (finished_) return;
  finished_ = true;
  if (targetHitCount > 0 && !bulletHit.empty()) spawnEffectAt(engine(), bulletHit, transform().position2(), 0);
  if (rb) rb->setVelocity({0, 0});
  engine().destroy(object());
}

void Bullet::spawnHitEffect(glm::vec2 at, glm::vec2 facing, float seconds) {
  if (bulletHit.empty()) return;
  if (SceneObject* fx = engine().instantiate(bulletHit, at, angleOf(facing))) engine().destroy(*fx, seconds);
}

void Bullet::push(Collider& c, glm::vec2 force) const {
  if (Rigidbody2D* body = c.attachedRigidbody()) body->addForceAtPosition(force, transform().position2());
}

// One collider can be reported by the sweep and again by physics; without the list it would be
// hurt twice and use up two of the allowed targets.
void Bullet::hitOnce(Collider& c) {
  if (finished_ || isShooter(c)) return;
  for (const Ref<Collider>& h : hit_)
    if (h.get() == &c) return;
  // Recorded before hitTarget, because a bounce in there clears the list. Recorded afterwards, the
  // surface just left would stay listed and a return to it would be refused.
  hit_.emplace_back(&c);
  hitTarget(c);
}

void Bullet::onTriggerEnter(Collider& other) { hitOnce(other); }

void Bullet::onCollisionEnter(const Collision& c) {
  // Without useCollision a solid contact is dropped here, and solid things are met through the
  // sweep instead.
  if (!useCollision || !c.collider || isShooter(*c.collider)) return;
  lastRelativeVelocity = c.relativeVelocity;
  // A contact without points gives a zero normal; bounce then keeps the relative velocity as it
  // is, which against a resting body sends the bullet straight back.
  lastNormal = c.contacts.empty() ? glm::vec2(0, 0) : c.contacts.front().normal;
  hitOnce(*c.collider);
}

// Looks ahead by the distance of one step: at 100 units per second and a step of 0.02 s the ray is
// 2 units long. A bullet that is spent, has no body or hardly moves casts none.
void Bullet::fixedUpdate() {
  if (finished_ || !rb) return;
  const glm::vec2 v = rb->velocity();
  const float speed = glm::length(v);
  if (speed <= kTiny) return;
  PhysicsWorld& world = engine().system<PhysicsWorld>();
  const float step = engine().time().fixedDeltaTime;
  const glm::vec2 from = rb->position();
  const uint32_t mask = world.layerCollisionMask(object().layer());
  for (const RaycastHit& h : world.raycastAll(from, v / speed, speed * step, mask)) {
    if (finished_) break;
    // Trigger colliders are left to onTriggerEnter.
    if (!h.collider || h.collider->isTrigger || isShooter(*h.collider)) continue;
    if (&h.collider->object() == &object()) continue;
    // hitOnce would refuse a known collider too, but by then the bullet would already have been
    // moved to it.
    bool seen = false;
    for (const Ref<Collider>& r : hit_) seen = seen || r.get() == h.collider;
    if (seen) continue;
    if (!sweeps(*h.collider)) continue;
    // The sweep stands in for the contact the step would have missed.
    lastNormal = h.normal;
    // The other body's velocity minus the bullet's. A bullet flying at (10, -10) into a resting
    // floor stores (-10, 10), the sign bounce relies on.
    lastRelativeVelocity = (h.body ? h.body->getPointVelocity(h.point) : glm::vec2(0, 0)) - v;
    // Body and transform both move to the struck point, since hitTarget measures its closest point
    // and places its push from the transform.
    rb->setPosition(h.point);
    transform().setPosition(h.point);
    hitOnce(*h.collider);
    // The remaining hits lie on the old path, which no longer holds after a bounce. A piercing
    // bullet goes on through the loop and may hit several targets in one step.
    if (!finished_ && (useReflect || useCollision)) break;  // it bounced or stopped here
  }
}

// Searching from 50 units back along the flight finds the side the bullet entered by: for pos (0,
// 0) and direction (1, 0) the search starts at (-50, 0). A zero direction gives the point nearest
// to pos.
glm::vec2 Bullet::getHitPoint(const Collider& c, glm::vec2 pos, glm::vec2 direction) {
  return c.closestPoint(pos - 50.0f * direction);
}

void Bullet::hitTarget(Collider& c) {
  // Counted first, so that finish sees what is left. Starting at 3, three limbs bring it to 0 and
  // the bullet ends without a puff; a wall met first leaves 2, and finish adds one.
  targetHitCount -= 1;
  const glm::vec2 h = heading();
  const glm::vec2 here = transform().position2();
  const glm::vec2 closest = c.closestPoint(here);
  Hit shot = hit(HitKind::Bullet);
  shot.point = closest;
  shot.direction = h;
  shot.strength = bulletForce;
  bool stop = false;
  // These checks are independent: a collider that carries several of the components gets the
  // response of each. Materials, object bodies and blockers ask for a stop, while limbs and
  // creatures merely use up the count, which lets a bullet pierce them.
  if (MaterialBase* m = carried<MaterialBase>(c)) {
    push(c, h * bulletForce);
    m->shoot(shot);
    spawnHitEffect(closest, -h, kMaterialEffectSeconds);
    stop = stop || !useReflect;
  }
  if (ObjectBodyBase* body = carried<ObjectBodyBase>(c)) {
    spawnHitEffect(closest, -h);
    push(c, h * bulletForce);
    stop = stop || !useReflect;
    body->shootToBody(shot);
  }
  if (carried<BulletBlocker>(c)) {
    spawnHitEffect(closest, -h);
    stop = stop || !useReflect;
  }
  if (BodyPart* part = carried<BodyPart>(c)) {
    spawnHitEffect(closest, -h);
    push(c, h * bulletForce);
    shot.point = getHitPoint(c, here, glm::vec2(0, 0));  // a bullet in the play plane: the closest point
    part->takeHit(shot);
  }
  if (CreatureTarget* creature = carried<CreatureTarget>(c)) {
    spawnHitEffect(closest, -h);
    push(c, h * bulletForce);
    creature->takeHit(shot);
  }
  if (auto* fire = carried<FireActiveObject>(c)) fire->activate();
  // The world's own floors and walls stop every bullet: one that pierces bodies and limbs must not
  // leave the map through them.
  Rigidbody2D* other = c.attachedRigidbody();
  // No body, or a static one, marks the collider as part of the world.
  if (!other || other->bodyType == BodyType::Static) stop = stop || !useReflect;
  if (useReflect)
    bounce();
  else if (useCollision)
    stop = true;
  // A bouncing bullet also ends here when its count runs out. If bounce has already finished it,
  // the second call has no effect.
  if (stop || targetHitCount <= 0) finish();
}

// Mirrors the stored relative velocity. With normal (0, 1) the tangent p is (-1, 0); (-10, 10) has
// a dot product of 10 with it, so r is (-10, 10) - 20 * (-1, 0) = (10, 10). Scaled to speed 60
// that is about (42.4, 42.4), at 45 degrees. Flipping the normal changes nothing, as p enters
// twice.
void Bullet::bounce() {
  if (!rb) return;
  const glm::vec2 n = lastNormal;
  const glm::vec2 p{-n.y, n.x};
  const glm::vec2 v = lastRelativeVelocity;
  const glm::vec2 r = v - 2.0f * glm::dot(v, p) * p;
  const float len = glm::length(r);
  if (len <= kTiny) {
    // Nothing solid to bounce off yet: the bullet stops.
    finish();
    return;
  }
  const glm::vec2 out = kBounceSpeed * r / len;
  rb->setVelocity(out);
  rb->setRotation(angleOf(out));
  // Turned along with the body so that heading gives the new direction at the next hit.
  transform().setRotation(angleOf(out));
  hit_.clear();  // a bounce may come back to what it left
}

// ---- kinds ----

void BowArrow::declare(Fields& f) {
  Bullet::declare(f);
  f.field("parent", &BowArrow::parent).field("hitClip", &BowArrow::hitClip);
}

bool BowArrow::sweeps(const Collider& c) const { return carried<BodyPart>(c) != nullptr; }

// Anything but a segment is ignored and leaves the target count alone. On a segment the wound is
// dealt first, then the shaft is joined to the struck body. Just this component is destroyed at
// the end, not its object, so the arrow stays visible in the wound.
void BowArrow::hitTarget(Collider& c) {
  BodyPart* part = carried<BodyPart>(c);
  if (!part) return;
  Hit arrow = hit(HitKind::Arrow);
  arrow.point = c.closestPoint(transform().position2());
  arrow.direction = {0, 0};  // an arrow in the play plane bleeds straight at the viewer
  part->takeHit(arrow);
  // The joint has to sit on the object with the arrow's body; with no parent set, that is this
  // object.
  SceneObject& shaft = parent ? parent->object() : object();
  auto& joint = shaft.addComponent<FixedJoint2D>();
  joint.connectedBody = c.attachedRigidbody();
  joint.rebuild();
  if (SoundSink* sounds = soundSink(engine()); sounds && !hitClip.empty()) sounds->playFxSound(hitClip);
  // Stuck: it hits nothing more.
  engine().destroy(*this);
}

void PaintBullet::declare(Fields& f) {
  Bullet::declare(f);
  f.field("paintColor", &PaintBullet::paintColor);
}

void PaintBullet::hitTarget(Collider& c) {
  const glm::vec2 h = heading();
  const glm::vec2 closest = c.closestPoint(transform().position2());
  if (BodyPart* part = carried<BodyPart>(c)) {
    push(c, h * bulletForce);
    Hit paint = hit(HitKind::Paint);
    paint.point = closest;
    // For paint, strength carries the disc's diameter, not the bullet's force.
    paint.strength = kPaintDiameter;
    paint.color = paintColor;
    part->takeHit(paint);
  }
  spawnHitEffect(closest, -h);
  targetHitCount = 0;  // spent: no second puff
  finish();
}

void BlasterBullet::update() {
  if (spent() || !rb) return;
  // The limit is strict: at exactly 10 the bolt still flies.
  if (glm::length(rb->velocity()) < kBurstSpeed) {
    spawnHitEffect(transform().position2(), {1, 0});
    finish();
  }
}

void RocketBullet::declare(Fields& f) {
  Bullet::declare(f);
  f.field("hitLayer", &RocketBullet::hitLayer)
      .field("blast", &RocketBullet::blast)
      .field("fuseTime", &RocketBullet::fuseTime);
}

// The fuse runs from the start of the rocket, whether or not setup was called; explode ignores
// whichever of fuse and contact comes second.
void RocketBullet::onStart() {
  Bullet::onStart();
  invoke(fuseTime, [this] { explode(); });
}

void RocketBullet::hitTarget(Collider& c) {
  // hitLayer has one bit per layer: a mask of 5 has bits 0 and 2 set, so layer 2 sets the rocket
  // off and layer 1 does not.
  if (includes(hitLayer, c.object().layer())) explode();
}

void RocketBullet::explode() {
  if (exploded_) return;
  exploded_ = true;
  // Read before finish, which hands the object over for destruction.
  const glm::vec2 at = transform().position2();
  targetHitCount = 0;  // the blast is its only mark
  finish();
  if (!blast.empty()) engine().instantiate(blast, at, 0);
}

// ---- pellets ----

void ParticleBullet::declare(Fields& f) {
  TakeDamageBehavior::declare(f);
  f.field("ignoreObject", &ParticleBullet::ignoreObject)
      .field("bulletForce", &ParticleBullet::bulletForce)
      .field("bulletHit", &ParticleBullet::bulletHit)
      .field("bulletHitPrefab", &ParticleBullet::bulletHitPrefab);
}

// Sorts one pellet's strike. A creature takes the hit and ends the matter; a collider without both
// a body and a segment gets just the effect; a segment goes on to the push and damage below.
void ParticleBullet::onParticleCollision(const ParticleHit& p) {
  if (!p.other || !p.collider) return;
  if (ignoreObject && within(*p.other, *ignoreObject)) return;
  const glm::vec2 x = p.point;
  const glm::vec2 n = p.normal;
  const float facing = angleOf(n);
  Rigidbody2D* body = p.collider->attachedRigidbody();
  BodyPart* part = carried<BodyPart>(*p.collider);
  if (CreatureTarget* creature = carried<CreatureTarget>(*p.collider)) {
    Hit shot = hit(HitKind::Bullet);
    shot.point = x;
    // The normal points out of the surface, so the shot goes against it: for a floor with normal
    // (0, 1) the direction is (0, -1), while the effect faces up at 90 degrees.
    shot.direction = -n;
    shot.strength = bulletForce;
    spawnEffectAt(engine(), bulletHit, x, facing);
    creature->takeHit(shot);
    return;
  }
  if (!body || !part) {
    spawnEffectAt(engine(), bulletHit, x, facing);
    return;
  }
  Hit shot = hit(HitKind::Bullet);
  shot.point = x;
  shot.direction = -n;
  shot.strength = bulletForce;
  if (MaterialBase* m = carried<MaterialBase>(*p.collider)) {
    body->addForceAtPosition(-n * bulletForce, x);
    m->shoot(shot);
    spawnEffectAt(engine(), bulletHitPrefab, x, facing);
  }
  if (ObjectBodyBase* o = carried<ObjectBodyBase>(*p.collider)) {
    spawnEffectAt(engine(), bulletHit, x, facing);
    body->addForceAtPosition(-n * bulletForce, x);
    o->shootToBody(shot);
  }
  if (carried<BulletBlocker>(*p.collider)) spawnEffectAt(engine(), bulletHit, x, facing);
  body->addForceAtPosition(-n * bulletForce, x);
  part->takeHit(shot);
}

}  // namespace bb::game
