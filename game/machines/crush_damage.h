#pragma once
// A machine part that hurts what it squeezes (a press plate, a closing arm): while it pushes on a
// body part with a contact of at least impulseDamage, that part takes a melee blow of `damage`
// every `interval` seconds. A slow plate meets a limb too gently for a blow on first touch, but
// it keeps pushing until the limb is crushed against the floor.
#include "game/body/take_damage_behavior.h"

#include <unordered_map>

namespace bb::game {

class CrushDamage : public TakeDamageBehavior {
  BB_COMPONENT(CrushDamage)
 public:
  float interval = 0.5f;  // seconds between blows on one part

  static void declare(Fields& f);
  void onCollisionStay(const Collision& c) override;

 private:
  std::unordered_map<const SceneObject*, double> lastBlow_;  // game time of the last blow, by part
};

}  // namespace bb::game
