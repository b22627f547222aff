/*
 * Implements the guns' hold, aim and fire loop and what one shot does for each kind. Finger events
 * set firstHold and secondHold; update() reads them each frame, turns the gun and calls the
 * virtual shoot() when the fire timer allows. A held shot passes through activeShooting(), which
 * sets isShooting and so switches update() to the two-point aim, while a tap goes to singleShoot()
 * and bypasses it. The kinds assemble their shots from shared steps such as spawnShot(), arm(),
 * launch() and countShot(). Beams, reloads and bow draws span several frames as coroutines.
 */
#include "game/weapons/ranged_weapon.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/animator.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_emitter.h"
#include "game/body/body_part.h"
#include "game/body/body_pieces.h"
#include "game/body/body_services.h"
#include "game/body/creature_target.h"
#include "game/body/game_stats.h"
#include "game/body/object_body_base.h"
#include "game/weapons/bullet.h"
#include "game/weapons/gun_grip.h"
#include "game/weapons/shot_log.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace bb::game {
namespace {

constexpr float kDegrees = 57.29578f;
// Directions shorter than this count as zero, which keeps launch() from dividing by zero.
constexpr float kTiny = 0.00001f;

}  // namespace

// Declares the base class's fields first; kinds with extra fields call this before adding their
// own.
void RangedWeapon::declare(Fields& f) {
  TakeDamageBehavior::declare(f);
  f.field("rb", &RangedWeapon::rb)
      .field("muzzle", &RangedWeapon::muzzle)
      .field("shootDuration", &RangedWeapon::shootDuration)
      .field("bulletForce", &RangedWeapon::bulletForce)
      .field("muzzleSpeed", &RangedWeapon::muzzleSpeed)
      .field("bullet", &RangedWeapon::bullet)
      .field("vibration", &RangedWeapon::vibration)
      .field("deltaShoot", &RangedWeapon::deltaShoot)
      .field("maxTarget", &RangedWeapon::maxTarget)
      .field("shootEffects", &RangedWeapon::shootEffects)
      .field("isShooting", &RangedWeapon::isShooting)
      .field("bulletSizeOffset", &RangedWeapon::bulletSizeOffset)
      .field("bulletSpeedOffset", &RangedWeapon::bulletSpeedOffset)
      .field("shootDurationOffset", &RangedWeapon::shootDurationOffset)
      .field("cartridgeFx", &RangedWeapon::cartridgeFx)
      .field("notDelay", &RangedWeapon::notDelay)
      .field("secondHold", &RangedWeapon::secondHold)
      .field("firstHold", &RangedWeapon::firstHold)
      .field("firstPoint", &RangedWeapon::firstPoint)
      .field("secondPoint", &RangedWeapon::secondPoint)
      .field("lastArmPoint", &RangedWeapon::lastArmPoint)
      .field("dropDelta", &RangedWeapon::dropDelta)
      .field("isFreeTransform", &RangedWeapon::isFreeTransform)
      .field("shootSound", &RangedWeapon::shootSound);
}

// ---- settings ----

void RangedWeapon::setShootDuration(float percent) {
  log::info("SetShootDuration {}", percent);
  shootDurationOffset = percent / 100;
}
void RangedWeapon::setBulletSpeed(float percent) { bulletSpeedOffset = percent / 100; }
void RangedWeapon::setBulletSize(float percent) { bulletSizeOffset = percent / 100; }

// ---- the muzzle ----

glm::vec2 RangedWeapon::shootPoint() const {
  return muzzle ? muzzle->transform().position2() : transform().position2();
}

// Falls back to the gun's own x axis when no muzzle is set, just as shootPoint() falls back to its
// position.
glm::vec2 RangedWeapon::muzzleDirection() const {
  const Transform& t = muzzle ? muzzle->transform() : transform();
  return t.right();
}

Animator* RangedWeapon::animator() const { return getComponent<Animator>(); }

// True only when a grip exists, rb is set and the grip holds that body. Callers rely on this to
// dereference gunGrip() and rb without testing them again.
bool RangedWeapon::isGrabbing() const {
  GunGrip* grip = gunGrip(engine());
  return grip && rb && grip->isHolding(*rb);
}

// ---- the hand ----

void RangedWeapon::onStart() {
  initialize();
  if (!rb) rb = getComponent<Rigidbody2D>();
}

void RangedWeapon::endGrab(glm::vec2) {
  isShooting = false;
  freeTransform();
}

void RangedWeapon::freeTransform() {
  isFreeTransform = true;
  if (rb) rb->setConstraints(RigidbodyConstraints::None);
}

// Setting isShooting has two effects beyond this call: update() starts to aim by pivot and target,
// and onFirstPointUp() no longer lets go of the gun.
void RangedWeapon::activeShooting() {
  isFreeTransform = false;
  isShooting = true;
  if (GunGrip* grip = gunGrip(engine())) {
    if (rb) grip->keepHold(*rb);
    grip->clearSelectedItem();
  }
}

void RangedWeapon::onFirstPointDown(glm::vec2) {
  if (isGrabbing()) firstHold = true;
}

void RangedWeapon::onSecondPointDown(glm::vec2) {
  if (isGrabbing()) secondHold = true;
}

// Before the first shot, lifting this finger drops the gun. Once it is shooting, the gun stays
// held and the lifted position, converted to world space, becomes the pivot that update() turns it
// around.
void RangedWeapon::onFirstPointUp(glm::vec2 pos) {
  if (!isGrabbing()) return;
  GunGrip* grip = gunGrip(engine());
  firstHold = false;
  lastArmPoint = grip->screenToWorld(pos);
  if (!isShooting) {
    grip->unhold(*rb);
    freeTransform();
  }
}

void RangedWeapon::onSecondPointUp(glm::vec2) {
  if (!isGrabbing()) return;
  secondHold = false;
  // stopShoot() lets a kind end its firing state, and dropDelta starts the countdown after which
  // update() frees the rotation. A gun that was aimed but never fired skips this, so no new
  // countdown starts for it.
  if (isShooting) {
    stopShoot();
    isShooting = false;
    dropDelta = kDropSeconds;
  }
  if (!firstHold) gunGrip(engine())->unhold(*rb);
}

// Picks the pivot and target, then either aims and fires or counts down to freeing the gun. Before
// the first shot only secondHold decides whether it aims; afterwards isShooting keeps it aiming
// even with one finger down.
void RangedWeapon::update() {
  const float dt = engine().time().deltaTime;
  GunGrip* grip = gunGrip(engine());
  if (grip) {
    firstPoint = grip->firstPointWorld();
    secondPoint = grip->secondPointWorld();
  }
  glm::vec2 pivot = firstPoint;
  glm::vec2 target = secondPoint;
  bool aiming = false;
  if (isGrabbing()) {
    if (isShooting) {
      if (firstHold && secondHold) {
        // Remembered each frame so that the pivot is still known after the first finger lifts.
        lastArmPoint = firstPoint;
      } else {
        // The first finger lifted: the remaining one is reported as the first.
        pivot = lastArmPoint;
        target = firstPoint;
      }
      glm::vec3 s = transform().localScale();
      // Mirrors the gun when it points left, since a half turn alone would show it upside down.
      // With the pivot at x = 3 and the target at x = 1, y scale becomes negative; abs() keeps it
      // from flipping back and forth each frame.
      s.y = pivot.x > target.x ? -std::abs(s.y) : std::abs(s.y);
      transform().setLocalScale(s);
      aiming = true;
    } else {
      aiming = secondHold;
    }
  }
  if (aiming) {
    // Frozen from the first aiming frame, so a gun aimed but never fired (a fire rate of 0) is
    // freed again too.
    isFreeTransform = false;
    if (rb) {
      rb->setConstraints(RigidbodyConstraints::FreezeRotation);
      rb->setRotation(std::atan2(target.y - pivot.y, target.x - pivot.x) * kDegrees);
    }
    if (notDelay) {
      shoot();
    } else if (deltaShoot > currentFireDuration()) {
      shoot();
      deltaShoot = 0;
    }
    deltaShoot += dt;
    return;
  }
  // isFreeTransform makes the release happen once, after dropDelta runs out, rather than every
  // idle frame.
  if (!isFreeTransform) {
    if (dropDelta > 0)
      dropDelta -= dt;
    else
      freeTransform();
  }
  deltaShoot += dt;
}

// ---- one shot ----

void RangedWeapon::vibrate() {
  if (!rb) return;
  const glm::vec2 r = transform().right();
  const glm::vec2 u = transform().up();
  rb->addForceAtPosition({-r.x * vibration, u.y * vibration}, shootPoint());
}

// Returns null when no template is set or instantiation fails; callers then skip the projectile
// but still play the sound and count the shot. The size setting replaces the template's own scale
// instead of multiplying it.
SceneObject* RangedWeapon::spawnShot() {
  if (bullet.empty()) return nullptr;
  const Transform& m = muzzle ? muzzle->transform() : transform();
  const glm::vec2 d = m.right();
  SceneObject* shot = engine().instantiate(bullet, m.position2(), std::atan2(d.y, d.x) * kDegrees);
  if (!shot) return nullptr;
  shot->transform().setLocalScale(glm::vec3(bulletSizeOffset));
  // Armed or not, a projectile never hits the gun that fired it.
  if (Bullet* b = shot->getComponent<Bullet>()) b->ignoreShooter(&object());
  return shot;
}

void RangedWeapon::arm(SceneObject& shot) {
  if (Bullet* b = shot.getComponent<Bullet>()) b->setup(maxTarget, damage, bulletForce, &object());
}

// With muzzleSpeed 20 and a speed setting of 150 percent, the shot leaves at 20 * 1.5 = 30 units
// per second. The direction is normalized first so its length cannot alter that speed.
void RangedWeapon::launch(SceneObject& shot) {
  glm::vec2 d = muzzleDirection();
  const float len = glm::length(d);
  d = len < kTiny ? glm::vec2(0, 0) : d / len;
  if (auto* body = shot.getComponent<Rigidbody2D>()) body->setVelocity(d * muzzleSpeed * bulletSpeedOffset);
}

void RangedWeapon::triggerShoot() {
  if (Animator* a = animator()) a->setTrigger("shoot");
}

void RangedWeapon::emitCartridge(int n) {
  if (cartridgeFx) cartridgeFx->emit(n);
}

void RangedWeapon::emitEffects() {
  for (const Ref<ParticleEmitter>& e : shootEffects)
    if (e) e->emit(1);
}

void RangedWeapon::playShootSound() {
  if (SoundSink* sounds = soundSink(engine()); sounds && !shootSound.empty()) sounds->playFxSound(shootSound);
}

void RangedWeapon::countShot() {
  GameStats::of(engine()).shotFired();
  ShotLog::of(engine()).shotFired(std::string(classInfo().name));
}

// Adds the animator trigger to launchShot(). MachineGun calls launchShot() directly because a bool
// flag drives its animation instead.
void RangedWeapon::fireBullet(bool cartridge) {
  triggerShoot();
  launchShot(cartridge);
}

void RangedWeapon::launchShot(bool cartridge) {
  if (cartridge) emitCartridge();
  emitEffects();
  if (SceneObject* shot = spawnShot()) {
    arm(*shot);
    launch(*shot);
  }
  vibrate();
  playShootSound();
  countShot();
}

void RangedWeapon::shoot() {
  activeShooting();
  fireBullet();
}

// ---- the kinds ----

void Pistol::singleShoot() {
  if (SceneObject* shot = spawnShot()) {
    arm(*shot);
    launch(*shot);
  }
  vibrate();
  playShootSound();
  triggerShoot();
  emitCartridge();
  emitEffects();
  countShot();
}

void Sniper::shoot() {
  activeShooting();
  fireBullet(false);
}

void Shotgun::declare(Fields& f) {
  RangedWeapon::declare(f);
  f.field("bulletParticle", &Shotgun::bulletParticle);
}

// Passes the gun's damage to the pellets and makes them ignore the gun. It runs on enable as well
// as on start, and repeating it only sets the same two fields again.
void Shotgun::initialize() {
  if (!bulletParticle) return;
  if (auto* pellets = bulletParticle->getComponent<ParticleBullet>()) {
    pellets->damage = damage;
    pellets->ignoreObject = &object();
  }
}

void Shotgun::shoot() {
  activeShooting();
  burst();
}

void Shotgun::burst() {
  emitEffects();
  triggerShoot();
  if (bulletParticle) {
    Random& random = engine().random();
    // One speed is drawn per burst and scaled by the speed setting; muzzleSpeed plays no part. The
    // upper bound is excluded, so at 150 percent the speed lies between 30 and 43.5. Speed and
    // scale are set before emit() so that this burst uses them.
    const int a = random.range(20, 30);
    bulletParticle->startSpeed = FloatRange(bulletSpeedOffset * static_cast<float>(a));
    bulletParticle->transform().setLocalScale(glm::vec3(bulletSizeOffset));
    bulletParticle->emit(random.range(3, 10));
  }
  playShootSound();
  vibrate();
  countShot();
}

void MachineGun::declare(Fields& f) {
  RangedWeapon::declare(f);
  f.field("anim", &MachineGun::anim);
}

void MachineGun::fire() {
  // The barrel spins while the "shot" flag is up, instead of the other guns' one-off trigger.
  if (anim) anim->setBool("shot", true);
  launchShot(true);
}

void MachineGun::shoot() {
  activeShooting();
  fire();
}

// Lowers the flag that fire() raises with every shot. It also frees the rotation at once, ahead of
// the countdown that onSecondPointUp() starts.
void MachineGun::stopShoot() {
  if (anim) anim->setBool("shot", false);
  if (rb) rb->setConstraints(RigidbodyConstraints::None);
}

void MachineGun::singleShoot() { startRoutine(singleShot()); }

// A tap gets no finger-up event to call stopShoot(), so the coroutine does the same work itself
// after 0.1 s.
Routine MachineGun::singleShot() {
  fire();
  co_await WaitSeconds{0.1f};
  if (anim) anim->setBool("shot", false);
  if (rb) rb->setConstraints(RigidbodyConstraints::None);
}

void BlasterGun::declare(Fields& f) {
  RangedWeapon::declare(f);
  f.field("shotMuzzle", &BlasterGun::shotMuzzle);
}

void BlasterGun::shoot() {
  activeShooting();
  singleShoot();
}

// Also serves as the held shot: shoot() only puts activeShooting() in front of it.
void BlasterGun::singleShoot() {
  fireBullet();
  if (shotMuzzle) shotMuzzle->play();
}

void LaserGun::declare(Fields& f) {
  RangedWeapon::declare(f);
  f.field("lineRenderer", &LaserGun::lineRenderer)
      .field("laserHit", &LaserGun::laserHit)
      .field("shotMuzzle", &LaserGun::shotMuzzle);
}

void LaserGun::shoot() {
  activeShooting();
  startRoutine(laser());
}

void LaserGun::singleShoot() { startRoutine(laser()); }

// Casts one ray and applies the laser to each solid collider on it, not just the first. There is
// no recoil, cartridge or animator trigger here, and the shot counts even if nothing is hit.
Routine LaserGun::laser() {
  const glm::vec2 from = shootPoint();
  const glm::vec2 dir = muzzleDirection();
  PhysicsWorld& world = engine().system<PhysicsWorld>();
  std::vector<RaycastHit> hits = world.raycastAll(from, dir, kRange);
  if (shotMuzzle) shotMuzzle->play();
  countShot();
  for (const RaycastHit& h : hits) {
    // The ray starts at the gun, so its own collider may be among the hits.
    if (!h.collider || &h.collider->object() == &object()) continue;
    if (h.collider->isTrigger) continue;  // flying bullets and sensors are not in the beam's way
    SceneObject& o = h.collider->object();
    if (CreatureTarget* creature = creatureTargetOf(o)) {
      Hit beam = hit(HitKind::Laser);
      beam.point = h.point;
      beam.direction = h.normal;
      creature->takeHit(beam);
    }
    if (BodyPart* part = o.getComponent<BodyPart>()) {
      spawnEffectAt(engine(), laserHit, h.point, 0);
      Hit beam = hit(HitKind::Laser);
      beam.point = h.point;
      beam.direction = h.normal;
      part->takeHit(beam);
      if (lineRenderer) lineRenderer->setPositions({from, h.point});
    } else {
      // Each hit overwrites the line's end point, so the beam is drawn to the last hit processed.
      if (lineRenderer) lineRenderer->setPositions({from, h.point});
      spawnEffectAt(engine(), laserHit, h.point, 0);
    }
    // Object bodies are pushed along the beam, whereas creatures and body parts above receive the
    // surface normal as direction. The strength drops its fraction: 1000.7 becomes 1000.
    if (ObjectBodyBase* body = o.getComponent<ObjectBodyBase>()) {
      spawnEffectAt(engine(), laserHit, h.point, 0);
      Hit beam = hit(HitKind::Laser);
      beam.point = h.point;
      beam.direction = dir;
      beam.strength = static_cast<float>(static_cast<int>(bulletForce));
      body->attackToBody(beam);
    }
  }
  if (lineRenderer) lineRenderer->setEnabled(true);
  playShootSound();
  co_await WaitSeconds{kBeamSeconds};
  if (lineRenderer) lineRenderer->setEnabled(false);
}

// Accepts a null ref, and tests it again after the wait because the object may be gone by then. A
// shootDuration of 0.5 leaves it hidden for 0.4 s.
Routine reloadRoutine(Ref<SceneObject> loaded, float seconds) {
  if (loaded) loaded->setActive(false);
  co_await WaitSeconds{seconds};
  if (loaded) loaded->setActive(true);
}

void Crossbow::declare(Fields& f) {
  RangedWeapon::declare(f);
  f.field("bulletVisible", &Crossbow::bulletVisible);
}

void Crossbow::shoot() {
  activeShooting();
  fire();
}

// The bolt is launched without arm(), so this gun's damage and maxTarget are not handed to it. The
// recoil is a plain upward push in place of vibrate(), and the bolt is removed after kBoltSeconds.
void Crossbow::fire() {
  if (bulletVisible) startRoutine(reloadRoutine(bulletVisible, shootDuration - 0.1f));
  if (SceneObject* bolt = spawnShot()) {
    launch(*bolt);
    engine().destroy(*bolt, kBoltSeconds);
  }
  if (rb) rb->addForceAtPosition({0, vibration}, shootPoint());
  playShootSound();
  countShot();
}

void RocketLauncher::declare(Fields& f) {
  RangedWeapon::declare(f);
  f.field("bulletVisible", &RocketLauncher::bulletVisible);
}

void RocketLauncher::shoot() {
  activeShooting();
  fire();
}

// Needs no test of bulletVisible, since reloadRoutine() copes with null. As with the crossbow, the
// rocket is not armed, but no timed removal is set here.
void RocketLauncher::fire() {
  startRoutine(reloadRoutine(bulletVisible, shootDuration - 0.1f));
  vibrate();
  SceneObject* rocket = spawnShot();
  emitCartridge(2);
  if (rocket) launch(*rocket);
  playShootSound();
  countShot();
}

void Bow::declare(Fields& f) {
  RangedWeapon::declare(f);
  f.field("lineRenderer", &Bow::lineRenderer)
      .field("top", &Bow::top)
      .field("bottom", &Bow::bottom)
      .field("stretch", &Bow::stretch)
      .field("coincide", &Bow::coincide)
      .field("visibleArrow", &Bow::visibleArrow)
      .field("processing", &Bow::processing);
}

void Bow::shoot() {
  state = BowState::Shot;
  startRoutine(loose(false));
}

void Bow::singleShoot() {
  state = BowState::Shot;
  startRoutine(loose(true));
}

// At rest the middle point collapses onto the bottom end, giving a straight string, and the middle
// argument is ignored. Nothing is drawn unless the line and both ends exist.
void Bow::drawString(glm::vec2 middle, bool rest) {
  if (!lineRenderer || !top || !bottom) return;
  const glm::vec2 t = top->transform().position2();
  const glm::vec2 b = bottom->transform().position2();
  lineRenderer->setPositions({t, rest ? b : middle, b});
}

// Shows the bow's pose for the frame. While processing is set, loose() moves the arrow and string,
// so the middle branch changes only the state and leaves them alone.
void Bow::lateUpdate() {
  if (isShooting && !processing) {
    state = BowState::Stretch;
    if (visibleArrow) {
      if (!visibleArrow->activeSelf()) visibleArrow->setActive(true);
      if (stretch) visibleArrow->transform().setPosition(stretch->transform().position2());
    }
    if (stretch) drawString(stretch->transform().position2(), false);
  } else if (isShooting) {
    state = BowState::Shot;
  } else {
    state = BowState::Coincide;
    drawString({0, 0}, true);
    if (visibleArrow && visibleArrow->activeSelf()) visibleArrow->setActive(false);
  }
}

// Moves the arrow from stretch to coincide, then launches it. processing stays set throughout, and
// a tap also borrows isShooting so that lateUpdate() does not reset the string to rest midway.
Routine Bow::loose(bool single) {
  processing = true;
  if (single) isShooting = true;
  float t = 0;
  if (visibleArrow) visibleArrow->setActive(true);
  while (t < 1) {
    // With shootDuration 0.5, t grows by 5 per second, so the arrow travels for about 0.2 s. The
    // last step can pass 1, hence the clamp below.
    t += engine().time().deltaTime * shootDuration * 10;
    if (stretch && coincide) {
      const glm::vec2 a = stretch->transform().position2();
      const glm::vec2 b = coincide->transform().position2();
      const glm::vec2 p = a + (b - a) * std::clamp(t, 0.0f, 1.0f);
      if (visibleArrow) visibleArrow->transform().setPosition(p);
      drawString(p, false);
    }
    co_await WaitEndOfFrame{};
  }
  if (visibleArrow) visibleArrow->setActive(false);
  // Held fire marks the gun as shooting only here, at release, unlike the other kinds, which do it
  // as shoot() begins.
  if (!single) activeShooting();
  if (SceneObject* arrow = spawnShot()) {
    launch(*arrow);
    engine().destroy(*arrow, kArrowSeconds);
  }
  if (rb) rb->addForceAtPosition({0, vibration}, shootPoint());
  playShootSound();
  countShot();
  processing = false;
  if (single) isShooting = false;
}

}  // namespace bb::game
