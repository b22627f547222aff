#pragma once
// The health state of one ragdoll segment. Every hit on a segment comes here; the state turns it
// into lost health, a stamped wound, blood, a coin and a sound according to the kind of the
// hit and the segment's material, and when health runs out it moves the segment on:
//
//   full -> hurt -> cut (its hinge destroyed, it falls off) -> pieced -> destroyed
//
// Each step refills the health from the segment's settings (hurtHealth for hurt, cutHealth
// for cut and pieced), and the part of a blow that went below zero is carried into the hurt
// state, so one heavy blow can pass through several states in one call. A segment that has
// bled once keeps bleeding, 10 health a second, in every state.
//
// What a hit does depends on its kind (hit.h), set by the sender:
//   None       a neighbour was detached or destroyed: damage, a wound and the dripping at point
//   Laser      no health taken: blood, a wound, a coin, and the segment is cut off at once
//   Melee      the contact's first point: steel loses damage with sparks, flesh bleeds and earns a
//              coin, rubble takes nothing; every material sounds the hit
//   Bullet     damage, a small wound, blood sprayed back along the heading, a coin, the sound
//   Explosion  damage x falloff (never below 0), a wound sized by the falloff, blood, a coin, the sound
//   Arrow      damage, a pin-prick wound and blood; no death test (the next bleeding tick, at
//              most a second later, or the next hit does it)
//   Animal     blood, a wound, a coin, then damage
// Fire, ice, acid and paint act through the segment (BodyPart::takeHit), not here.
// States are plain objects owned by the segment; a new one is made for every transition.
#include "engine/core/ref.h"
#include "game/body/hit.h"

#include <glm/vec2.hpp>

#include <algorithm>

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
  // Bleeding: once the segment is hurt, 10 health every second, in every state the bleeding
  // setting lets it bleed (by default all of them).
  virtual void updateState(BodyPart& path);
  virtual void exitState(BodyPart& path);
  // Health reached 0: the transition, inside the call that took it there (`hit` is null for
  // bleeding and carried-over damage). Nothing in the base.
  virtual void die(const Hit* hit);
  // The one entry point for hits (see the table above).
  virtual void takeDamageToBodyPart(const Hit& hit);
  // Takes `amount` and runs the death when health is then 0.
  void continueDamage(int amount);

  // The wound diameter an explosion of falloff f stamps: 5 + 15 f, 5 below 0, 20 above 1.
  static int explosionDiameter(float f);

 protected:
  // Takes x health; a hit never heals, so a negative x takes nothing.
  void take(int x) { setCurrentHealth(currentHealth_ - std::max(0, x)); }

  int currentHealth_ = 100;
};

class BodyPartFullState : public BodyPartState {
 public:
  Ref<BodyPart> part;
  void enterState(BodyPart& path) override;
  void die(const Hit* hit) override;
};

class BodyPartHurtState : public BodyPartState {
 public:
  // Health hurtHealth, minus what the blow that ended the full state had left over.
  void enterState(BodyPart& path) override;
  void die(const Hit* hit) override;
};

class BodyPartCutState : public BodyPartState {
 public:
  // The segment falls off (its parent takes 100, a vital one kills the character), gets
  // cutHealth and collides again with the body it left.
  void enterState(BodyPart& path) override;
  // On to pieced; a vital segment also switches every balance of the character off and kills it.
  void die(const Hit* hit) override;
};

class BodyPartPiecedState : public BodyPartState {
 public:
  void enterState(BodyPart& path) override;
  // The segment is destroyed; its neighbours take 100.
  void die(const Hit* hit) override;
};

// Kept for burning segments; nothing enters it (burning is the texture handle's).
class BodyPartOnFireState : public BodyPartState {
 public:
  void enterState(BodyPart& path) override;
  void die(const Hit* hit) override;
};

}  // namespace bb::game
