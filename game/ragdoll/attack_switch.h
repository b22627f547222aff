#pragma once
// A melee damage component as a character sees the ones on its own fists and feet: they deal
// blows only while auto-attack is on, so the character switches them with it. The melee
// component implements it.
namespace bb::game {

class AttackSwitch {
 public:
  virtual ~AttackSwitch() = default;
  virtual void setActive(bool active) = 0;
};

}  // namespace bb::game
