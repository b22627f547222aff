#pragma once
// A ragdoll segment (head, arm, torso or leg piece): the damage target of the whole game. Every
// weapon, explosive, machine, power and creature that hurts a character finds the BodyPart on the
// collider it hit and talks to it, or to its current health state (body_part_state.h).
//
// A segment owns its health state, the visible damage (through the pixel painter on its object,
// when it has one), its blood (a pooled burst at each wound, a dripping emitter from the first
// one on), the breaking of its hinge and its own destruction, and the rule that losing a vital
// segment (requireForAlive) kills the character. Grabbing a segment makes the character go limp
// until it is let go; tapping one kicks the whole character upwards.
#include "engine/core/color.h"
#include "engine/physics/physics_types.h"
#include "game/body/body_material.h"
#include "game/body/hit.h"
#include "game/body/interaction_interfaces.h"
#include "game/body/take_damage_behavior.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <vector>

namespace bb {
class Collider;
class HingeJoint2D;
class Rigidbody2D;
}  // namespace bb

namespace bb::game {

class BloodEffectPooling;
class BodyPartState;
class BodyTextureHandle;
class Character;

class BodyPart : public Component, public IGrabbableObject, public ISingleClickAction {
  BB_COMPONENT(BodyPart)
 public:
  // ---- fields ----
  int remainDamage = 0;                        // the part of the last blow that went below zero health
  Ref<Character> controller;                   // the nearest character above, found on the first frame
  std::vector<Ref<BodyPart>> connectedBodies;  // neighbours hurt when this segment is destroyed
  BodyMaterial material = BodyMaterial::Human;
  // The health state; a full one is entered every time the component is enabled.
  std::shared_ptr<BodyPartState> currentState;
  Ref<BodyTextureHandle> textureHandle;  // the pixel painter on this object, found when enabled; may be missing
  int hurtHealth = 0;                    // health on entering the hurt state
  int cutHealth = 0;                     // health on entering the cut and the pieced states
  int piecedHealth = 0;
  Color bloodColor = Color::red();
  Ref<SceneObject> localDrippingParticle;  // inactive until the first wound
  Ref<BloodEffectPooling> bloodPool;
  bool hurt = false;  // wounded and bleeding from then on (as the bleeding setting allows); stays true
  int hurtPerTime = 1;
  std::vector<Ref<Collider>> ignoreCollision;  // colliders of the same character it does not collide with
  std::string hitClip;
  bool requireForAlive = false;

  // How long an effect spawned by addHitEffect stays before it is removed.
  static constexpr float kHitEffectSeconds = 2;
  static constexpr int kNeighbourDamage = 100;

  static void declare(Fields& f);

  // How hard a contact was: the sum over its points of normal x normal impulse plus tangent x
  // tangent impulse, the tangent of normal (nx, ny) being (ny, -nx). A contact without points
  // gives (0, 0). Every impact threshold compares against the length of this vector.
  static glm::vec2 computeTotalImpulse(const Collision& collision);

  // Any hit on this segment: fire, ice, acid and paint act on the segment itself, every other
  // kind goes to the current state (a damaging wall's blow, say).
  virtual void takeHit(const Hit& hit);

  // ---- states ----
  // Leaves the current state and enters `targetState`. A state replaced while one of its own
  // operations runs stays alive until the next frame.
  void changeState(std::shared_ptr<BodyPartState> targetState);

  // ---- marks and blood ----
  // A stamped wound at the world point (the painter's stamp has a fixed size; the diameter is
  // recorded).
  void addBloodToBody(glm::vec3 position, int diameter);
  // A pooled burst at pos, its axis along direction; then the dripping moves there.
  void spawnBlood(glm::vec3 pos, glm::vec3 direction);
  // The dripping emitter moves to the latest wound; the first call starts the bleeding.
  void addLocalDripping(glm::vec2 pos, glm::vec3 direction);
  // Spawns an effect (metal sparks) at the point; it is removed after kHitEffectSeconds.
  void addHitEffect(glm::vec3 positions, const TemplateRef& prefabs);
  // A paint disc of `diameter` pixels.
  void takePaint(glm::vec2 position, int diameter, Color c);

  // ---- effects ----
  // Burning and freezing kill a living character when the segment is vital.
  void affectHot();
  void affectIce();
  // Acid eats the segment (through the painter) and takes its balance away; it does not kill.
  void acidAttack();
  // The segment no longer holds itself upright.
  void disableBalance();

  // ---- breaking ----
  // Detaches the segment from the one it hangs from: that one takes 100 at the nearest point of
  // its collider, the hinge goes (the segment and what hangs from it collide with the rest of the
  // body from then on), and a vital segment kills the character (even a dead one).
  void destroyHingeJoint();
  // Every neighbour still there takes 100, then the segment is destroyed. Runs once.
  void destroyBodyPart();
  // Straight to the pieced state.
  void slicePart();
  void slicePart(glm::vec2 pos, glm::vec2 direction);

  // ---- the player's hand ----
  void beginGrab(glm::vec2 pos) override;  // the character goes limp while held
  void endGrab(glm::vec2 pos) override;    // and recovers when let go, if alive
  // A kick upwards (a little to either side) of 50 x the whole character's mass, for one step.
  void onClick(glm::vec2 pos) override;

  // The character this segment belongs to (looked up now when the first frame has not come).
  Character* character();
  // Destroyed or about to be.
  bool isBeingDestroyed() const { return destroying_; }

  // ---- bleeding ----
  // Whether a wound bleeds in the segment's present state, by the bleeding setting: in every
  // state until destroyed (the default), only while unhurt, or never.
  bool woundsBleed();
  // How far the segment has gone towards its end, 0 unhurt to 1 about to be destroyed: the state
  // it is in and the health left in it. A bleeding segment drips faster and darkens with it.
  float weakness() const;
  // The most a bleeding segment drips (times its emitter's own rate) and how dark it gets (the
  // share of its colour left), at weakness 1.
  static constexpr float kMostDripping = 4;
  static constexpr float kDarkest = 0.45f;

  void onEnable() override;
  void onStart() override;
  void update() override;

 private:
  // The dripping and darkening of a bleeding segment follow its weakness; the dripping stops when
  // the setting stops the bleeding.
  void showBleeding();

  std::vector<std::shared_ptr<BodyPartState>> retired_;  // states replaced during a call
  float darkness_ = 1;                                   // the share of its colour the segment was last left with
  float dripRate_ = -1;                                  // the emitter's own rate, taken when the dripping starts
  bool dripStopped_ = false;
  bool destroying_ = false;
};

}  // namespace bb::game
