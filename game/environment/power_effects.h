#pragma once
// The pieces the powers' effect templates are made of:
//   FlameParticle   on a fire emitter: a particle that hits a body part sets it burning and
//                   pushes it a little; what fire can set off (FireActiveObject) is set off
//   IceParticle     on an ice emitter: a particle that hits a body part freezes it and pushes it
//   EffectLifetime  removes a one-off effect after its seconds
//   LightningBolt   a jagged bolt from the top of the view down to its object, flickering out
#include "engine/core/component.h"

#include <glm/vec2.hpp>

#include <vector>

namespace bb {
struct ParticleHit;
}

namespace bb::game {

class FlameParticle : public Component {
  BB_COMPONENT(FlameParticle)
 public:
  float push = 10;  // times the particle's velocity, as an impulse at the hit point
  static void declare(Fields& f);
  void onParticleCollision(const ParticleHit& hit) override;
};

class IceParticle : public Component {
  BB_COMPONENT(IceParticle)
 public:
  float push = 10;
  static void declare(Fields& f);
  void onParticleCollision(const ParticleHit& hit) override;
};

class EffectLifetime : public Component {
  BB_COMPONENT(EffectLifetime)
 public:
  float seconds = 2;
  static void declare(Fields& f);
  void onStart() override;
};

class LightningBolt : public Component {
  BB_COMPONENT(LightningBolt)
 public:
  float height = 14;      // how far above its object the bolt starts
  int segments = 14;      // kinks along the bolt
  float jitter = 0.45f;   // how far a kink strays sideways
  float seconds = 0.35f;  // it flickers for this long, then goes
  static void declare(Fields& f);
  void onStart() override;
  void update() override;

 private:
  void reshape();
  float age_ = 0;
  float sinceShape_ = 0;
};

}  // namespace bb::game
