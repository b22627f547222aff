#pragma once
// What the properties panel and its editors call on a selected object. Values travel in the
// panel's units: size, gravity and the gun settings in percent (100 = unchanged), health in
// percent of the health the object had when it was selected, rotation in degrees, colours RGBA
// 0..1. The getters give back what was last set (100, 100 and white at first), whatever the
// object's real scale, gravity scale and tint were; the gun getters give factors (percent / 100).
//
// Three components implement it: SelectableObject on each ragdoll segment, MeleeWeaponObject on
// melee weapons and RangedWeaponObject on firearms (properties_controls.h). An operation that does
// not fit a kind does nothing there; the panel never offers its editor for that kind.
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "game/body/body_material.h"

namespace bb::game {

class PropertiesControl {
 public:
  virtual ~PropertiesControl() = default;

  virtual Transform& propertiesTransform() = 0;  // its position feeds the selection's centre
  virtual void onSelected() = 0;                 // shows the selection marker
  virtual void onUnselected() = 0;               // hides it
  virtual void setSize(int percent) = 0;
  virtual float size() const = 0;
  virtual void flip() = 0;  // mirrors the object horizontally
  virtual void setColor(Color color) = 0;
  virtual Color color() const = 0;
  virtual void setGravity(float percent) = 0;
  virtual float gravity() const = 0;
  virtual BodyMaterial bodyMaterial() const = 0;
  virtual void setBodyMaterial(BodyMaterial material) = 0;
  virtual void resetMaterial() = 0;
  virtual void setHealth(float percent) = 0;
  virtual void resetHealth() = 0;
  virtual void setRotation(float degrees) = 0;
  virtual void setShootDuration(float percent) = 0;
  virtual float bulletFireRate() const = 0;
  virtual void setBulletSpeed(float percent) = 0;
  virtual float bulletSpeed() const = 0;
  virtual void setBulletSize(float percent) = 0;
  virtual float bulletSize() const = 0;
  virtual void setSpinSpeed(float percent) = 0;
  // The implementing component itself: the panel tells the kinds apart by its class.
  virtual Component& selectedType() = 0;
};

// The properties control on the object or the nearest of its ancestors, or null.
PropertiesControl* findPropertiesControl(SceneObject& object);

}  // namespace bb::game
