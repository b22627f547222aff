#pragma once
// Firearms. RangedWeapon is the common base: the grab and two-finger aim, the fire timer, the
// recoil and the three settings the properties panel edits. The kinds differ in what one shot
// does: a bullet, a spray of pellets, a beam, an arrow or a rocket.
//
// A tap on a gun fires its single shot. Held with one finger and aimed with a second, it turns
// from the first finger towards the second, freezes its rotation and fires at its interval while
// the second finger stays down. Lifting the first finger keeps it held and aimed at the remaining
// one; lifting the aiming finger stops the fire and keeps the angle for kDropSeconds.
#include "engine/core/engine.h"
#include "game/body/interaction_interfaces.h"
#include "game/body/ranged_properties.h"
#include "game/body/take_damage_behavior.h"
#include "game/ragdoll/firearm.h"

#include <glm/vec2.hpp>

#include <string>
#include <vector>

namespace bb {
class Animator;
class LineRenderer;
class ParticleEmitter;
class Rigidbody2D;
}  // namespace bb

namespace bb::game {

class RangedWeapon : public TakeDamageBehavior,
                     public IGrabbableObject,
                     public ISingleClickAction,
                     public IControllerWeapon,
                     public Firearm,
                     public RangedProperties {
 public:
  Ref<Rigidbody2D> rb;
  Ref<SceneObject> muzzle;  // where shots leave; its x axis is the direction the gun points
  float shootDuration = 0.5f;
  float bulletForce = 1000;
  float muzzleSpeed = 20;  // launch speed in world units per second, before the speed setting
  TemplateRef bullet;
  float vibration = 0;  // recoil force
  float deltaShoot = 0;
  int maxTarget = 1;
  std::vector<Ref<ParticleEmitter>> shootEffects;  // muzzle flash and smoke
  bool isShooting = false;
  float bulletSizeOffset = 1;
  float bulletSpeedOffset = 1;
  float shootDurationOffset = 1;
  Ref<ParticleEmitter> cartridgeFx;  // spent cartridges, where the kind ejects them
  bool notDelay = false;             // held fire shoots every frame
  bool secondHold = false;
  bool firstHold = false;
  glm::vec2 firstPoint{0, 0};
  glm::vec2 secondPoint{0, 0};
  glm::vec2 lastArmPoint{0, 0};
  float dropDelta = 0;
  bool isFreeTransform = true;
  std::string shootSound;

  static constexpr float kDropSeconds = 3;

  static void declare(Fields& f);

  // ---- settings (percent in, factors out) ----
  void setShootDuration(float percent) override;
  void setBulletSpeed(float percent) override;
  void setBulletSize(float percent) override;
  float bulletFireRate() const override { return shootDurationOffset; }
  float bulletSpeed() const override { return bulletSpeedOffset; }
  float bulletSize() const override { return bulletSizeOffset; }

  // ---- firing ----
  void singleShoot() override {}
  float currentFireDuration() const final { return shootDuration / shootDurationOffset; }
  glm::vec2 shootPoint() const override;
  // The direction the gun points, in world space.
  glm::vec2 muzzleDirection() const;
  virtual void vibrate();
  virtual void initialize() {}
  virtual void stopShoot() {}
  virtual void activeShooting();
  virtual void shoot();
  void freeTransform();
  // The hand holds this gun.
  bool isGrabbing() const;

  // ---- the hand ----
  void beginGrab(glm::vec2) override {}
  void endGrab(glm::vec2 pos) override;
  void onClick(glm::vec2) override { singleShoot(); }
  // Finger events (screen positions), forwarded by the hand; each does nothing unless this gun is
  // the one held.
  void onFirstPointDown(glm::vec2 pos);
  void onSecondPointDown(glm::vec2 pos);
  void onFirstPointUp(glm::vec2 pos);
  void onSecondPointUp(glm::vec2 pos);

  void onStart() override;
  void update() override;

 protected:
  // Spawns the bullet template at the muzzle, turned with it and scaled by the size setting.
  SceneObject* spawnShot();
  // Arms it (Bullet::setup with this gun's numbers), when it has a Bullet.
  void arm(SceneObject& shot);
  // Sets its velocity along the muzzle at the gun's speed.
  void launch(SceneObject& shot);
  void triggerShoot();
  void emitCartridge(int n = 1);
  void emitEffects();
  void playShootSound();
  // Counts the shot in the run's statistics, under this kind's name.
  void countShot();
  // The base shot's work after ActiveShooting: trigger, cartridge, effects, bullet, recoil, sound.
  void fireBullet(bool cartridge = true);
  // The shot itself, without the animator's trigger: cartridge, flash and smoke, the projectile,
  // the kick, the sound and the count.
  void launchShot(bool cartridge);
  Animator* animator() const;
};

// One bullet per tap; held fire is the base shot.
class Pistol : public RangedWeapon {
  BB_COMPONENT(Pistol)
 public:
  static void declare(Fields& f) { RangedWeapon::declare(f); }
  void singleShoot() override;
};

class Rifle : public RangedWeapon {
  BB_COMPONENT(Rifle)
 public:
  static void declare(Fields& f) { RangedWeapon::declare(f); }
  void singleShoot() override { fireBullet(); }
};

// Ejects no cartridge.
class Sniper : public RangedWeapon {
  BB_COMPONENT(Sniper)
 public:
  static void declare(Fields& f) { RangedWeapon::declare(f); }
  void shoot() override;
  void singleShoot() override { fireBullet(false); }
};

// A burst of 3 to 9 pellets from its pellet emitter.
class Shotgun : public RangedWeapon {
  BB_COMPONENT(Shotgun)
 public:
  Ref<ParticleEmitter> bulletParticle;

