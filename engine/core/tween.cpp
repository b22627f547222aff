/*
 * Plays queued steps on an object's transform, one after another. The builder calls only append
 * steps; Tweens::update then hands the scaled frame time to each sequence's advance(), which works
 * through as many steps as that time covers, and drops the sequences that report their end.
 */
#include "engine/core/tween.h"

#include "engine/core/math.h"

#include <algorithm>

namespace bb {

float applyEase(Ease e, float t) {
  t = clamp01(t);
  switch (e) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    // Overshoots before settling: t = 0.5 gives about 1.088, so the result can exceed 1.
    case Ease::OutBack: {
      const float c1 = 1.70158f, c3 = c1 + 1;
      float u = t - 1;
      return 1 + c3 * u * u * u + c1 * u * u;
    }
  }
  return t;
}

TweenSequence& TweenSequence::moveTo(glm::vec2 target, float seconds, Ease ease) {
  steps_.push_back({Step::Kind::Move, glm::vec3(target, 0), seconds, ease, {}});
  return *this;
}
TweenSequence& TweenSequence::scaleTo(glm::vec3 target, float seconds, Ease ease) {
  steps_.push_back({Step::Kind::Scale, target, seconds, ease, {}});
  return *this;
}
TweenSequence& TweenSequence::wait(float seconds) {
  steps_.push_back({Step::Kind::Wait, {}, seconds, Ease::Linear, {}});
  return *this;
}
TweenSequence& TweenSequence::call(std::function<void()> f) {
  steps_.push_back({Step::Kind::Call, {}, 0, Ease::Linear, std::move(f)});
  return *this;
}
TweenSequence& TweenSequence::onComplete(std::function<void()> f) {
  complete_ = std::move(f);
  return *this;
}

bool TweenSequence::advance(float dt) {
  while (!killed_) {
    // Looked up again on each pass, since a callback in the previous one may have destroyed the
    // object.
    SceneObject* o = object_.get();
    if (!o || o->isDestroying()) return true;
    if (current_ >= steps_.size()) {
      finished_ = true;
      if (complete_) complete_();
      return true;
    }
    Step& s = steps_[current_];
    Transform& t = o->transform();
    if (!begun_) {
      begun_ = true;
      elapsed_ = 0;
      // Captured when the step begins, not when it is queued, so it starts from wherever earlier
      // steps left the object.
      from_ = s.kind == Step::Kind::Scale ? t.localScale() : t.position();
    }
    if (s.kind == Step::Kind::Call) {
      if (s.call) s.call();
      ++current_;
      begun_ = false;
      continue;
    }
    // Time left over flows into the next step: with dt 0.1 and 0.06 remaining, 0.04 carries on.
    float take = std::min(dt, s.seconds - elapsed_);
    elapsed_ += take;
    dt -= take;
    // Frame times summed in floats fall a hair short of the step's length; that counts as done.
    if (elapsed_ + 1e-5f >= s.seconds) elapsed_ = s.seconds;
    // A step of zero length jumps straight to its target, which also avoids dividing by zero.
    float k = s.seconds > 0 ? applyEase(s.ease, elapsed_ / s.seconds) : 1.0f;
    if (s.kind == Step::Kind::Move)
      t.setPosition(glm::vec2(from_ + (glm::vec3(glm::vec2(s.target), from_.z) - from_) * k));
    if (s.kind == Step::Kind::Scale) t.setLocalScale(from_ + (s.target - from_) * k);
    if (elapsed_ < s.seconds) return false;  // this step goes on next frame
    ++current_;
    begun_ = false;
  }
  return true;
}

TweenSequence& Tweens::sequence(Transform& target) {
  auto s = std::make_unique<TweenSequence>();
  s->object_ = &target.object();
  sequences_.push_back(std::move(s));
  return *sequences_.back();
}

void Tweens::killAll(const SceneObject& object) {
  // Only marks the sequences; they leave the list, and the running() count, at the next update.
  for (auto& s : sequences_)
    if (s->object_.get() == &object) s->killed_ = true;
}

void Tweens::update() {
  float dt = engine_.time().deltaTime;
  // Callbacks may start new sequences; those begin next frame.
  std::size_t n = sequences_.size();
  std::vector<bool> ended(n);
  // Indexing survives a callback that grows the list, and nothing is erased until the loop is
  // over, so the flags still match their positions.
  for (std::size_t i = 0; i < n; ++i) ended[i] = sequences_[i]->advance(dt);
  std::size_t i = 0;
  std::erase_if(sequences_, [&](const std::unique_ptr<TweenSequence>&) {
    bool e = i < n && ended[i];
    ++i;
    return e;
  });
}

}  // namespace bb
