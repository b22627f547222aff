#pragma once
// Everything that blows up. An explosive is a single-use body: a timer that starts when it
// appears, a contact, fire or a neighbour's blast sets it off; its blast hands explosion hits to
// body parts, object bodies and materials, scaled by the falloff k = 1 - d / maxRange (d from the
// explosive, its depth included), shows its effect, plays its sound and removes it.
//
// The kinds differ in their blast:
//   Bomb         the delayed area blast: every collider in range, nearest first, then the objects
//                one frame later
//   Grenade      the ray fan: maxRayCount rays around it, each hit taken once per ray
//   AirBlast     the overlap push: the first totalTargetCount bodies the query returns
//   Molotov      bursts on its first contact into a fire that burns for 6 seconds
//   AcidGrenade  bursts into acid and sets off nothing else
//   GasCanister  bursts at once when fire reaches it
//   SmokeBomb    never blows up; its smoke stops 5 seconds after it appears
// BananaBomb and BalloonBomb are not explosives themselves: the first scatters bananas (each an
// explosive on its own timer), the second rises until something touches it and then sets off the
// bomb it carries.
//
// Setting off (explosivesActive) first runs the chain reaction: every other explosive whose
// collider lies within maxRange goes off after a random 0.1 to 1.5 seconds, unless it is marked
// notAffect. An explosive set off that way passes nothing on, so a chain reaches one ring of
// neighbours and stops.
#include "engine/physics/physics_types.h"
#include "engine/render/sprite.h"
#include "game/body/fire_active_object.h"
#include "game/body/take_damage_behavior.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace bb {
class Collider;
class ParticleEmitter;
class Rigidbody2D;
}  // namespace bb

namespace bb::game {

class Explosives : public TakeDamageBehavior {
  BB_COMPONENT(Explosives)
 public:
  TemplateRef explosivesVisual;               // spawned where it goes off, with the template's own rotation
  float delayTime = 0;                        // seconds from its first frame to going off by itself
  float maxRange = 10;                        // radius of the queries, length of the rays, denominator of k
  bool autoExplosives = true;                 // whether the timer sets it off
  std::string explosionSound;                 // played by every blast
  int totalTargetCount = 10;                  // cap on the targets one blast handles (each blast says how)
  int currentTarget = 0;                      // targets the delayed area blast examined; only grows
  uint32_t hitLayer = kDefaultRaycastLayers;  // what the ray fan's rays hit
  bool notAffect = false;                     // other explosives do not set this one off
  bool hasActive = false;                     // a neighbour started its fuse
  bool activeByOther = false;                 // a neighbour set it off: it passes no chain on
  int maxRayCount = 5;                        // rays of the ray fan

  static void declare(Fields& f);

  // Sets it off. Here: the chain reaction only; the kinds add their blasts.
  virtual void explosivesActive();
  // The objects' share of a blast that sorted its colliders nearest first: object bodies and
  // materials pushed (and broken) by the falloff of the nearest point of their bounds, at most
  // totalTargetCount colliders per explosive over its life.
  virtual void attackToObject(const std::vector<Ref<Collider>>& cols, float force);
  // The objects' share of a blast that found its targets with points and directions (one entry
  // per hit, a collider hit twice listed twice): the object bodies among the first
  // totalTargetCount + 1 entries, and only the first material body.
  virtual void attackToObject(const std::vector<Collider*>& cols, const std::vector<glm::vec2>& hitPoints,
                              const std::vector<glm::vec2>& hitNormals, float force);
  // Starts its fuse as a neighbour's blast would, but leaves it free to pass the chain on.
  void subExplosiveActive();

  // k at a target point in the play plane.
  float falloff(glm::vec2 point) const;
  // The colliders in order of the distance from this explosive to their nearest point, nearest
  // first; equal distances keep their order.
  std::vector<Collider*> nearestFirst(std::vector<Collider*> cols) const;
  // The explosive's position with its depth.
  glm::vec3 centre() const;

  void onStart() override;

