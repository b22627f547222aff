#pragma once
// The player's hands on melee weapons. A held weapon with a grip is aimed with two fingers: it
// turns to point from the first finger towards the second and keeps that aim (and stays held)
// while the second finger is down, even after the first has lifted; a tap makes it hop. The
// golden stick's grip also stretches its shaft with the distance between the fingers. The
// dragged saw slides without turning while held and stays exactly where it is dropped.
//
// Every finger handler does nothing unless the hand holds this very weapon.
#include "engine/core/engine.h"
#include "game/body/interaction_interfaces.h"

#include <glm/vec2.hpp>

namespace bb {
class Rigidbody2D;
}

namespace bb::game {

class MeleeAttack;
class TouchEventManager;

// What both grips share: the finger states and the aiming of steps taken each frame.
class MeleeGripBase : public Component, public IGrabbableObject, public IControllerWeapon {
 public:
  Ref<Rigidbody2D> rb;
  glm::vec2 firstPoint{0, 0};   // the first finger, world
  glm::vec2 secondPoint{0, 0};  // the second finger, world
  bool isGrabbing = false;
  bool firstHold = false;   // the first finger is down on this weapon
  bool secondHold = false;  // a second finger is down while it is held
  bool isLookToTarget = false;
  glm::vec2 lastArmPoint{0, 0};  // where the first finger was last seen while aiming
  bool isCutting = false;        // being aimed

  // The hand holds this weapon's body.
  bool isGrabbed() const;
  // Sum of the masses of every body of the weapon and its children.
  float totalMass() const;

  void onStart() override;
  void onDestroy() override;
  void update() override;
  void beginGrab(glm::vec2 pos) override;
  void endGrab(glm::vec2 pos) override;

  void onFirstPointDown();
  void onSecondPointDown();
  void onFirstPointUp();
  void onSecondPointUp();
  // Lets the body turn again.
  virtual void freeTransform();

 protected:
  static void declareBase(Fields& f);
  // Whether the grip aims in this frame at all.
  virtual bool aimsNow() const;
  // Aimed this frame from pivot to target.
  virtual void aimed(glm::vec2 /*pivot*/, glm::vec2 /*target*/) {}
  // Every frame in which the hand does not hold it.
  virtual void idle() {}

 private:
  void aim();
  void unsubscribe();
  // The handlers' ids on the touch manager, removed while it still exists.
  Ref<TouchEventManager> touches_;
  int down1_ = 0, down2_ = 0, up1_ = 0, up2_ = 0;
};

// A blade, knife or hammer the player aims with two fingers. Does nothing while auto-attack is
// on: the characters fight then.
class MeleeWeaponGrip : public MeleeGripBase, public ISingleClickAction {
  BB_COMPONENT(MeleeWeaponGrip)
 public:
  static constexpr float kHop = 200;  // upward force per kilogram of the weapon, on a tap

  static void declare(Fields& f) { declareBase(f); }
  // A tap: a hop upwards, whatever the weapon weighs.
  void onClick(glm::vec2 pos) override;
};

// The golden stick: aimed whatever the auto-attack mode, its shaft stretching with the distance
// between the fingers, and hurting at a light touch while stretched.
class GoldenStickGrip : public MeleeGripBase {
  BB_COMPONENT(GoldenStickGrip)
 public:
  static constexpr float kShaftLength = 2.7f;  // finger distance for the unstretched shaft
  static constexpr float kShortestScale = 0.5f;
  static constexpr float kStretchedImpulseDamage = 10;  // the tip's threshold while aimed
  static constexpr float kRestingImpulseDamage = 30;

  Ref<SceneObject> childStick;   // the visible shaft, stretched along its x axis
  float maxScale = 2;            // longest stretch of the shaft
  Ref<MeleeAttack> childAttack;  // the tip

  static void declare(Fields& f);
  // The shaft's stretch for fingers this far apart.
  static float shaftScale(float distance, float maxScale);
  void freeTransform() override;

 protected:
  bool aimsNow() const override { return true; }
  void aimed(glm::vec2 pivot, glm::vec2 target) override;
  void idle() override;

 private:
  void setStretch(float s);
};

// The handle of a saw on a track that the player drags: the blade turns all the time.
class SawDrag : public Component, public IGrabbableObject {
  BB_COMPONENT(SawDrag)
 public:
  Ref<Rigidbody2D> rb;            // the handle
  Ref<SceneObject> rotateModule;  // the spinning blade
  float rotateSpeed = 40;         // degrees per second

  static void declare(Fields& f);
  void onStart() override;
  void update() override;
  void onDestroy() override;
  void beginGrab(glm::vec2 pos) override;
  void endGrab(glm::vec2 pos) override;
};

}  // namespace bb::game
