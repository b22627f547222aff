#pragma once
// Components: behaviour on a scene object. The engine calls the moments a class overrides; a
// class declares its fields once (see fields.h) and names itself with BB_COMPONENT.
#include "engine/core/fields.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

namespace bb {

class Engine;
struct ClassInfo;

class Component : public Tracked {
 public:
  Component() = default;
  ~Component() override = default;

  SceneObject& object() const { return *object_; }
  Transform& transform() const { return object_->transform(); }
  Engine& engine() const { return object_->engine(); }
  const std::string& name() const { return object_->name(); }

  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  bool isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy() && !destroyed_; }

  template <class T>
  T* getComponent() const {
    return object_->getComponent<T>();
  }
  template <class T>
  T* getComponentInParent(bool includeInactive = false) const {
    return object_->getComponentInParent<T>(includeInactive);
  }
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    return object_->getComponentInChildren<T>(includeInactive);
  }

  // Routines owned by this component; they stop when it is disabled or destroyed.
  RoutineHandle startRoutine(Routine r);
  void stopRoutine(RoutineHandle h);
  void stopAllRoutines();
  // Calls f after the given seconds of scaled time (a routine).
  RoutineHandle invoke(float seconds, std::function<void()> f);

  virtual const ClassInfo& classInfo() const = 0;

  // ---- the moments ----
  virtual void onCreate() {}     // once, as soon as the object is in the scene
  virtual void onEnable() {}     // each time it becomes active and enabled
  virtual void onStart() {}      // once, before its first frame
  virtual void update() {}       // each frame
  virtual void lateUpdate() {}   // each frame, after every update
  virtual void fixedUpdate() {}  // each physics step, before the world steps
  virtual void onCollisionEnter(const Collision&) {}
  virtual void onCollisionStay(const Collision&) {}
  virtual void onCollisionExit(const Collision&) {}
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerStay(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  virtual void onParticleCollision(const ParticleHit&) {}
  virtual void onJointBreak(Joint&) {}
  virtual void onDisable() {}  // each time it stops being active and enabled
  virtual void onDestroy() {}  // once, before removal

 private:
  friend class Engine;
  friend class SceneObject;
  SceneObject* object_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;  // onCreate has run
  bool live_ = false;     // onEnable ran without a matching onDisable
  bool started_ = false;
  bool destroyed_ = false;  // removal requested
  uint64_t seq_ = 0;        // creation order
};

// The contact moments as bits: which ones a class overrides (ClassInfo::contactMoments), and so
// which of its objects' contacts anyone could hear. The physics world copies out and delivers
// only those.
struct ContactMoments {
  static constexpr uint8_t kCollisionEnter = 1 << 0, kCollisionStay = 1 << 1, kCollisionExit = 1 << 2,
                           kTriggerEnter = 1 << 3, kTriggerStay = 1 << 4, kTriggerExit = 1 << 5;
};

// Class description: name, run priority (lower runs first), factory, fields, and the contact
// moments it overrides.
struct ClassInfo {
  std::string name;
  int priority = 0;
  bool service = false;  // derives from Service: the engine files it in its registry
  std::function<std::unique_ptr<Component>()> create;
  Fields fields;
  uint8_t contactMoments = 0;
};

namespace detail {
// Read from the member's type: &T::onCollisionEnter names the class that last declared it, which
// is Component itself unless T or one of its bases overrides it. An override the engine cannot
// see (not public) counts as one.
#define BB_CONTACT_MOMENT(moment, bit)                                                           \
  if constexpr (requires { &T::moment; }) {                                                      \
    if constexpr (!std::is_same_v<decltype(&T::moment), decltype(&Component::moment)>) m |= bit; \
  } else {                                                                                       \
    m |= bit;                                                                                    \
  }
template <class T>
constexpr uint8_t contactMomentsOf() {
  uint8_t m = 0;
  BB_CONTACT_MOMENT(onCollisionEnter, ContactMoments::kCollisionEnter)
  BB_CONTACT_MOMENT(onCollisionStay, ContactMoments::kCollisionStay)
  BB_CONTACT_MOMENT(onCollisionExit, ContactMoments::kCollisionExit)
  BB_CONTACT_MOMENT(onTriggerEnter, ContactMoments::kTriggerEnter)
  BB_CONTACT_MOMENT(onTriggerStay, ContactMoments::kTriggerStay)
  BB_CONTACT_MOMENT(onTriggerExit, ContactMoments::kTriggerExit)
  return m;
}
#undef BB_CONTACT_MOMENT
}  // namespace detail

template <class T>
const ClassInfo& classInfoOf() {
  static const ClassInfo* info = [] {
    auto* i = new ClassInfo;  // lives for the program, like the class itself
    i->name = std::string(T::kClassName);
    if constexpr (requires { T::kPriority; }) i->priority = T::kPriority;
    if constexpr (requires { T::kIsService; }) i->service = T::kIsService;
    if constexpr (std::is_default_constructible_v<T>) i->create = [] { return std::make_unique<T>(); };
    if constexpr (requires(Fields & f) { T::declare(f); }) T::declare(i->fields);
    i->contactMoments = detail::contactMomentsOf<T>();
    return i;
  }();
  return *info;
}

template <class T>
T* findComponentOn(SceneObject& o) {
  return o.getComponent<T>();
}

// Classes by name, for templates. Each module registers its classes explicitly at start-up.
class ClassRegistry {
 public:
  static ClassRegistry& global();
  template <class T>
  ClassRegistry& add() {
    addInfo(classInfoOf<T>());
    return *this;
  }
  void addInfo(const ClassInfo& info);
  const ClassInfo* find(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  std::unordered_map<std::string, const ClassInfo*> byName_;
};

// Prints an object tree with every component's declared fields, for inspection.
json inspect(const SceneObject& object);

}  // namespace bb

// Names a component class and ties it to its class description.
#define BB_COMPONENT(T)                                                                \
 public:                                                                               \
  static constexpr std::string_view kClassName = #T;                                   \
  const ::bb::ClassInfo& classInfo() const override { return ::bb::classInfoOf<T>(); } \
                                                                                       \
 private:
