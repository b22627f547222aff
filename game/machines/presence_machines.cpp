/*
 * Turns the occupancy of a box into machine behaviour. The physics step tests the box and sets the
 * flags, while the gun and skewer cycles run as routines that advance by frames and waits. Those
 * cycles look at their flag only between rounds, so an emptied room lets the current round finish.
 * The laser room just publishes its flag. The acid pool and the drops watch no box and pass the
 * attack straight to the body part they touch.
 */
#include "game/machines/presence_machines.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_emitter.h"
#include "game/body/body_part.h"
#include "game/body/body_pieces.h"
#include "game/body/body_services.h"
#include "game/body/object_body_base.h"

namespace bb::game {

namespace {
float frameTime(const Component& c) { return c.engine().time().deltaTime; }
// An unset centre falls back to the machine's own position, so a template may leave it out.
glm::vec2 areaCentre(const Component& machine, const Ref<SceneObject>& centre) {
  return pointOf(centre.get(), machine.transform().position2());
}
}  // namespace

// ---------------------------------------------------------------- acid

void AcidPool::onTriggerEnter(Collider& other) {
  if (BodyPart* part = other.object().getComponent<BodyPart>()) part->acidAttack();
}

void AcidRain::onParticleCollision(const ParticleHit& hit) {
  if (!hit.other) return;
  // Reported to both sides: only the drops of this object's own emitter count here.
  if (hit.emitterObject != &object()) return;
  // Many drops can land on one segment, so a part already on its way out is passed over.
  if (BodyPart* part = hit.other->getComponent<BodyPart>(); part && !part->isBeingDestroyed()) part->acidAttack();
}

void AcidRoom::declare(Fields& f) {
  f.field("acidRains", &AcidRoom::acidRains).field("centre", &AcidRoom::centre).field("size", &AcidRoom::size);
}

void AcidRoom::fixedUpdate() {
  const bool occupied = areaOccupied(engine(), areaCentre(*this, centre), size);
  // Only the change counts: isActive_ remembers the last state, so the emitters are started once
  // per entry and not again at each physics step.
  if (occupied && !isActive_) {
    isActive_ = true;
    for (auto& rain : acidRains)
      if (rain) rain->play();
  } else if (!occupied && isActive_) {
    isActive_ = false;
    // The drops already falling finish their fall.
    for (auto& rain : acidRains)
      if (rain)
        for (ParticleEmitter* e : rain->object().getComponentsInChildren<ParticleEmitter>(true)) e->stop(false);
  }
}

// ---------------------------------------------------------------- laser room

void LaserRoom::declare(Fields& f) {
  f.field("isActive", &LaserRoom::isActive).field("center", &LaserRoom::center).field("size", &LaserRoom::size);
}

// The flag is overwritten at every physics step, so a value loaded from the template lasts only
// until the first one.
void LaserRoom::fixedUpdate() { isActive = areaOccupied(engine(), areaCentre(*this, center), glm::vec2(size)); }

// ---------------------------------------------------------------- mutant room

void MutantMachine::declare(Fields& f) {
  f.field("center", &MutantMachine::center)
      .field("size", &MutantMachine::size)
      .field("guns", &MutantMachine::guns)
      .field("isActive", &MutantMachine::isActive);
}

void MutantMachine::fixedUpdate() {
  const bool occupied = areaOccupied(engine(), areaCentre(*this, center), glm::vec2(size));
  if (occupied && !isActive) {
    isActive = true;
    // All flags go up before any routine starts, because changeRotation returns at once while its
    // gun's flag is false.
    for (auto& g : guns)
      if (g) g->isActive = true;
    // The first cycles are the machine's routines; each gun's later ones are its own.
    for (auto& g : guns)
      if (g) startRoutine(g->changeRotation());
  } else if (!occupied && isActive) {
    isActive = false;
    for (auto& g : guns)
      if (g) g->isActive = false;  // each finishes the cycle it is in
  }
}

void MutantGunController::declare(Fields& f) {
  f.field("gun", &MutantGunController::gun)
      .field("isActive", &MutantGunController::isActive)
      .field("minAngle", &MutantGunController::minAngle)
      .field("maxAngle", &MutantGunController::maxAngle)
      .field("lineRenderer", &MutantGunController::lineRenderer)
      .field("shotPoint", &MutantGunController::shotPoint)
      .field("mutantEffect", &MutantGunController::mutantEffect)
      .field("mutantSound", &MutantGunController::mutantSound);
}

void MutantGunController::onStart() {
  if (gun) rb_ = gun->getComponent<Rigidbody2D>();
  // The first turn starts from where the template points the gun, not from due right.
  if (gun) currentAngle_ = rb_ ? rb_->rotation() : gun->transform().rotation();
  if (lineRenderer) lineRenderer->setEnabled(false);
}

// A rigid body, where the gun has one, is turned through physics; otherwise the transform is set
// directly. Without a gun nothing turns, but the cycle still runs.
void MutantGunController::setAim(float degrees) {
  if (rb_)
    rb_->moveRotation(degrees);
  else if (gun)
    gun->transform().setRotation(degrees);
}

Routine MutantGunController::changeRotation() {
  // The cycle reads the flag only here. When the room empties in mid-cycle the gun still turns and
  // shoots, and the next call ends at this line.
  if (!isActive) co_return;
  // Held through every wait: the gun may be erased with its machine while this runs.
  Ref<MutantGunController> self(this);
  Random& random = engine().random();
  float t = 0;
  const float aim = random.range(minAngle, maxAngle);
  while (t < 1) {
    t += frameTime(*this) / kTurnSeconds;
    // Blends from the angle where the last turn ended: from 10 towards 30, t = 0.5 gives 20.
    // Capping t at 1 makes the last frame land exactly on the aim.
    setAim(currentAngle_ + std::min(t, 1.0f) * (aim - currentAngle_));
    co_await WaitEndOfFrame{};
    if (!self) co_return;
  }
  // Stored only after the loop, since the blend needs the same starting angle in every frame of
  // the turn.
  currentAngle_ = aim;
  co_await WaitSeconds{static_cast<float>(random.range(1, 5))};
  if (!self) co_return;
  shot();
  co_await WaitSeconds{kBeamSeconds};
  if (!self) co_return;
  if (lineRenderer) lineRenderer->setEnabled(false);
  co_await WaitSeconds{static_cast<float>(random.range(1, 5))};
  if (!self) co_return;
  startRoutine(changeRotation());
}

void MutantGunController::shot() {
  if (SoundSink* sounds = soundSink(engine())) sounds->playFxSound(mutantSound);
  // Without a shot point the beam starts at the controller's own transform.
  const Transform& from = shotPoint ? shotPoint->transform() : transform();
  std::optional<RaycastHit> h =
      engine().system<PhysicsWorld>().raycast(from.position2(), from.right(), PhysicsWorld::kMaxQueryDistance);
  // A miss has already played its sound, but it draws no beam and copies nothing.
  if (!h || !h->collider) return;
  if (lineRenderer) {
    lineRenderer->setPositions({from.position2(), h->point});
    lineRenderer->setEnabled(true);
  }
  SceneObject& target = h->collider->object();
  if (target.getComponent<ObjectBodyBase>()) {
    // An object's copy is placed at the point the ray struck, unlike a body part's copy below,
    // which takes the position of the part itself.
    SceneObject& copy = engine().instantiate(target, h->point, h->collider->transform().rotation());
    (void)copy;
    ++copies_;
    if (!mutantEffect.empty()) spawnEffectAt(engine(), mutantEffect, target.transform().position2(), 0);
  }
  if (BodyPart* part = target.getComponent<BodyPart>(); part && !part->isBeingDestroyed()) {
    SceneObject& copy = engine().instantiate(part->object(), h->point, part->transform().rotation());
    // The copy stands where the part that was hit is.
    const glm::vec2 at = part->transform().position2();
    copy.transform().setPosition({at.x, at.y, 0});
    // The body is given the same position as the transform, so that the two agree from the start.
    if (Rigidbody2D* body = copy.getComponent<Rigidbody2D>()) body->setPosition(at);
    ++copies_;
    if (!mutantEffect.empty()) spawnEffectAt(engine(), mutantEffect, at, 0);
  }
}

// ---------------------------------------------------------------- skewer

void Skewer::declare(Fields& f) {
  f.field("leftArm", &Skewer::leftArm)
      .field("rightArm", &Skewer::rightArm)
      .field("leftStart", &Skewer::leftStart)
      .field("leftEnd", &Skewer::leftEnd)
      .field("rightStart", &Skewer::rightStart)
      .field("rightEnd", &Skewer::rightEnd)
      .field("isActive", &Skewer::isActive)
      .field("slashSound", &Skewer::slashSound)
      .field("curve", &Skewer::curve)
      .field("speed", &Skewer::speed)
      .field("center", &Skewer::center)
      .field("size", &Skewer::size);
}

void Skewer::moveArms() {
  // t_ can step past 1 while closing or below 0 while opening. moveToBlend clamps it, so the arms
  // stop at their end points.
  moveToBlend(leftArm.get(), leftStart.get(), leftEnd.get(), t_);
  moveToBlend(rightArm.get(), rightStart.get(), rightEnd.get(), t_);
}

void Skewer::onStart() {
  t_ = 0;
  // A direct jump to the open points, where later moves go through movePosition.
  if (leftArm && leftStart) leftArm->setPosition(leftStart->transform().position2());
  if (rightArm && rightStart) rightArm->setPosition(rightStart->transform().position2());
}

void Skewer::fixedUpdate() {
  const bool occupied = areaOccupied(engine(), areaCentre(*this, center), glm::vec2(size));
  // A ragdoll that leaves and returns during a cycle finds slashing_ still set. The new cycle then
  // waits for the old one to end, which keeps two routines from driving the same t_.
  if (occupied && !isActive && !slashing_) {
    isActive = true;
    startRoutine(cycle());
  } else if (!occupied && isActive) {
    isActive = false;
  }
  // At rest the arms keep to their open points, wherever the machine has been moved.
  if (!slashing_) moveArms();
}

Routine Skewer::cycle() {
  while (isActive) {
    slashing_ = true;
    t_ = 0;
    float elapsed = 0;
    do {
      co_await WaitEndOfFrame{};
      const float dt = frameTime(*this);
      elapsed += dt;
      // The curve is sampled by seconds since the stroke began, not by the blend. With speed 5, a
      // constant curve of 1 and 60 frames a second, each frame adds about 0.083, so the arms close
      // in about 12 frames.
      t_ += dt * speed * curve.evaluate(elapsed);
      moveArms();
    } while (t_ < 1);
    if (SoundSink* sounds = soundSink(engine())) sounds->playFxSound(slashSound);
    co_await WaitSeconds{kHoldSeconds};
    while (t_ > 0) {
      co_await WaitEndOfFrame{};
      // Opening ignores speed and curve: at 0.5 per second, a fully closed pair takes about 2 s.
      t_ -= kOpenPerSecond * frameTime(*this);
      moveArms();
    }
    // The last step may have gone below 0; the reset makes closing() report exactly open during
    // the rest.
    t_ = 0;
    co_await WaitSeconds{kRestSeconds};
    // No wait lies between this and the loop test, so while the area stays occupied fixedUpdate
    // does not see the flag down between two cycles.
    slashing_ = false;
  }
}

}  // namespace bb::game
