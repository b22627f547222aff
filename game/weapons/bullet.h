#pragma once
// Projectiles. Physical bullets (Bullet and its kinds) are small trigger or solid bodies spawned at
// a muzzle and launched; what they touch decides what a hit does: a breakable material, an object
// body, a bullet blocker, a ragdoll segment, something fire sets going. A bullet may pass through
// several targets, bounce, or stop at the first. Pellets (ParticleBullet) are particles of an
// emitter that hurt the segments they strike.
//
// Fast bullets are swept: every physics step a bullet casts a ray along the distance it is about
// to fly and hits what lies on it, so neither a thin wall nor a limb is skipped at any speed.
#include "engine/core/color.h"
#include "game/body/take_damage_behavior.h"

#include <glm/vec2.hpp>

#include <string>
#include <vector>

namespace bb {
class Collider;
class Rigidbody2D;
}  // namespace bb

namespace bb::game {

class Bullet : public TakeDamageBehavior {
  BB_COMPONENT(Bullet)
 public:
  Ref<SceneObject> ignoreObject;  // the shooter; what belongs to it is never hit
  float bulletForce = 100;        // push given to what is hit; the strength breakable bodies read
  TemplateRef bulletHit;          // hit effect
  int targetHitCount = 3;         // targets still allowed; spent at 0
  float lifeTime = 1;             // seconds after setup before it vanishes
  Ref<Rigidbody2D> rb;
  glm::vec2 lastRelativeVelocity{0, 0};  // of the last solid contact (or swept hit)
  glm::vec2 lastNormal{0, 0};
  bool useCollision = false;  // reacts to solid contacts, and is stopped by them unless it bounces
  bool useReflect = false;    // bounces off what it hits instead of stopping

  // Speed after each bounce, in world units per second.
  static constexpr float kBounceSpeed = 60;
  // How long a hit effect on a material body stays.
  static constexpr float kMaterialEffectSeconds = 2;

  static void declare(Fields& f);

  // Armed by its weapon right after spawning: targets it may hit, its damage and push, and the
  // shooter it ignores; it vanishes lifeTime seconds later.
  void setup(int targetCount, int damageAmount, float force, SceneObject* shooter);
  // The shooter's colliders never touch the bullet, and its contacts are ignored; setup does this,
  // and weapons that launch unarmed projectiles call it alone.
  void ignoreShooter(SceneObject* shooter);
  // What one hit does; the kinds replace it.
  virtual void hitTarget(Collider& c);
  // The point of c nearest to pos - 50 x direction.
  static glm::vec2 getHitPoint(const Collider& c, glm::vec2 pos, glm::vec2 direction);

  bool spent() const { return finished_; }

  void onStart() override;
  void fixedUpdate() override;
  void onTriggerEnter(Collider& other) override;
  void onCollisionEnter(const Collision& c) override;

 protected:
  glm::vec2 heading() const;
  // Stops the bullet where it is; it leaves a puff while it had targets left.
  void finish();
  void spawnHitEffect(glm::vec2 at, glm::vec2 facing, float seconds = 1);
  void push(Collider& c, glm::vec2 force) const;
  bool isShooter(const Collider& c) const;
  // Runs hitTarget once per collider, whichever of the trigger, the contact or the sweep sees it.
  void hitOnce(Collider& c);
  // Whether the sweep hits c; a kind that meets some things under physics alone says no to them.
  virtual bool sweeps(const Collider&) const { return true; }

 private:
  void bounce();
  std::vector<Ref<Collider>> hit_;
  bool finished_ = false;
};

// An arrow or crossbow bolt: it sticks in the first segment it hits and hurts nothing more; off
// anything else it flies on under physics. Its weapon removes it.
class BowArrow : public Bullet {
  BB_COMPONENT(BowArrow)
 public:
  Ref<Rigidbody2D> parent;  // the arrow's own body
  std::string hitClip;

  static void declare(Fields& f);
  void hitTarget(Collider& c) override;

 protected:
  // Off anything but a segment the arrow glances under physics: only its contacts see those.
  bool sweeps(const Collider& c) const override;
};

// A paintball: paints a disc on the segment it strikes, hurts nothing, and is spent on its first
// contact.
class PaintBullet : public Bullet {
  BB_COMPONENT(PaintBullet)
 public:
  Color paintColor = Color::red();
  static constexpr int kPaintDiameter = 5;

  static void declare(Fields& f);
  void hitTarget(Collider& c) override;
};

// A blaster bolt: a bullet that bursts once it is slower than kBurstSpeed.
class BlasterBullet : public Bullet {
  BB_COMPONENT(BlasterBullet)
 public:
  static constexpr float kBurstSpeed = 10;
  static void declare(Fields& f) { Bullet::declare(f); }
  void update() override;
};

// A rocket: it goes off as it meets a collider on one of its hit layers (or when its fuse runs
// out) by leaving the blast template where it is.
class RocketBullet : public Bullet {
  BB_COMPONENT(RocketBullet)
 public:
  uint32_t hitLayer = 0xffffffffu;
  TemplateRef blast;
  float fuseTime = 6;

  static void declare(Fields& f);
  static bool includes(uint32_t mask, int layer) { return layer >= 0 && layer < 32 && ((mask >> layer) & 1u); }
  void hitTarget(Collider& c) override;
  void onStart() override;
  // Leaves the blast and removes the rocket; once only.
  void explode();

 private:
  bool exploded_ = false;
};

// A marker: bullets stop at what carries it.
class BulletBlocker : public Component {
  BB_COMPONENT(BulletBlocker)
};

// The shotgun's pellets: particles of the emitter on this object. Each pellet that strikes a
// segment hurts it by the full damage; elsewhere it only leaves a hit effect. The emitter removes
// the pellet on its collision (its lifetime loss is 1).
class ParticleBullet : public TakeDamageBehavior {
  BB_COMPONENT(ParticleBullet)
 public:
  Ref<SceneObject> ignoreObject;  // the shotgun
  float bulletForce = 50;
  TemplateRef bulletHit;        // on object bodies, blockers and plain things
  TemplateRef bulletHitPrefab;  // on material bodies

  static void declare(Fields& f);
  void onParticleCollision(const ParticleHit& hit) override;
};

}  // namespace bb::game
