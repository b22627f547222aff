/*
 * Turns particle hits into heat, cold and pushes on body parts, and times the removal of one-off
 * effects. Both particle handlers pass a report through partHit before they push the body and
 * change the part. The bolt shapes its line at start, reshapes it while it fades, and goes by a
 * delayed destroy requested at start.
 */
#include "game/environment/power_effects.h"

#include "engine/core/engine.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_emitter.h"
#include "game/body/body_part.h"
#include "game/body/fire_active_object.h"

namespace bb::game {

namespace {

// The body part a particle of this emitter reached, with its body; null when it hit something
// else or the report is the other side's copy.
BodyPart* partHit(const Component& self, const ParticleHit& hit, Rigidbody2D*& rb) {
  // Cleared first, so a caller never sees a stale body when the report is turned down.
  rb = nullptr;
  if (hit.emitterObject != &self.object() || !hit.other) return nullptr;
  BodyPart* part = hit.other->getComponent<BodyPart>();
  if (!part || part->isBeingDestroyed()) return nullptr;
  rb = hit.other->getComponent<Rigidbody2D>();
  return part;
}

}  // namespace

void FlameParticle::declare(Fields& f) { f.field("push", &FlameParticle::push); }

void FlameParticle::onParticleCollision(const ParticleHit& hit) {
  Rigidbody2D* rb = nullptr;
  if (BodyPart* part = partHit(*this, hit, rb)) {
    if (rb) rb->addForceAtPosition(hit.velocity * push, hit.point);
    part->affectHot();
  }
  // Tested apart from partHit, which gives null for anything that isn't a body part; fuel may be
  // such an object, with its component on a parent of what was hit.
  if (hit.emitterObject == &object() && hit.other)
    if (auto* fuel = hit.other->getComponentInParent<FireActiveObject>(true)) fuel->activate();
}

void IceParticle::declare(Fields& f) { f.field("push", &IceParticle::push); }

void IceParticle::onParticleCollision(const ParticleHit& hit) {
  Rigidbody2D* rb = nullptr;
  if (BodyPart* part = partHit(*this, hit, rb)) {
    if (rb) rb->addForceAtPosition(hit.velocity * push, hit.point);
    part->affectIce();
  }
}

void EffectLifetime::declare(Fields& f) { f.field("seconds", &EffectLifetime::seconds); }

void EffectLifetime::onStart() { engine().destroy(object(), seconds); }

void LightningBolt::declare(Fields& f) {
  f.field("height", &LightningBolt::height)
      .field("segments", &LightningBolt::segments)
      .field("jitter", &LightningBolt::jitter)
      .field("seconds", &LightningBolt::seconds);
}

void LightningBolt::onStart() {
  reshape();
  engine().destroy(object(), seconds);
}

void LightningBolt::update() {
  const float dt = engine().time().deltaTime;
  age_ += dt;
  sinceShape_ += dt;
  // A new path every few frames reads as flicker.
  if (sinceShape_ > 0.06f) reshape();
  if (auto* line = getComponent<LineRenderer>()) {
    // Fades in a straight line: with seconds at 0.35 and an age of 0.07, alpha is 0.8. A zero
    // duration skips the division.
    const float fade = seconds > 0 ? std::max(0.0f, 1 - age_ / seconds) : 0;
    line->startColor.a = fade;
    line->endColor.a = fade;
  }
}

void LightningBolt::reshape() {
  sinceShape_ = 0;
  auto* line = getComponent<LineRenderer>();
  if (!line) return;
  const glm::vec2 end = transform().position2();
  const glm::vec2 start = end + glm::vec2(engine().random().range(-1.5f, 1.5f), height);
  std::vector<glm::vec2> pts;
  // At least one segment, so the division below is never by zero. With 14 segments there are 15
  // points.
  const int n = std::max(segments, 1);
  for (int i = 0; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    glm::vec2 p = start + (end - start) * t;
    // The two end points keep their place, so the bolt still lands exactly on its object.
    if (i > 0 && i < n) p.x += engine().random().range(-jitter, jitter);
    pts.push_back(p);
  }
  line->useWorldSpace = true;
  line->setPositions(std::move(pts));
}

}  // namespace bb::game
