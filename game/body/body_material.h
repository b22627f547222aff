#pragma once
// The materials of body parts and the kinds of effect, stored as whole numbers in templates.
namespace bb::game {

// What a body part is made of; it decides how blows hurt it.
enum class BodyMaterial : int {
  Human = 0,   // flesh: bleeds from blows
  Steel = 1,   // metal: blows give sparks and a small wound
  Rubble = 2,  // stone: melee and wall blows take no health
};

// Kinds of lasting effect. Nothing reads it yet; it is kept so the numbers stay fixed.
enum class AffectType : int {
  Hot = 0,
  Freeze = 1,
  Destroyer = 2,
};

}  // namespace bb::game