 protected:
  // The explosion hit for a body part at the point, pushed along the direction.
  Hit blastHit(glm::vec2 point, glm::vec2 direction) const;
  // Damage and blood on the body part on the collider's object, if it has one; whether it had.
  bool hitBodyPart(Collider& c, glm::vec2 point, glm::vec2 direction) const;
  // The visible and audible end: effect, sound, the blast's record, removal.
  void spawnVisual() const;
  void playSound() const;
  void recordBlast() const;
  void removeSelf();
  Collider* ownCollider() const;

 private:
  int currentAttackObjectCount_ = 0;  // colliders the collider-array object pass handled; only grows
  Routine waiting();
  Routine timer();
};

// The delayed area blast; the objects' share comes one frame after the body parts'.
class Bomb : public Explosives {
  BB_COMPONENT(Bomb)
 public:
  float force = 1000;

  static void declare(Fields& f);
  void explosivesActive() override;

 private:
  bool fired_ = false;
  Routine fireProcess();
};

// The ray fan.
class Grenade : public Explosives {
  BB_COMPONENT(Grenade)
 public:
  float force = 1000;

  static void declare(Fields& f);
  void explosivesActive() override;
};

// The overlap push: each body in range pushed towards or away from the blast in its own frame.
class AirBlast : public Explosives {
  BB_COMPONENT(AirBlast)
 public:
  float force = 2000;

  static void declare(Fields& f);
  void explosivesActive() override;
};

// Bursts into fire on its first contact with anything; a timer only runs the chain reaction.
class Molotov : public Explosives {
  BB_COMPONENT(Molotov)
 public:
  float force = 1000;                       // kept with the kind; the fire does the harm
  static constexpr float kFireSeconds = 6;  // how long the burst's fire stays

  static void declare(Fields& f);
  void onCollisionEnter(const Collision& c) override;

 private:
  bool burst_ = false;
};

// Bursts into whatever acid its effect carries; sets off no neighbour.
class AcidGrenade : public Explosives {
  BB_COMPONENT(AcidGrenade)
 public:
  float force = 1000;  // kept with the kind; the acid does the harm

  static void declare(Fields& f);
  void explosivesActive() override;
};

// A gas canister: bursts at once when fire (a bullet, a flame, a blast) reaches it.
class GasCanister : public Explosives, public FireActiveObject {
  BB_COMPONENT(GasCanister)
 public:
  static void declare(Fields& f) { Explosives::declare(f); }
  void explosivesActive() override;
  void activate() override { explosivesActive(); }

 private:
  bool burst_ = false;
};

// Shows one of its looks with the smoke that goes with it, and stops that smoke after 5 seconds.
// Set off by a neighbour it does nothing.
class SmokeBomb : public Explosives {
  BB_COMPONENT(SmokeBomb)
 public:
  std::vector<SpritePtr> sprites;        // the possible looks
  std::vector<Ref<SceneObject>> smokes;  // one smoke emitter per look, inactive until chosen
  static constexpr float kSmokeSeconds = 5;

  static void declare(Fields& f);
  void onEnable() override;
  void onStart() override;

 private:
  bool chosen_ = false;
  Routine stopSmoke();
};

// Scatters numOfCount bananas on its first contact; each banana is an explosive whose timer is
// set to 1 to 3 seconds.
class BananaBomb : public Component {
  BB_COMPONENT(BananaBomb)
 public:
  TemplateRef bananaPrefab;
  TemplateRef explosionEffect;
  int numOfCount = 7;
  float maxForce = 400;
  float minForce = 200;
  std::string explosionSound;

  static void declare(Fields& f);
  void onCollisionEnter(const Collision& c) override;

 private:
  bool exploded_ = false;
};

// Rises at a steady speed; any contact, or fire, sets off the bomb it carries.
class BalloonBomb : public Component, public FireActiveObject {
  BB_COMPONENT(BalloonBomb)
 public:
  Ref<Rigidbody2D> rb;
  float flyUpForce = 0.5f;  // the vertical speed it keeps
  Ref<Explosives> bomb;

  static void declare(Fields& f);
  void update() override;
  void onCollisionEnter(const Collision& c) override;
  void activate() override;
};

// Registers the explosives' classes by name, for templates.
void registerExplosiveClasses();

}  // namespace bb::game
