/*
 * Plays keyframed clips on an object and its descendants, and switches between them by parameters
 * and transitions. Each lateUpdate moves the clock on, takes the transitions whose conditions
 * hold, then writes the pose. Poses are relative to a rest state captured before an object is
 * first animated, and entering a clip puts back whatever that clip does not animate. The first use
 * starts the animator, whether that is onStart, an update, play() or setting a parameter.
 */
#include "engine/render/animator.h"

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/render/sprite_renderer.h"

#include <algorithm>
#include <cmath>

namespace bb {
namespace {

// Matches the JSON text against the names and leaves v untouched on failure. The names are joined
// only for the error, so a property "spin" reports: unknown animated property "spin" (expected
// position, rotation, scale, sprite).
template <class E>
void loadByName(E& v, const json& j, std::initializer_list<std::pair<const char*, E>> names, const char* what) {
  std::string list;
  if (j.is_string())
    for (auto& [n, e] : names)
      if (j.get<std::string>() == n) {
        v = e;
        return;
      }
  for (auto& [n, e] : names) list += (list.empty() ? "" : ", ") + std::string(n);
  if (!j.is_string()) throwFieldType(what, j);
  throw FieldError("unknown " + std::string(what) + " \"" + j.get<std::string>() + "\" (expected " + list + ")");
}

// print() indexes this table by the enum's integer value, so the rows must stay in the enum's
// order.
constexpr std::pair<const char*, AnimProperty> kProperties[] = {{"position", AnimProperty::Position},
                                                                {"rotation", AnimProperty::Rotation},
                                                                {"scale", AnimProperty::Scale},
                                                                {"sprite", AnimProperty::Sprite}};

// The keys around time t: index of the last key at or before t (or 0) and the blend to the next.
void locate(const std::vector<AnimKey>& keys, float t, std::size_t& i, float& f) {
  // Keys must be in ascending time. With keys at 0, 0.5 and 1, t = 0.75 gives i = 1 and f = 0.5.
  // Of two keys at the same time the later one wins, which makes a sudden jump possible.
  i = 0;
  f = 0;
  while (i + 1 < keys.size() && keys[i + 1].time <= t) ++i;
  // Before the first key and after the last one f stays 0, so the nearest key is held.
  if (i + 1 < keys.size() && t > keys[i].time) {
    const float span = keys[i + 1].time - keys[i].time;
    f = span > 0 ? clamp01((t - keys[i].time) / span) : 1;
  }
}

}  // namespace

void FieldTraits<AnimProperty>::load(AnimProperty& v, const json& j, LoadContext&) {
  loadByName(v, j,
             {{"position", AnimProperty::Position},
              {"rotation", AnimProperty::Rotation},
              {"scale", AnimProperty::Scale},
              {"sprite", AnimProperty::Sprite}},
             "animated property");
}
json FieldTraits<AnimProperty>::print(const AnimProperty& v, const PrintContext&) {
  return kProperties[static_cast<int>(v)].first;
}
void FieldTraits<AnimParameterType>::load(AnimParameterType& v, const json& j, LoadContext&) {
  loadByName(v, j, {{"bool", AnimParameterType::Bool}, {"trigger", AnimParameterType::Trigger}}, "parameter type");
}
json FieldTraits<AnimParameterType>::print(const AnimParameterType& v, const PrintContext&) {
  return v == AnimParameterType::Bool ? "bool" : "trigger";
}

float AnimClip::duration() const {
  if (length > 0) return length;
  float d = 0;
  for (const AnimTrack& t : tracks)
    for (const AnimKey& k : t.keys) d = std::max(d, k.time);
  return d;
}

void Animator::declare(Fields& f) {
  f.field("parameters", &Animator::parameters)
      .field("clips", &Animator::clips)
      .field("transitions", &Animator::transitions)
      .field("defaultState", &Animator::defaultState)
      .field("speed", &Animator::speed);
}

// Remembers the whole message for each animator, because the callers in advance() and applyPose()
// would otherwise log the same problem every frame.
void Animator::warnOnce(const std::string& what) {
  if (std::find(warned_.begin(), warned_.end(), what) != warned_.end()) return;
  warned_.push_back(what);
  log::warn("Animator on '{}': {}", object().name(), what);
}

// ---------------------------------------------------------------- parameters

bool Animator::hasParameter(const std::string& name) const {
  return std::any_of(parameters.begin(), parameters.end(), [&](const AnimParameter& p) { return p.name == name; });
}

// Also serves triggers, which are stored as bools. The new value moves nothing by itself;
// transitions look at it in the next advance().
void Animator::setBool(const std::string& name, bool value) {
  ensureStarted();
  if (!hasParameter(name)) return warnOnce("no parameter \"" + name + "\"");
  values_[name] = value;
}

// Being const, this cannot start the animator, so before the start it answers from the declared
// defaults. An unset trigger or an unknown name reads false.
bool Animator::getBool(const std::string& name) const {
  auto it = values_.find(name);
  if (it != values_.end()) return it->second;
  for (const AnimParameter& p : parameters)
    if (p.name == name) return p.type == AnimParameterType::Bool && p.value;
  return false;
}

// The trigger stays set across frames until a transition that names it is taken or it is reset.
// Setting it twice before that counts once.
void Animator::setTrigger(const std::string& name) { setBool(name, true); }

void Animator::resetTrigger(const std::string& name) { setBool(name, false); }

// ---------------------------------------------------------------- states

int Animator::findClip(const std::string& name) const {
  for (std::size_t i = 0; i < clips.size(); ++i)
    if (clips[i].name == name) return static_cast<int>(i);
  return -1;
}

void Animator::ensureStarted() {
  if (started_) return;
  started_ = true;
  // emplace keeps an existing entry, so with duplicate names the first declaration gives the
  // starting value. Triggers start unset whatever their declared value.
  for (const AnimParameter& p : parameters) values_.emplace(p.name, p.type == AnimParameterType::Bool && p.value);
  // An empty defaultState means the first clip, and an unknown one falls back to it after a
  // warning. With no clips current_ is left alone and the animator stays idle.
  int first = defaultState.empty() ? (clips.empty() ? -1 : 0) : findClip(defaultState);
  if (first < 0 && !defaultState.empty()) {
    warnOnce("no state \"" + defaultState + "\" to start in");
    first = clips.empty() ? -1 : 0;
  }
  if (first >= 0) enter(first);
}

void Animator::onStart() { ensureStarted(); }

const std::string& Animator::currentState() const {
  static const std::string none;
  return current_ >= 0 && current_ < static_cast<int>(clips.size()) ? clips[current_].name : none;
}

// The clock is not wrapped for looping clips: 5 s into a 2 s loop gives 2.5, the whole part being
// the finished rounds. A clip without duration counts as finished.
float Animator::normalizedTime() const {
  if (current_ < 0 || current_ >= static_cast<int>(clips.size())) return 0;
  const float d = clips[current_].duration();
  return d > 0 ? time_ / d : 1;
}

bool Animator::play(const std::string& state) {
  ensureStarted();
  const int i = findClip(state);
  if (i < 0) {
    warnOnce("no state \"" + state + "\"");
    return false;
  }
  // Restarts the clip even when it is already playing. The pose is applied at once instead of
  // waiting for the next update.
  enter(i);
  applyPose();
  return true;
}

// Must run before a track first writes to the object, or an animated pose would be taken for the
// rest pose.
Animator::Rest& Animator::restOf(SceneObject& o) {
  auto it = rests_.find(&o);
  // The map is keyed by address, which a new object may reuse after the old one is destroyed; the
  // stored reference tells them apart.
  if (it != rests_.end() && it->second.target.get() == &o) return it->second;
  Rest r;
  r.target = &o;
  r.position = o.transform().localPosition();
  r.rotation = o.transform().localRotation();
  r.scale = o.transform().localScale();
  if (auto* sr = o.getComponent<SpriteRenderer>()) {
    r.sprite = sr->sprite;
    r.hasSprite = true;
  }
  return rests_[&o] = std::move(r);
}

// Needs a valid clip index. It only resets the clock and restores leftovers, so the callers apply
// the new pose themselves.
void Animator::enter(int clip) {
  current_ = clip;
  time_ = 0;
  // What the new clip leaves alone goes back to rest.
  const AnimClip& c = clips[clip];
  // slots_ holds the object and property pairs that clips have written so far. If one clip moved
  // position and scale and the next has only a position track, scale returns to rest here.
  for (const Slot& s : slots_) {
    SceneObject* o = s.target.get();
    if (!o) continue;
    const bool animated = std::any_of(c.tracks.begin(), c.tracks.end(), [&](const AnimTrack& t) {
      return t.property == s.property && (t.path.empty() ? &object() : object().find(t.path)) == o;
    });
    if (animated) continue;
    Rest& r = restOf(*o);
    switch (s.property) {
      case AnimProperty::Position:
        o->transform().setLocalPosition(r.position);
        break;
      case AnimProperty::Rotation:
        o->transform().setLocalRotation(r.rotation);
        break;
      case AnimProperty::Scale:
        o->transform().setLocalScale(r.scale);
        break;
      case AnimProperty::Sprite:
        if (auto* sr = o->getComponent<SpriteRenderer>(); sr && r.hasSprite) sr->sprite = r.sprite;
        break;
    }
  }
}

// All conditions must hold, and a condition on an undeclared parameter blocks the transition. With
// no conditions and no atEnd it holds at once. For a trigger only being set matters, not the value
// in the condition.
bool Animator::conditionsHold(const AnimTransition& t) const {
  for (const AnimCondition& c : t.when) {
    const AnimParameter* p = nullptr;
    for (const AnimParameter& q : parameters)
      if (q.name == c.parameter) p = &q;
    if (!p) return false;
    auto it = values_.find(c.parameter);
    const bool v = it != values_.end() && it->second;
    if (p->type == AnimParameterType::Trigger ? !v : v != c.value) return false;
  }
  if (t.atEnd) {
    if (current_ < 0) return false;
    const float d = clips[current_].duration();
    // The margin absorbs rounding in the summed frame times, so 0.9999995 reaches the end of a 1 s
    // clip. As the clock never wraps, a looping clip counts as ended from its first full round on.
    if (time_ + 1e-6f < d) return false;
  }
  return true;
}

// Clears only the triggers this transition names; others stay pending for a later one.
void Animator::consumeTriggers(const AnimTransition& t) {
  for (const AnimCondition& c : t.when)
    for (const AnimParameter& p : parameters)
      if (p.name == c.parameter && p.type == AnimParameterType::Trigger) values_[p.name] = false;
}

void Animator::lateUpdate() { advance(engine().time().deltaTime); }

void Animator::advance(float dt) {
  ensureStarted();
  if (current_ < 0 || current_ >= static_cast<int>(clips.size())) return;
  // The animator's and the clip's speed multiply: a 0.1 s frame at 2 and 0.5 advances 0.1 s. A
  // negative dt counts as 0.
  time_ += std::max(0.0f, dt) * speed * clips[current_].speed;
  // A few switches a frame at most, so two transitions that keep answering each other cannot spin.
  for (int hops = 0; hops < 4; ++hops) {
    const AnimTransition* chosen = nullptr;
    int target = -1;
    // The first transition that holds wins, so their order in the list is their priority.
    for (const AnimTransition& t : transitions) {
      const bool any = t.from.empty() || t.from == "*";
      if (!any && t.from != clips[current_].name) continue;
      const int to = findClip(t.to);
      if (to < 0) {
        warnOnce("transition to unknown state \"" + t.to + "\"");
        continue;
      }
      // A transition from any state into the current one would restart the clip on every pass
      // while a bool holds. It is allowed only with a trigger, which taking the transition uses
      // up.
      if (any && to == current_) {
        const bool usesTrigger = std::any_of(t.when.begin(), t.when.end(), [&](const AnimCondition& c) {
          return std::any_of(parameters.begin(), parameters.end(), [&](const AnimParameter& p) {
            return p.name == c.parameter && p.type == AnimParameterType::Trigger;
          });
        });
        if (!usesTrigger) continue;
      }
      if (!conditionsHold(t)) continue;
      chosen = &t;
      target = to;
      break;
    }
    if (!chosen) break;
    consumeTriggers(*chosen);
    // Time past the end is dropped: leaving a 1 s clip at 1.05 starts the next at 0, not 0.05. The
    // next pass already tests the new state, so a clip of zero duration can be left by atEnd in
    // the same frame.
    enter(target);
  }
  applyPose();
}

void Animator::applyPose() {
  if (current_ < 0 || current_ >= static_cast<int>(clips.size())) return;
  const AnimClip& clip = clips[current_];
  const float d = clip.duration();
  // At 5 s, a 2 s clip is sampled at 1 s if it loops and held at 2 s if not.
  const float t = d <= 0 ? 0 : clip.loop ? std::fmod(time_, d) : std::min(time_, d);
  for (const AnimTrack& track : clip.tracks) {
    if (track.keys.empty()) continue;
    SceneObject* o = track.path.empty() ? &object() : object().find(track.path);
    if (!o) {
      warnOnce("clip \"" + clip.name + "\": no object at \"" + track.path + "\"");
      continue;
    }
    Rest& rest = restOf(*o);
    // Records each pair once, so that enter() can later put it back to rest.
    if (std::none_of(slots_.begin(), slots_.end(),
                     [&](const Slot& s) { return s.target.get() == o && s.property == track.property; }))
      slots_.push_back({Ref<SceneObject>(o), track.property});
    std::size_t i;
    float f;
    locate(track.keys, t, i, f);
    const AnimKey& a = track.keys[i];
    // On the last key b is the same key as a, which keeps the index in range.
    const AnimKey& b = track.keys[std::min(i + 1, track.keys.size() - 1)];
    switch (track.property) {
      case AnimProperty::Position: {
        const glm::vec2 v = a.offset + (b.offset - a.offset) * f;
        // Offsets add to the rest position, not the current one, so nothing drifts from frame to
        // frame. A position set by other code is overwritten while such a track plays.
        o->transform().setLocalPosition(rest.position + glm::vec3(v, 0));
        break;
      }
      case AnimProperty::Rotation:
        o->transform().setLocalRotation(rest.rotation + a.angle + (b.angle - a.angle) * f);
        break;
      case AnimProperty::Scale: {
        const glm::vec2 v = a.scale + (b.scale - a.scale) * f;
        // Scale multiplies instead: a rest scale of 2 with a key of 1.5 gives 3. Depth keeps its
        // rest value.
        o->transform().setLocalScale(rest.scale * glm::vec3(v, 1));
        break;
      }
      case AnimProperty::Sprite:
        if (auto* sr = o->getComponent<SpriteRenderer>()) {
          // Sprites do not blend; each key holds until the next, and a key without a sprite shows
          // the rest one.
          sr->sprite = a.sprite ? a.sprite : rest.sprite;
        } else {
          warnOnce("clip \"" + clip.name + "\": \"" + track.path + "\" has no SpriteRenderer");
        }
        break;
    }
  }
}

}  // namespace bb
