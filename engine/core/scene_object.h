#pragma once
// A scene object: name, layer, active flag, transform and components. Objects are created and
// owned by the Engine; code holds them by reference within a call and by Ref<SceneObject> beyond.
#include "engine/core/ref.h"
#include "engine/core/transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bb {

class Component;
class Engine;
struct ClassInfo;
struct Collision;
class Collider;
struct ParticleHit;
class Joint;

class SceneObject : public Tracked {
 public:
  SceneObject(Engine& engine, std::string name, bool prototype);
  ~SceneObject() override;

  Engine& engine() const { return engine_; }
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  int layer() const { return layer_; }
  void setLayer(int layer);
  // Sets the layer of this object and every descendant.
  void setLayerRecursively(int layer);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  SceneObject* parent() const;

  // activeSelf is this object's own flag; activeInHierarchy also needs every ancestor active.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);

  // A prototype is a template's object tree: it is never updated, only copied.
  bool isPrototype() const { return prototype_; }
  // Set by Engine::destroy; the object is removed at the next safe point.
  bool isDestroying() const { return destroying_; }

  // Components. The returned reference is valid until the component is destroyed.
  template <class T, class... A>
  T& addComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  Component& addComponent(const ClassInfo& cls);

  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !isGone(*c)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    appendComponents(out);
    return out;
  }
  // This object, then its ancestors, nearest first.
  template <class T>
  T* getComponentInParent(bool includeInactive = false) const {
    for (const SceneObject* o = this; o; o = o->parent())
      if (includeInactive || o->activeInHierarchy())
        if (T* t = o->getComponent<T>()) return t;
    return nullptr;
  }
  // This object, then its descendants depth first.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (Transform* c : transform_.children())
      if (T* t = c->object().getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collectInChildren(out, includeInactive);
    return out;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // The contact moments (ContactMoments bits) any of the components override; kept up to date as
  // components come and go, and told to the engine's systems when it changes.
  uint8_t contactMoments() const { return contactMoments_; }

  // Child by path "a/b" (nullptr when absent).
  SceneObject* find(std::string_view path) const;
  // Path from the given ancestor ("" for the ancestor itself); empty when not below it.
  std::string pathFrom(const SceneObject& ancestor) const;

  // Raise a moment on every active, enabled component of this object.
  void sendCollisionEnter(const Collision& c);
  void sendCollisionStay(const Collision& c);
  void sendCollisionExit(const Collision& c);
  void sendTriggerEnter(Collider& other);
  void sendTriggerStay(Collider& other);
  void sendTriggerExit(Collider& other);
  void sendParticleCollision(const ParticleHit& hit);
  void sendJointBreak(Joint& joint);

 private:
  friend class Engine;
  friend class Transform;
  friend class Component;
  void attach(std::unique_ptr<Component> c);
  static bool isGone(const Component& c);
  void updateActiveInHierarchy(bool parentActive);
  void collectActivityChange(bool parentActive, std::vector<SceneObject*>& changed);
  template <class T>
  void appendComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !isGone(*c)) out.push_back(t);
  }
  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    appendComponents(out);
    for (Transform* c : transform_.children()) c->object().collectInChildren(out, includeInactive);
  }
  template <class F>
  void forEachLive(F&& f);
  // After a component went: the moments of those left.
  void recountContactMoments();

  Engine& engine_;
  std::string name_;
  std::string tag_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool prototype_ = false;
  bool destroying_ = false;
  bool persistent_ = false;  // survives scene changes (roots only)
  bool born_ = false;        // in the scene with its lifecycle running (copies are born once complete)
  uint8_t contactMoments_ = 0;
  std::size_t slot_ = 0;  // index in the engine's object list
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace bb
