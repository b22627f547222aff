#pragma once
// Projectiles as damage sources. Their hits are bullet hits (a wound, blood sprayed back towards
// the shooter, a coin); the flight, the hit rules and the kinds of bullet come with
// the projectiles themselves.
#include "game/body/take_damage_behavior.h"

namespace bb::game {

class Bullet : public TakeDamageBehavior {
  BB_COMPONENT(Bullet)
 public:
  static void declare(Fields& f) { TakeDamageBehavior::declare(f); }
};

// Particles that hurt like bullets (the stream weapons' shot).
class ParticleBullet : public TakeDamageBehavior {
  BB_COMPONENT(ParticleBullet)
 public:
  static void declare(Fields& f) { TakeDamageBehavior::declare(f); }
};

}  // namespace bb::game
