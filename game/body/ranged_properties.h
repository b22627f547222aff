#pragma once
// The editable firing settings of a gun, as factors of its own values (1 = as built). The gun's
// firearm component implements it; the properties panel edits guns through it. Setters take a
// percentage, getters give the stored factor (percentage / 100).
namespace bb::game {

class RangedProperties {
 public:
  virtual ~RangedProperties() = default;
  virtual void setShootDuration(float percent) = 0;  // time between shots
  virtual void setBulletSpeed(float percent) = 0;
  virtual void setBulletSize(float percent) = 0;
  virtual float bulletFireRate() const = 0;
  virtual float bulletSpeed() const = 0;
  virtual float bulletSize() const = 0;
};

}  // namespace bb::game
