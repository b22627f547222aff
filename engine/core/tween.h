#pragma once
// Tween sequences: scale and move tweens on a transform, run one after another, with a callback
// when each step and the whole sequence completes. Stepped by the frame loop (scaled time).
//
//   Tweens::of(engine).sequence(coin.transform())
//       .scaleTo({1.3f, 1.3f, 1}, 0.15f).moveTo(counterPos, 0.6f, Ease::InQuad)
//       .onComplete([&] { engine.destroy(coin); });
#include "engine/core/engine.h"

#include <functional>
#include <memory>
#include <vector>

namespace bb {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutBack };
float applyEase(Ease e, float t);

class TweenSequence {
 public:
  TweenSequence& moveTo(glm::vec2 worldTarget, float seconds, Ease ease = Ease::Linear);
  TweenSequence& scaleTo(glm::vec3 localTarget, float seconds, Ease ease = Ease::Linear);
  TweenSequence& wait(float seconds);
  TweenSequence& call(std::function<void()> f);
  TweenSequence& onComplete(std::function<void()> f);
  void kill() { killed_ = true; }
  bool finished() const { return finished_; }

 private:
  friend class Tweens;
  struct Step {
    enum class Kind { Move, Scale, Wait, Call } kind;
    glm::vec3 target{0};
    float seconds = 0;
    Ease ease = Ease::Linear;
    std::function<void()> call;
  };
  // Returns true when the sequence has ended.
  bool advance(float dt);

  Ref<SceneObject> object_;
  std::vector<Step> steps_;
  std::size_t current_ = 0;
  float elapsed_ = 0;
  glm::vec3 from_{0};
  bool begun_ = false;
  bool killed_ = false;
  bool finished_ = false;
  std::function<void()> complete_;
};

class Tweens : public EngineSystem {
 public:
  explicit Tweens(Engine& engine) : engine_(engine) {}
  static Tweens& of(Engine& engine) { return engine.system<Tweens>(); }

  // A new sequence on the object; it stops by itself if the object is destroyed.
  TweenSequence& sequence(Transform& target);
  // Stops every sequence on the object, without their completion callbacks.
  void killAll(const SceneObject& object);
  std::size_t running() const { return sequences_.size(); }

  void update() override;

 private:
  Engine& engine_;
  std::vector<std::unique_ptr<TweenSequence>> sequences_;
};

}  // namespace bb
