#pragma once
// A pool of blood bursts shared by the segments that name it: the bursts of a fight reuse a few
// scene objects instead of spawning new ones. A burst shows for one second and only then goes
// back to the queue, so one burst is never shown in two places at once; the pool grows when more
// bursts than it holds are live within a second, and never shrinks.
#include "engine/core/engine.h"

#include <deque>

namespace bb::game {

class BloodEffectPooling : public Component {
  BB_COMPONENT(BloodEffectPooling)
 public:
  TemplateRef bloodPrefab;
  int initialPoolSize = 10;
  std::deque<Ref<SceneObject>> bloodPool;  // idle bursts, inactive, oldest first

  static constexpr float kShowSeconds = 1;

  static void declare(Fields& f);

  // Shows one burst at the world position, its emitting axis (+x) turned to `rotation` degrees.
  // Nothing is shown when the burst template cannot be spawned.
  void spawnBloodEffect(glm::vec2 position, float rotation);

  // Bursts made by this pool so far (idle and showing).
  std::size_t totalBursts() const { return made_; }

  void onStart() override;

 private:
  SceneObject* make(SceneObject* parent);
  bool started_ = false;
  std::size_t made_ = 0;
};

}  // namespace bb::game
