#pragma once
// One hit, as every damage source fills it and every target reads it (body parts and their
// states, object bodies, materials). The sender says what kind of hit it is; what a target does
// depends on that kind and never on the class of the sender.
//
// What each kind carries (fields not named keep their defaults and are not read):
//   None       a neighbouring segment was lost: damage; point; direction from the lost one
//   Laser      a beam: point; direction the ray normal (body parts) or the cut line (objects);
//              strength the beam's force (object bodies)
//   Melee      a blade or a damaging wall: contact (the blow); damage; for object bodies point,
//              direction the cut line and strength the blow
//   Bullet     point; direction the heading; damage; strength the bullet force (objects)
//   Explosion  point; falloff (1 - distance / range) scaling damage; direction away from the
//              blast; for object bodies direction x strength is the push
//   Arrow      point; direction of the blood (zero for an arrow lying in the play plane); damage
//   Animal     a bite or sting: point; direction; damage
//   Fire, Ice, Acid  a power or stream reaching a segment (no further data)
//   Paint      point; color; strength the disc diameter in pixels
#include "engine/core/color.h"

#include <glm/vec2.hpp>

namespace bb {
class Component;
struct Collision;
}  // namespace bb

namespace bb::game {

enum class HitKind { None, Laser, Melee, Bullet, Explosion, Arrow, Animal, Fire, Ice, Acid, Paint };

struct Hit {
  HitKind kind = HitKind::None;
  glm::vec2 point{0, 0};
  glm::vec2 direction{0, 0};
  float strength = 0;  // how hard: the force or impulse that breaking thresholds compare
  float falloff = 1;   // explosions: the share of damage at this distance
  int damage = 0;      // health the hit takes from a body part (before any falloff)
  Color color = Color::white();
  const Collision* contact = nullptr;  // the contact of a blow, valid during the call
  Component* source = nullptr;         // who sent it, for effects that need a place; may be null
};

}  // namespace bb::game
