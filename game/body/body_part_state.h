#pragma once
// The health state of one ragdoll segment. Every hit on a segment comes here; the state turns it
// into lost health, a stamped wound, blood, a coin and a sound according to the class of the
// source and the segment's material, and when health runs out it moves the segment on:
//
//   full -> hurt -> cut (its hinge destroyed, it falls off) -> pieced -> destroyed
//
// Each step refills the health from the segment's settings (hurtHealth for hurt, cutHealth
// for cut and pieced), and the part of a blow that went below zero is carried into the hurt
// state, so one heavy blow can pass through several states in one call. A segment that has
// bled once keeps bleeding, 10 health a second, in every state.
//
// Which reaction a source gets is decided by its exact class (or its direct base class), never
// by an operation of the source:
//   none       a neighbour was detached or destroyed: [int amount, 2D point, 3D direction]
//   laser      LaserController, LaserGun, NaturalController while its power is Laser:
//              [2D hit point, 2D ray normal]; no health taken, the segment is cut off at once
//   melee      WallDamageBehavior, MeleeAttack or a class derived directly from it: [Collision]
//   bullet     Bullet, a class derived directly from it, ParticleBullet: [3D point, 3D heading]
//   explosion  a class derived directly from Explosives: [float falloff f, 2D hit point]
// Any other source does nothing here (fire and lightning act through BodyPart::affectHot).
// States are plain objects owned by the segment; a new one is made for every transition.
#include "game/body/take_damage_behavior.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <typeindex>

namespace bb::game {

class BodyPart;

class BodyPartState {
 public:
  virtual ~BodyPartState() = default;

  Ref<BodyPart> bodyPart;  // set on entry
  float hurtDeltaTime = 0;

  static constexpr int kBleedPerSecond = 10;

  int currentHealth() const { return currentHealth_; }
  // Never below 0: a negative value leaves 0 and puts the shortfall in the segment's
  // remainDamage (otherwise remainDamage is left as it was).
  void setCurrentHealth(int v);

  virtual void enterState(BodyPart& path);
  // Bleeding: once the segment is hurt, 10 health every second, in every state.
  virtual void updateState(BodyPart& path);
  virtual void exitState(BodyPart& path);
  // Health reached 0: the transition. Nothing in the base.
  virtual void die(TakeDamageBehavior* behavior, const DamageArgs* inData);
  // An arrow: the health, a pin-prick wound and blood; no death test (the next bleeding tick,
  // at most a second later, or the next hit does it).
  virtual void hitArrow(glm::vec3 position, glm::vec3 direction, int damage);
  // A bite or sting.
  virtual void animalAttack(int damage, glm::vec2 position, glm::vec2 direction);
  // The one entry point for hits; `behavior` may be null (see the table above).
  virtual void takeDamageToBodyPart(TakeDamageBehavior* behavior, const DamageArgs& inData);
  // Takes `amount` and runs the death when health is then 0.
  void continueDamage(int amount);

  // The wound diameter an explosion of falloff f stamps: 5 + 15 f, 5 below 0, 20 above 1.
  static int explosionDiameter(float f);

 protected:
  // Takes x health.
  void take(int x) { setCurrentHealth(currentHealth_ - x); }

  int currentHealth_ = 100;
};

class BodyPartFullState : public BodyPartState {
 public:
  Ref<BodyPart> part;
  void enterState(BodyPart& path) override;
  void die(TakeDamageBehavior* behavior, const DamageArgs* inData) override;
};

class BodyPartHurtState : public BodyPartState {
 public:
  // Health hurtHealth, minus what the blow that ended the full state had left over.
  void enterState(BodyPart& path) override;
  void die(TakeDamageBehavior* behavior, const DamageArgs* inData) override;
};

class BodyPartCutState : public BodyPartState {
 public:
  // The segment falls off (its parent takes 100, a vital one kills the character), gets
  // cutHealth and collides again with the colliders of the body it recorded.
  void enterState(BodyPart& path) override;
  // On to pieced; a vital segment also switches every balance of the character off and kills it.
  void die(TakeDamageBehavior* behavior, const DamageArgs* inData) override;
};

class BodyPartPiecedState : public BodyPartState {
 public:
  void enterState(BodyPart& path) override;
  // The segment is destroyed; its neighbours take 100.
  void die(TakeDamageBehavior* behavior, const DamageArgs* inData) override;
};

// Kept for burning segments; nothing enters it (burning is the texture handle's).
class BodyPartOnFireState : public BodyPartState {
 public:
  void enterState(BodyPart& path) override;
  void die(TakeDamageBehavior* behavior, const DamageArgs* inData) override;
};

// ---- telling source classes apart ----

// Declares the direct base of a source class that derives from another kind rather than from
// its family's base (say a kind of Sword): without it every class that can be cast to a family
// counts as derived directly from it.
void declareDirectBase(std::type_index derived, std::type_index directBase);
template <class Derived, class Base>
void declareDirectBase() {
  static_assert(std::is_base_of_v<Base, Derived>);
  declareDirectBase(typeid(Derived), typeid(Base));
}
// Whether the source is of a class derived directly from Base (not Base itself).
template <class Base>
bool derivesDirectlyFrom(const TakeDamageBehavior& source);
bool derivesDirectlyFrom(const TakeDamageBehavior& source, std::type_index base, bool castsToBase);

template <class Base>
bool derivesDirectlyFrom(const TakeDamageBehavior& source) {
  return derivesDirectlyFrom(source, typeid(Base), dynamic_cast<const Base*>(&source) != nullptr);
}

enum class HitKind { None, Laser, Melee, Bullet, Explosion, Other };
// The reaction a source gets (None for no source).
HitKind hitKindOf(const TakeDamageBehavior* source);

}  // namespace bb::game
