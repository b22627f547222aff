#pragma once
// The environment powers: fire, ice, lightning, a gravity well, water, wind and a laser, acting
// where the first finger touches the scene. One power at a time is current; choosing it again
// switches it off, and choosing an item or a rope (or the stop button) clears it. The item bar,
// the powers and the rope tool exclude one another.
//
// While the finger is down off the UI and the hand holds nothing ("the hand is free"):
//   Fire     a tap leaves one fire; a hold past 0.1 s turns it into the lasting fire that follows
//            the finger (stopped, never destroyed, when the finger lifts)
//   Ice      the first half second of a hold scatters a single ice effect every 0.1 s, then the
//            lasting ice effect follows the finger
//   Gravity  bodies within gravityRadius are pulled to the finger, hardest at its centre
//   Wind     bodies within windDistance are blown away from it
// Lightning strikes on a tap: body parts within lightningRadius burn and are flung towards the
// strike. The laser arms 0.05 s after the finger goes down and fires from there to where the
// finger lifts, cutting every limb and breakable object along the line. Water shows its level
// slider; touching the scene ends the power (the water stays where it was set).
//
// Touches come from the app through onTouchDownOne / onTouchUpOne / onSingleClick and the
// PowerHand it supplies (the touch manager lives in a layer above this one).
#include "engine/core/engine.h"
#include "engine/physics/physics_types.h"
#include "game/environment/power_hand.h"

#include <glm/vec2.hpp>

#include <array>
#include <string>

namespace bb {
class Collider;
class LineRenderer;
class ParticleEmitter;
class Transform;
}  // namespace bb

namespace bb::game {

enum class Natural { None = 0, Fire, Ice, Lightning, Gravity, Water, Wind, Laser };
constexpr int kNaturalCount = 8;
// "Fire", "Ice"... as the report and the buttons name them; "None" for none.
const char* naturalName(Natural n);

class NaturalController : public ServiceOf<NaturalController> {
  BB_COMPONENT(NaturalController)
 public:
  // ---- set in the scene ----
  Ref<SceneObject> panel;              // the panel of power buttons
  Ref<SceneObject> waterObjects;       // the water body, raised and lowered by the level
  Ref<Collider> waterCollider;         // the water's area
  Ref<SceneObject> waterSlider;        // the level control, shown only while Water is the power
  Ref<LineRenderer> laserLine;         // the beam, shown for a moment when the laser fires
  Ref<LineRenderer> laserArm;          // the aiming line while the laser is drawn
  Ref<ParticleEmitter> windEffect;     // at the finger while the wind blows (its audio source too)
  Ref<ParticleEmitter> gravityEffect;  // at the finger while the well pulls (its audio source too)
  TemplateRef firePrefab;              // a single fire
  TemplateRef firePrefabLoop;          // the lasting fire
  TemplateRef icePrefab;               // a single ice effect
  TemplateRef iceLoopPrefab;           // the lasting ice effect
  TemplateRef lightningEffect;         // the bolt
  TemplateRef fireExplosion;           // the fire blast
  std::string laserEffectSound = "power_laser";
  std::string lightningSound = "power_lightning";
  std::string fireSound = "power_fire";
  std::string iceSound = "power_ice";
  std::string waterSound = "power_water";

  // ---- tuning ----
  float lightningRadius = 2;
  float fireExplosionRadius = 15;  // reach of the fire blast, and what a strike's strength is measured against
  int fireDamage = 50;
  float windDistance = 10;
  float windForce = 500;
  float gravityRadius = 10;
  float gravityForce = 10;  // per unit of a body's mass, so a crate and a limb fall in alike
  float duration = 0.1f;    // between single ice effects
  static constexpr float kFireHold = 0.1f;
  static constexpr float kIceHold = 0.5f;
  static constexpr float kLaserDelay = 0.05f;
  static constexpr float kLaserShown = 0.05f;
  static constexpr float kWaterHeight = 10;  // the level at a full slider
  static constexpr float kWaterHidden = 0.1f;

  // ---- state (read freely) ----
  Natural currentNature = Natural::None;
  bool isShowing = false;
  bool laserTracked = false;
  glm::vec2 laserStart{0, 0};
  glm::vec2 laserEnd{0, 0};
  float deltaDuration = 0;
  float holdDuration = 0;
  float waterLevel = 0;  // the slider's value, 0 to 1
  Ref<SceneObject> currentSingleFire;
  Ref<SceneObject> currentFireLoop;
  Ref<SceneObject> currentIceLoop;
  // Strokes, taps and shots each power acted on, by Natural's number.
  std::array<int, kNaturalCount> uses{};

  static void declare(Fields& f);

  void setHand(PowerHand* hand) { hand_ = hand; }
  PowerHand* hand() const { return hand_; }

  // ---- the panel and the choice ----
  void panelChange();
  void showPanel();
  void hidePanel();
  // A power button's click: the item bar and the rope tool are cleared; the current power's
  // button switches it off, another switches to it.
  void setNaturalSelected(Natural natural);
  void clearAllNatural();

  // ---- water ----
  // Whether the transform's position lies in the shown water.
  bool isInsideWater(const Transform& t) const;
  bool isInsideWater(glm::vec2 p) const;
  // The slider moved: the water stands at kWaterHeight x the value, hidden below kWaterHidden.
  void waterLevelChanged(float value);

  // ---- touches, forwarded by the app ----
  void onTouchDownOne(glm::vec2 screen);
  void onTouchUpOne(glm::vec2 screen);
  void onSingleClick(glm::vec2 screen);

  // ---- strikes ----
  void lightningStrike(glm::vec2 p);
  // A fire blast at p: every body part within fireExplosionRadius burns and is flung.
  void fireBlast(glm::vec2 p);
  void startLaser();
  void laserShot();

  void onInitialize() override;
  void onDestroy() override;
  void update() override;
  void fixedUpdate() override;

 private:
  bool handFree() const;
  glm::vec2 finger() const;
  void fireRule();
  void iceRule();
  void pullRule(ParticleEmitter* effect, float radius, float strength, bool byMass);
  void laserArmRule();
  void waterRule();
  void floatBodies();
  Bounds waterArea() const;
  // Burns and flings every body part of the colliders within radius of centre; strength k is
  // measured from `from` against fireExplosionRadius.
  void strikeBodyParts(glm::vec2 centre, float radius, glm::vec2 from);
  SceneObject* spawn(const TemplateRef& t, glm::vec2 p);
  void setChosen(Natural n);

  PowerHand* hand_ = nullptr;
  bool fingerWasDown_ = false;  // for counting strokes
  bool waterMoved_ = false;     // the level was set since the water was chosen
  RoutineHandle laserArming_;
};

inline bool powerChosen(Engine& engine) {
  NaturalController* powers = NaturalController::existing(engine);
  return powers && powers->currentNature != Natural::None;
}

}  // namespace bb::game
