#pragma once
// The hand's side of a player-held gun: it answers the gun's questions (where the two fingers
// are, whether the hand holds it) through the interactor, the touch manager and the item bar, and
// passes the four finger events on to the gun the hand holds.
#include "game/weapons/gun_grip.h"

namespace bb::game {

class FirearmGrip : public GunGrip {
  BB_COMPONENT(FirearmGrip)
 public:
  glm::vec2 firstPointWorld() const override;
  glm::vec2 secondPointWorld() const override;
  glm::vec2 screenToWorld(glm::vec2 screen) const override;
  bool isHolding(const Rigidbody2D& body) const override;
  void keepHold(Rigidbody2D& body) override;
  void unhold(Rigidbody2D& body) override;
  void clearSelectedItem() override;

  void onStart() override;
};

}  // namespace bb::game
