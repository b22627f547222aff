/*
 * Hands the projectile, gun and acid drop component classes to the global ClassRegistry in one
 * chain of add calls.
 */
#include "game/weapons/weapon_classes.h"

#include "engine/core/component.h"
#include "game/weapons/bullet.h"
#include "game/weapons/ranged_weapon.h"
#include "game/weapons/stream_weapons.h"

namespace bb::game {

void registerWeaponClasses() {
  // A new class needs its own add line, and its header included above, since add takes the type
  // itself.
  ClassRegistry::global()
      .add<Bullet>()
      .add<BowArrow>()
      .add<PaintBullet>()
      .add<BlasterBullet>()
      .add<RocketBullet>()
      .add<BulletBlocker>()
      .add<ParticleBullet>()
      .add<Pistol>()
      .add<Rifle>()
      .add<Sniper>()
      .add<Shotgun>()
      .add<MachineGun>()
      .add<BlasterGun>()
      .add<LaserGun>()
      .add<Crossbow>()
      .add<RocketLauncher>()
      .add<Bow>()
      .add<FlameThrower>()
      .add<WaterGun>()
      .add<AcidParticle>();
}

}  // namespace bb::game
