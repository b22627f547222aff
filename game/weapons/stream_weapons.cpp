#include "game/weapons/stream_weapons.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/render/particle_emitter.h"
#include "game/body/body_part.h"
#include "game/body/hit.h"

namespace bb::game {

namespace {

void forStream(ParticleEmitter& e, bool play) {
  for (ParticleEmitter* c : e.object().getComponentsInChildren<ParticleEmitter>(true)) {
    if (play)
      c->play();
    else
      c->stop();
  }
}

}  // namespace

void playStream(ParticleEmitter& e) { forStream(e, true); }
void stopStream(ParticleEmitter& e) { forStream(e, false); }

// ---- the flame thrower ----

void FlameThrower::declare(Fields& f) {
  RangedWeapon::declare(f);
  f.field("fireParticle", &FlameThrower::fireParticle)
      .field("activeSound", &FlameThrower::activeSound)
      .field("startSpeed", &FlameThrower::startSpeed);
}

void FlameThrower::startFlame() {
  if (!fireParticle) return;
  if (!fireParticle->isEmitting()) {
    playStream(*fireParticle);
    countShot();  // one shot per stream started, however long it flows
  }
  fireParticle->transform().setLocalScale(glm::vec3(bulletSizeOffset));
  fireParticle->startSpeed = FloatRange(startSpeed * bulletSpeedOffset);
  if (activeSound && !activeSound->isPlaying()) {
    playShootSound();
    activeSound->play();
  }
}

void FlameThrower::shoot() {
  activeShooting();
  startFlame();
}

void FlameThrower::stopShoot() {
  if (fireParticle && fireParticle->isEmitting()) stopStream(*fireParticle);
  if (activeSound && activeSound->isPlaying()) activeSound->stop();
}

void FlameThrower::singleShoot() { startRoutine(burst()); }

Routine FlameThrower::burst() {
  startFlame();
  co_await WaitSeconds{kBurstSeconds};
  stopShoot();
}

// ---- the acid gun ----

void WaterGun::declare(Fields& f) {
  RangedWeapon::declare(f);
  f.field("acidParticle", &WaterGun::acidParticle)
      .field("activeSound", &WaterGun::activeSound)
      .field("startSpeed", &WaterGun::startSpeed);
}

void WaterGun::startAcid() {
  startSpeed = static_cast<float>(engine().random().range(10, 12));
  if (acidParticle) {
    acidParticle->startSpeed = FloatRange(bulletSpeedOffset * startSpeed);
    acidParticle->transform().setLocalScale(glm::vec3(bulletSizeOffset));
  }
  if (activeSound && !activeSound->isPlaying()) activeSound->play();
}

void WaterGun::shoot() {
  activeShooting();
  // An emitter counts as playing while its drops are alive: a gun stopped moments ago starts
  // again only when its last drops have gone.
  if (acidParticle && !acidParticle->isPlaying()) {
    playStream(*acidParticle);
    countShot();  // one shot per stream started, however long it flows
  }
  startAcid();
}

void WaterGun::stopShoot() {
  if (acidParticle && acidParticle->isPlaying()) stopStream(*acidParticle);
  if (activeSound && activeSound->isPlaying()) activeSound->stop();
}

void WaterGun::singleShoot() {
  countShot();
  startRoutine(burst());
}

Routine WaterGun::burst() {
  if (acidParticle) playStream(*acidParticle);
  startAcid();
  co_await WaitSeconds{kBurstSeconds};
  stopShoot();
}

// ---- acid drops ----

void AcidParticle::onParticleCollision(const ParticleHit& hit) {
  // Reported on both sides; the emitter's copy does the work.
  if (hit.emitterObject != &object() || !hit.other) return;
  BodyPart* part = hit.other->getComponent<BodyPart>();
  if (!part || part->isBeingDestroyed()) return;
  Hit h;
  h.kind = HitKind::Acid;
  h.point = hit.point;
  h.direction = hit.velocity;
  h.source = this;
  part->takeHit(h);
}

}  // namespace bb::game
