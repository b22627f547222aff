#pragma once
// The materials of body parts and the kinds of effect, stored as whole numbers in templates.
namespace bb::game {

// What a body part is made of; it decides how blows hurt it.
enum class body_material : int {
  human = 0,   // flesh: bleeds from blows
  steal = 1,   // metal: blows give sparks and a small wound
  rubble = 2,  // stone: melee and wall blows take no health
};

// Kinds of lasting effect. Nothing reads it yet; it is kept so the numbers stay fixed.
enum class affect_type : int {
  hot = 0,
  freezee = 1,
  destroyer = 2,
};

}  // namespace bb::game
