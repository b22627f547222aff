#include "game/body/body_pieces.h"

#include "engine/physics/collider.h"
#include "engine/render/particle_emitter.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace bb::game {

float PieceSize(const SceneObject& piece) {
  bool any = false;
  Bounds all;
  for (Collider* c : piece.getComponents<Collider>()) {
    const Bounds b = c->bounds();
    if (!any) {
      all = b;
      any = true;
    } else {
      all.min = glm::min(all.min, b.min);
      all.max = glm::max(all.max, b.max);
    }
  }
  return any ? glm::length(all.size()) : 0.0f;
}

void DetachFromParent(SceneObject& object) {
  if (object.parent()) object.transform().setParent(nullptr, true);
}

glm::vec3 NormalizedOrZero(glm::vec3 v) {
  const float len = glm::length(v);
  return len > 1e-5f ? v / len : glm::vec3(0);
}

float LookRotation(glm::vec2 d) {
  if (glm::length(d) <= 1e-5f) return 0;
  return std::atan2(d.y, d.x) * 57.29578f;
}

SceneObject* SpawnEffect(Engine& engine, const TemplateRef& effect, glm::vec2 position, float rotation) {
  if (effect.empty()) return nullptr;
  SceneObject* fx = engine.instantiate(effect, position, rotation);
  if (!fx) return nullptr;
  // A burst has played out once its last particle can have lived its longest.
  float life = 0;
  for (ParticleEmitter* e : fx->getComponentsInChildren<ParticleEmitter>(true))
    life = std::max(life, e->duration + e->startLifetime.max);
  if (life > 0) engine.destroy(*fx, life + 0.1f);
  return fx;
}

}  // namespace bb::game
