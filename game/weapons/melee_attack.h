#pragma once
// Melee damage components: the blade of a weapon (or a character's fist). A contact that is hard
// enough and lands on the blade is a blow, handed to the body part it hit (or to the creature);
// grinders (shaver, chainsaw machine) also deal blows on every step of a lasting contact and cut
// breakable weapons in two. A free weapon touching a weaponless living character while
// auto-attack is on arms that character instead of hurting it.
//
// Every kind sounds its swing: a body moving faster than activeVelocity plays activeSoundClip,
// at most once every slashSoundDelay seconds (delta starts above the delay, so the first fast
// swing sounds at once).
#include "engine/render/sprite.h"
#include "game/body/fire_active_object.h"
#include "game/body/take_damage_behavior.h"
#include "game/ragdoll/attack_switch.h"

#include <string>

namespace bb {
class Collider;
class Rigidbody2D;
class ParticleEmitter;
}  // namespace bb

namespace bb::game {

class BodyPart;

class MeleeAttack : public TakeDamageBehavior, public AttackSwitch {
  BB_COMPONENT(MeleeAttack)
 public:
  static constexpr float kBladeReach = 0.1f;  // a blow lands closer than this to the blade

  Ref<Collider> attackCollider;  // the blade; none: anywhere on the weapon
  Ref<Rigidbody2D> rb;           // the weapon's own body, taken when enabled
  std::string activeSoundClip;   // the swing sound; empty: silent
  std::string hitSoundClip;      // the weapon's own sound on every blow; empty: only the segment's
  bool active = true;            // blows on contact begin only while true
  float activeVelocity = 20;     // units per second above which a swing sounds
  float slashSoundDelay = 1;     // least seconds between two swing sounds
  float delta = 2;               // seconds since the last swing sound

  static void declare(Fields& f);

  // The blow rule, on contact begin while active. Kinds may change it.
  virtual void contactBegin(const Collision& collision);
  // A contact that arms a character instead of hurting it; the caller then deals no blow.
  bool checkAutoAttack(const Collision& collision);

  void setActive(bool on) override { active = on; }

  void onEnable() override;
  void update() override;
  void onCollisionEnter(const Collision& c) override {
    if (active) contactBegin(c);
  }

 protected:
  // The blow rule without the pickup: the body part that took the blow, or null.
  BodyPart* blow(const Collision& collision);
  // The grinding rule, for the kinds that grind on a lasting contact.
  void grind(const Collision& collision);

 private:
  void hitPart(BodyPart& part, const Collision& collision, float impulse);
};

// Never picked up by a character: it always cuts.
class Sword : public MeleeAttack {
  BB_COMPONENT(Sword)
 public:
  static void declare(Fields& f) { MeleeAttack::declare(f); }
  void contactBegin(const Collision& collision) override { blow(collision); }
};

class Axe : public MeleeAttack {
  BB_COMPONENT(Axe)
 public:
  static void declare(Fields& f) { MeleeAttack::declare(f); }
};

// Freezes the segment it has just hit.
class IceSword : public MeleeAttack {
  BB_COMPONENT(IceSword)
 public:
  static void declare(Fields& f) { MeleeAttack::declare(f); }
  void contactBegin(const Collision& collision) override;
};

// The sturdy wooden stick.
class StableWood : public MeleeAttack {
  BB_COMPONENT(StableWood)
 public:
  static void declare(Fields& f) { MeleeAttack::declare(f); }
};

// Kinds of their own so that each weapon's template names what it is; they strike as the base.
class PowerHammer : public MeleeAttack {
  BB_COMPONENT(PowerHammer)
 public:
  static void declare(Fields& f) { MeleeAttack::declare(f); }
};

class DrillBit : public MeleeAttack {
  BB_COMPONENT(DrillBit)
 public:
  static void declare(Fields& f) { MeleeAttack::declare(f); }
};

class CrossbowArrowHead : public MeleeAttack {
  BB_COMPONENT(CrossbowArrowHead)
 public:
  static void declare(Fields& f) { MeleeAttack::declare(f); }
};

// A hand chainsaw: its chain sprite turns.
class ChainSaw : public MeleeAttack {
  BB_COMPONENT(ChainSaw)
 public:
  float rotateSpeed = 45;    // degrees per second
  Ref<SceneObject> rotator;  // the chain sprite's object

  static void declare(Fields& f);
  void update() override;
};

// A chainsaw on a stand that turns its whole body and grinds whatever stays against it.
class ChainSawMachine : public MeleeAttack {
  BB_COMPONENT(ChainSawMachine)
 public:
  float rotateSpeed = 45;  // kept for templates; the turning speed is `speed`
  float speed = 50;        // degrees per second
  float r = 0;             // the current angle, degrees

  static void declare(Fields& f);
  void update() override;
  void onCollisionStay(const Collision& c) override { grind(c); }
};

// Grinds whatever stays against it.
class Shaver : public MeleeAttack {
  BB_COMPONENT(Shaver)
 public:
  static void declare(Fields& f) { MeleeAttack::declare(f); }
  void onCollisionStay(const Collision& c) override { grind(c); }
};

// A match: fire lights it once; it burns for activeTime seconds, then stays burnt.
class Matchstick : public MeleeAttack, public FireActiveObject {
  BB_COMPONENT(Matchstick)
 public:
  Ref<ParticleEmitter> fireLoop;  // the flame
  float activeTime = 10;          // seconds it burns
  bool isActivated = false;       // lit (now or before)
  SpritePtr completedSprite;      // the burnt match

  static void declare(Fields& f);
  // Lit by fire; a match already lit (burning or burnt) ignores it.
  void activate() override;
  // Burnt out: the flame stops emitting and the match shows its burnt sprite.
  void end();
};

}  // namespace bb::game
