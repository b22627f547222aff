#pragma once
// A gun as the characters who hold it see it. The firearm component of a gun item implements it;
// the ragdoll's gun holders aim and pull the trigger through it without knowing the gun's kind.
#include <glm/vec2.hpp>

namespace bb::game {

class Firearm {
 public:
  virtual ~Firearm() = default;
  // Fires one shot, as the item's own trigger would.
  virtual void singleShoot() = 0;
  // The gun's current time between shots, in seconds.
  virtual float currentFireDuration() const = 0;
  // Where its shots leave the gun, in world space.
  virtual glm::vec2 shootPoint() const = 0;
};

}  // namespace bb::game
