#include "game/body/blood_effect_pooling.h"

#include "engine/core/log.h"
#include "engine/render/particle_emitter.h"

namespace bb::game {

void BloodEffectPooling::declare(Fields& f) {
  f.field("bloodPrefab", &BloodEffectPooling::bloodPrefab)
      .field("initialPoolSize", &BloodEffectPooling::initialPoolSize);
}

SceneObject* BloodEffectPooling::make(SceneObject* parent) {
  if (bloodPrefab.empty()) return nullptr;
  SceneObject* burst = engine().instantiate(bloodPrefab, transform().position2(), 0, parent);
  if (!burst) return nullptr;  // the loader has logged why
  burst->setActive(false);
  ++made_;
  return burst;
}

void BloodEffectPooling::onStart() {
  if (started_) return;
  started_ = true;
  for (int i = 0; i < initialPoolSize; ++i) {
    SceneObject* b = make(&object());
    if (!b) break;
    bloodPool.emplace_back(b);
  }
}

void BloodEffectPooling::spawnBloodEffect(glm::vec2 position, float rotation) {
  // A burst asked for before the pool's first frame still finds the pool filled.
  onStart();
  // Bursts destroyed with their parent (or by erase mode) leave the queue.
  std::erase_if(bloodPool, [](const Ref<SceneObject>& b) { return !b || b->isDestroying(); });
  if (bloodPool.empty()) {
    SceneObject* b = make(nullptr);
    if (!b) return;
    bloodPool.emplace_back(b);
  }
  Ref<SceneObject> burst = bloodPool.front();
  bloodPool.pop_front();
  burst->transform().setPositionAndRotation(position, rotation);
  burst->setActive(true);
  // Each showing starts the effect afresh: emitters only play by themselves on their first wake.
  for (ParticleEmitter* e : burst->getComponentsInChildren<ParticleEmitter>()) {
    e->stop(true);
    e->play();
  }
  Ref<BloodEffectPooling> self(this);
  invoke(kShowSeconds, [self, burst] {
    if (!self || !burst || burst->isDestroying()) return;
    burst->setActive(false);
    self->bloodPool.push_back(burst);
  });
}

}  // namespace bb::game
