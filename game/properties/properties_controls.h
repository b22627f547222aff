#pragma once
// The three properties controls (properties_control.h): one on each ragdoll segment, one on the
// root of each melee weapon, one on the root of each firearm. Each takes its references on its
// first frame (or at the first call that needs them, whichever comes first) and draws its own
// selection marker (selection_marker.h), made on the first selection and then shown and hidden.
#include "engine/core/engine.h"
#include "game/properties/properties_control.h"

#include <glm/vec2.hpp>

#include <vector>

namespace bb {
class HingeJoint2D;
class Rigidbody2D;
class SpriteRenderer;
}  // namespace bb

namespace bb::game {

class BodyPart;
class RangedProperties;

// A ragdoll segment: its body part, body, sprite and hinge to the segment it hangs from.
class SelectableObject : public Component, public PropertiesControl {
  BB_COMPONENT(SelectableObject)
 public:
  Ref<BodyPart> currentPath;
  int currentHealth = 0;  // the health at the last selection: the 100 % of the health editor
  BodyMaterial rootMaterial = BodyMaterial::Human;
  Ref<Rigidbody2D> rb;
  Ref<SpriteRenderer> renderer;
  float scaledGravity = 100;
  Color lastChangedColor = Color::white();
  glm::vec2 joinAnchor{0, 0};  // the hinge's anchor on the first frame, so resizes do not add up
  Ref<HingeJoint2D> joint;
  float scaledSize = 100;
  Ref<SceneObject> selectedVisible;

  static void declare(Fields& f);
  void onStart() override;

  Transform& propertiesTransform() override { return transform(); }
  void onSelected() override;
  void onUnselected() override;
  // Scale s = percent / 100 (keeping a flip); the hinge's anchor becomes joinAnchor x (1 + (s - 1) / 100).
  void setSize(int percent) override;
  float size() const override { return scaledSize; }
  void flip() override;
  void setColor(Color c) override;
  Color color() const override { return lastChangedColor; }
  void setGravity(float percent) override;
  float gravity() const override { return scaledGravity; }
  BodyMaterial bodyMaterial() const override;
  void setBodyMaterial(BodyMaterial material) override;
  void resetMaterial() override;
  // Health = the whole part of percent / 100 x the health at selection.
  void setHealth(float percent) override;
  void resetHealth() override;
  void setRotation(float degrees) override;
  // Not for segments: the panel offers no gun or spin editor for them.
  void setShootDuration(float) override {}
  float bulletFireRate() const override { return 1; }
  void setBulletSpeed(float) override {}
  float bulletSpeed() const override { return 1; }
  void setBulletSize(float) override {}
  float bulletSize() const override { return 1; }
  void setSpinSpeed(float) override {}
  Component& selectedType() override { return *this; }

 private:
  void take();
  bool taken_ = false;
};

// What melee weapons and firearms share: every body and sprite on the object and below it.
class WeaponPropertiesBase : public Component, public PropertiesControl {
 public:
  std::vector<Ref<Rigidbody2D>> rbs;
  std::vector<Ref<SpriteRenderer>> renderers;
  Color lastChangedColor = Color::white();
  float scaledGravity = 100;
  float scaledSize = 100;
  std::vector<Ref<SceneObject>> selectedVisibles;  // one marker per sprite

  void onStart() override;

  Transform& propertiesTransform() override { return transform(); }
  void onSelected() override;
  void onUnselected() override;
  void setSize(int percent) override;
  float size() const override { return scaledSize; }
  void flip() override;
  void setColor(Color c) override;
  Color color() const override { return lastChangedColor; }
  void setGravity(float percent) override;
  float gravity() const override { return scaledGravity; }
  BodyMaterial bodyMaterial() const override { return BodyMaterial::Human; }
  void setBodyMaterial(BodyMaterial) override {}
  void resetMaterial() override {}
  void setHealth(float) override {}
  void resetHealth() override {}
  void setRotation(float degrees) override;  // the first body's
  void setSpinSpeed(float) override {}
  Component& selectedType() override { return *this; }

 protected:
  void take();
  bool taken_ = false;
};

class MeleeWeaponObject : public WeaponPropertiesBase {
  BB_COMPONENT(MeleeWeaponObject)
 public:
  void setShootDuration(float) override {}
  float bulletFireRate() const override { return 1; }
  void setBulletSpeed(float) override {}
  float bulletSpeed() const override { return 1; }
  void setBulletSize(float) override {}
  float bulletSize() const override { return 1; }
};

// A firearm: the gun settings go to the RangedProperties among the components of its object.
class RangedWeaponObject : public WeaponPropertiesBase {
  BB_COMPONENT(RangedWeaponObject)
 public:
  void setShootDuration(float percent) override;
  float bulletFireRate() const override;
  void setBulletSpeed(float percent) override;
  float bulletSpeed() const override;
  void setBulletSize(float percent) override;
  float bulletSize() const override;

  RangedProperties* rangedProperties() const;
};

}  // namespace bb::game
