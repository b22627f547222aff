/*
 * Measures and detaches pieces, chooses where an impact cuts, and spawns effects that clean up
 * after themselves. The functions keep no state between calls; the cut point depends on trial cuts
 * by the engine's SpriteSlicer.
 */
#include "game/body/body_pieces.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/particle_emitter.h"
#include "engine/slicer/sprite_slicer.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace bb::game {

// The first collider sets the box and later ones widen it, so the default Bounds never counts.
// Boxes from (0, 0) to (1, 1) and from (2, 3) to (3, 4) join into 3 by 4, size 5.
float pieceSize(const SceneObject& piece) {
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

void detachFromParent(SceneObject& object) {
  if (object.parent()) object.transform().setParent(nullptr, true);
}

glm::vec3 normalizedOrZero(glm::vec3 v) {
  const float len = glm::length(v);
  return len > 1e-5f ? v / len : glm::vec3(0);
}

glm::vec2 impactCutPoint(SceneObject& object, const Collision& collision) {
  if (collision.contacts.empty()) return object.transform().position2();
  const ContactPoint2D& first = collision.contacts.front();
  const glm::vec2 d = normalizedOrZero(glm::vec3(first.normal, 0));
  SpriteSlicer& slicer = SpriteSlicer::of(object.engine());
  // Each trial line reaches 50 units to both sides of the point along the unit normal.
  auto parts = [&](glm::vec2 p) { return slicer.wouldSlice(object, p - d * 50.0f, p + d * 50.0f); };
  if (parts(first.point)) return first.point;
  glm::vec2 mean(0, 0);
  for (const ContactPoint2D& c : collision.contacts) mean += c.point;
  mean /= static_cast<float>(collision.contacts.size());
  if (parts(mean)) return mean;
  if (auto* rb = object.getComponent<Rigidbody2D>()) return rb->worldCenterOfMass();
  return object.transform().position2();
}

SceneObject* spawnEffectAt(Engine& engine, const TemplateRef& effect, glm::vec2 position, float rotation) {
  if (effect.empty()) return nullptr;
  SceneObject* fx = engine.instantiate(effect, position, rotation);
  if (!fx) return nullptr;
  // A burst has played out once its last particle can have lived its longest.
  float life = 0;
  for (ParticleEmitter* e : fx->getComponentsInChildren<ParticleEmitter>(true))
    life = std::max(life, e->duration + e->startLifetime.max);
  // Duration 1 with a longest lifetime of 2 removes the effect after 3.1 seconds. Without emitters
  // life stays 0 and no removal is scheduled.
  if (life > 0) engine.destroy(*fx, life + 0.1f);
  return fx;
}

}  // namespace bb::game