  static void declare(Fields& f);
  void initialize() override;
  void onEnable() override { initialize(); }
  void shoot() override;
  void singleShoot() override { burst(); }
  void burst();
};

// Spins its barrel while it fires; a tap fires one shot and lets the barrel stop.
class MachineGun : public RangedWeapon {
  BB_COMPONENT(MachineGun)
 public:
  Ref<Animator> anim;

  static void declare(Fields& f);
  void shoot() override;
  void stopShoot() override;
  void singleShoot() override;

 private:
  void fire();
  Routine singleShot();
};

class BlasterGun : public RangedWeapon {
  BB_COMPONENT(BlasterGun)
 public:
  Ref<ParticleEmitter> shotMuzzle;

  static void declare(Fields& f);
  void shoot() override;
  void singleShoot() override;
};

// A beam along the muzzle that cuts every segment on it off at its joint and ends at the farthest
// hit.
class LaserGun : public RangedWeapon {
  BB_COMPONENT(LaserGun)
 public:
  Ref<LineRenderer> lineRenderer;
  TemplateRef laserHit;
  Ref<ParticleEmitter> shotMuzzle;

  static constexpr float kBeamSeconds = 0.05f;
  static constexpr float kRange = 1000;

  static void declare(Fields& f);
  void shoot() override;
  void singleShoot() override;

 private:
  Routine laser();
};

// Crossbow and rocket launcher: the loaded bolt or rocket shown on the weapon is hidden after a
// shot and shown again shootDuration - 0.1 s later.
class Crossbow : public RangedWeapon {
  BB_COMPONENT(Crossbow)
 public:
  Ref<SceneObject> bulletVisible;
  static constexpr float kBoltSeconds = 2;

  static void declare(Fields& f);
  void shoot() override;
  void singleShoot() override { fire(); }

 private:
  void fire();
};

class RocketLauncher : public RangedWeapon {
  BB_COMPONENT(RocketLauncher)
 public:
  Ref<SceneObject> bulletVisible;

  static void declare(Fields& f);
  void shoot() override;
  void singleShoot() override { fire(); }

 private:
  void fire();
};

enum class BowState { Stretch = 0, Coincide = 1, Shot = 2 };

// The bow draws: each shot moves the arrow from the drawn nock to the rest position, then looses
// it.
class Bow : public RangedWeapon {
  BB_COMPONENT(Bow)
 public:
  Ref<LineRenderer> lineRenderer;  // the string, 3 points
  Ref<SceneObject> top, bottom;    // the string's ends
  Ref<SceneObject> stretch;        // the drawn-back nock
  Ref<SceneObject> coincide;       // the nock at rest
  Ref<SceneObject> visibleArrow;   // the arrow on the string
  BowState state = BowState::Coincide;
  bool processing = false;
  static constexpr float kArrowSeconds = 5;

  static void declare(Fields& f);
  void shoot() override;
  void singleShoot() override;
  void lateUpdate() override;

 private:
  Routine loose(bool single);
  void drawString(glm::vec2 middle, bool rest);
};

// Reload: hide the loaded bolt or rocket, wait shootDuration - 0.1 s, show it again.
Routine reloadRoutine(Ref<SceneObject> loaded, float seconds);

}  // namespace bb::game
