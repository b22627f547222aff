#pragma once
// Stream weapons: guns that spray particles instead of firing bullets. The flame thrower sprays
// fire (its emitter carries a FlameParticle), the acid gun sprays acid (an AcidParticle). Both
// are firearms in every other respect: grabbed, aimed with two fingers and tapped like any gun,
// and their stream's speed and size follow the speed and size settings.
//
// Held fire keeps the emitter emitting from the first shot until the aiming finger lifts; a tap
// sprays a short burst. When the stream stops, particles already in the air finish their flight.
// Neither gun recoils.
#include "engine/core/component.h"
#include "game/weapons/ranged_weapon.h"

namespace bb {
class AudioSource;
struct ParticleHit;
}  // namespace bb

namespace bb::game {

// Starts an emitter and the emitters below it; stops them again (live particles finish).
void playStream(ParticleEmitter& e);
void stopStream(ParticleEmitter& e);

class FlameThrower : public RangedWeapon {
  BB_COMPONENT(FlameThrower)
 public:
  Ref<ParticleEmitter> fireParticle;
  Ref<AudioSource> activeSound;  // the looping burn
  float startSpeed = 15;         // world units per second, before the speed setting

  static constexpr float kBurstSeconds = 0.5f;

  static void declare(Fields& f);
  void shoot() override;
  void singleShoot() override;
  void stopShoot() override;
  void vibrate() override {}
  // A stream does not outlive the grab that held it on.
  void endGrab(glm::vec2 pos) override {
    stopShoot();
    RangedWeapon::endGrab(pos);
  }

 private:
  void startFlame();
  Routine burst();
};

class WaterGun : public RangedWeapon {
  BB_COMPONENT(WaterGun)
 public:
  Ref<ParticleEmitter> acidParticle;
  Ref<AudioSource> activeSound;  // the looping spray
  float startSpeed = 10;         // the latest base speed, 10 or 11

  static constexpr float kBurstSeconds = 0.1f;

  static void declare(Fields& f);
  void shoot() override;
  void singleShoot() override;
  void stopShoot() override;
  void vibrate() override {}
  // A stream does not outlive the grab that held it on.
  void endGrab(glm::vec2 pos) override {
    stopShoot();
    RangedWeapon::endGrab(pos);
  }

 private:
  void startAcid();
  Routine burst();
};

// On an acid emitter: every particle that reaches a body part eats it with acid. No push.
class AcidParticle : public Component {
  BB_COMPONENT(AcidParticle)
 public:
  static void declare(Fields&) {}
  void onParticleCollision(const ParticleHit& hit) override;
};

}  // namespace bb::game
