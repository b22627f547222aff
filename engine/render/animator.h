#pragma once
// A small animator: parameters (bools and triggers) choose between short clips that move,
// turn, scale or swap the sprites of the object and its children. Enough for a gun's recoil,
// a spinning barrel, a blinking light.
//
// Clips are states; the first clip is where the animator starts (or `defaultState`). Each frame
// (after every update, so parameters set this frame count), the first transition that applies
// switches state at once, restarting the new clip:
//   - `from` is a clip name, or "" / "*" for any state;
//   - every condition holds: a bool parameter equals `value`, a trigger is set;
//   - with atEnd, the current clip has played to its end (a looping one: one full cycle).
// A trigger stays set until a transition uses it (or resetTrigger). An any-state transition
// goes back into the state it is already in only when it uses a trigger, so "fire" restarts the
// recoil on every shot, while a bool holds its state without restarting it.
//
// Tracks animate one property of one object, named by its path below the animator's object
// ("" for the object itself). Keys are relative to the pose the object had when the animator
// first touched it (its rest pose): position keys are offsets, rotation keys degrees added,
// scale keys multipliers; sprite keys swap the SpriteRenderer's sprite. Values are linear
// between keys (sprites switch at their key). A property the current clip does not animate is
// put back at rest, so an empty "idle" clip is the rest pose.
#include "engine/core/component.h"
#include "engine/render/sprite.h"

#include <map>
#include <string>
#include <vector>

namespace bb {

enum class AnimProperty { Position = 0, Rotation = 1, Scale = 2, Sprite = 3 };
enum class AnimParameterType { Bool = 0, Trigger = 1 };

// "position", "rotation", "scale", "sprite"; "bool", "trigger".
template <>
struct FieldTraits<AnimProperty> {
  static void load(AnimProperty& v, const json& j, LoadContext& ctx);
  static json print(const AnimProperty& v, const PrintContext&);
  static void copy(AnimProperty& d, const AnimProperty& s, const CopyMap&) { d = s; }
};
template <>
struct FieldTraits<AnimParameterType> {
  static void load(AnimParameterType& v, const json& j, LoadContext& ctx);
  static json print(const AnimParameterType& v, const PrintContext&);
  static void copy(AnimParameterType& d, const AnimParameterType& s, const CopyMap&) { d = s; }
};

// One key; the field that matters is the track's property: offset (position), angle (rotation),
// scale or sprite. The others keep their neutral defaults, so a key states only what it changes.
struct AnimKey {
  float time = 0;
  glm::vec2 offset{0, 0};  // added to the rest position
  float angle = 0;         // degrees added to the rest rotation
  glm::vec2 scale{1, 1};   // multiplies the rest scale
  SpritePtr sprite;        // none: the rest sprite
  static void declare(FieldList<AnimKey>& f) {
    f.field("time", &AnimKey::time)
        .field("offset", &AnimKey::offset)
        .field("angle", &AnimKey::angle)
        .field("scale", &AnimKey::scale)
        .field("sprite", &AnimKey::sprite);
  }
};

struct AnimTrack {
  std::string path;  // below the animator's object; "" for the object itself
  AnimProperty property = AnimProperty::Position;
  std::vector<AnimKey> keys;  // in time order
  static void declare(FieldList<AnimTrack>& f) {
    f.field("path", &AnimTrack::path).field("property", &AnimTrack::property).field("keys", &AnimTrack::keys);
  }
};

struct AnimClip {
  std::string name;
  float length = 0;  // seconds; 0: the last key's time
  bool loop = false;
  float speed = 1;
  std::vector<AnimTrack> tracks;
  static void declare(FieldList<AnimClip>& f) {
    f.field("name", &AnimClip::name)
        .field("length", &AnimClip::length)
        .field("loop", &AnimClip::loop)
        .field("speed", &AnimClip::speed)
        .field("tracks", &AnimClip::tracks);
  }
  float duration() const;
};

struct AnimParameter {
  std::string name;
  AnimParameterType type = AnimParameterType::Bool;
  bool value = false;  // a bool's starting value
  static void declare(FieldList<AnimParameter>& f) {
    f.field("name", &AnimParameter::name).field("type", &AnimParameter::type).field("value", &AnimParameter::value);
  }
};

struct AnimCondition {
  std::string parameter;
  bool value = true;  // for bools; a trigger condition holds when the trigger is set
  static void declare(FieldList<AnimCondition>& f) {
    f.field("parameter", &AnimCondition::parameter).field("value", &AnimCondition::value);
  }
};

struct AnimTransition {
  std::string from;  // "" or "*": any state
  std::string to;
  std::vector<AnimCondition> when;
  bool atEnd = false;
  static void declare(FieldList<AnimTransition>& f) {
    f.field("from", &AnimTransition::from)
        .field("to", &AnimTransition::to)
        .field("when", &AnimTransition::when)
        .field("atEnd", &AnimTransition::atEnd);
  }
};

class Animator : public Component {
  BB_COMPONENT(Animator)

 public:
  std::vector<AnimParameter> parameters;
  std::vector<AnimClip> clips;
  std::vector<AnimTransition> transitions;
  std::string defaultState;  // empty: the first clip
  float speed = 1;

  static void declare(Fields& f);

  // Unknown names are logged once and ignored (a typo must not crash a gun).
  void setBool(const std::string& name, bool value);
  bool getBool(const std::string& name) const;
  void setTrigger(const std::string& name);
  void resetTrigger(const std::string& name);
  bool hasParameter(const std::string& name) const;

  // Switches to a state at once and restarts it; false for an unknown name.
  bool play(const std::string& state);
  const std::string& currentState() const;
  float stateTime() const { return time_; }
  // Time in the state over the clip's duration (beyond 1 when a loop has cycled).
  float normalizedTime() const;

  // Advances by dt seconds: transitions, then the clip's pose (lateUpdate does this each frame).
  void advance(float dt);

  void onStart() override;
  void lateUpdate() override;

 private:
  struct Rest {
    Ref<SceneObject> target;
    glm::vec3 position{0};
    float rotation = 0;
    glm::vec3 scale{1};
    SpritePtr sprite;
    bool hasSprite = false;
  };
  struct Slot {  // one (object, property) ever animated
    Ref<SceneObject> target;
    AnimProperty property;
  };

  void ensureStarted();
  int findClip(const std::string& name) const;
  void enter(int clip);
  bool conditionsHold(const AnimTransition& t) const;
  void consumeTriggers(const AnimTransition& t);
  void applyPose();
  Rest& restOf(SceneObject& o);
  void warnOnce(const std::string& what);

  int current_ = -1;
  float time_ = 0;
  bool started_ = false;
  std::map<std::string, bool> values_;  // bools and triggers by name
  std::map<const SceneObject*, Rest> rests_;
  std::vector<Slot> slots_;
  std::vector<std::string> warned_;
};

}  // namespace bb
