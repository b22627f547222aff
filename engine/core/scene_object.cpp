/*
 * Implements the scene tree's node, which owns its components and keeps two derived values
 * current: whether it is active together with its ancestors, and the union of its components'
 * contact moments. Changes to either are passed to the engine, except on prototypes. Events come
 * in through the send methods, which all run through forEachLive, where a std::exception from one
 * handler is logged and the remaining components still get the event.
 */
#include "engine/core/scene_object.h"

#include "engine/core/watched.h"

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace bb {

SceneObject::SceneObject(Engine& engine, std::string name, bool prototype)
    : engine_(engine), name_(std::move(name)), prototype_(prototype), transform_(*this) {}

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::parent() const { return transform_.parent() ? &transform_.parent()->object() : nullptr; }

// Values outside 0 to 31 go to the nearest end, so 40 becomes 31 and -3 becomes 0. The comparison
// uses the clamped value, so 40 on layer 31 counts as no change.
void SceneObject::setLayer(int layer) {
  const int clamped = layer < 0 ? 0 : (layer > 31 ? 31 : layer);
  if (clamped == layer_) return;
  layer_ = clamped;
  noteWatchedWrite();  // physics filters by layer and looks for new ones only after a write
}

void SceneObject::setLayerRecursively(int layer) {
  setLayer(layer);
  for (Transform* c : transform_.children()) c->object().setLayerRecursively(layer);
}

// Under an inactive parent only the object's own flag changes; the effective state stays false and
// no component is told until the parent becomes active.
void SceneObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  SceneObject* p = parent();
  updateActiveInHierarchy(p ? p->activeInHierarchy() : true);
}

void SceneObject::updateActiveInHierarchy(bool parentActive) {
  // The whole subtree takes its new state first, then the components hear of it in tree order,
  // so a component woken early already finds its siblings further down the tree active.
  std::vector<SceneObject*> changed;
  collectActivityChange(parentActive, changed);
  for (SceneObject* o : changed)
    if (o->born_ && !o->prototype_) engine_.objectActivityChanged(*o);
}

// Stops where the effective state stays the same, because nothing below can change either: a child
// switched off by its own flag keeps its whole subtree out of the list when the parent toggles.
void SceneObject::collectActivityChange(bool parentActive, std::vector<SceneObject*>& changed) {
  bool now = parentActive && activeSelf_;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  changed.push_back(this);
  for (Transform* c : transform_.children()) c->object().collectActivityChange(now, changed);
}

void SceneObject::attach(std::unique_ptr<Component> c) {
  Component& ref = *c;
  ref.object_ = this;
  components_.push_back(std::move(c));
  const uint8_t before = contactMoments_;
  contactMoments_ |= ref.classInfo().contactMoments;
  if (prototype_) return;
  if (contactMoments_ != before) engine_.contactMomentsChanged(*this);
  engine_.registerComponent(ref);
  // Before birth the component is only registered; its activity is reported here only once the
  // object is born.
  if (born_) engine_.componentActivityChanged(ref);
}

// Recomputed from zero because components can share a bit: when one of two holders goes, the bit
// must stay.
void SceneObject::recountContactMoments() {
  uint8_t m = 0;
  for (auto& c : components_) m |= c->classInfo().contactMoments;
  if (m == contactMoments_) return;
  contactMoments_ = m;
  if (!prototype_ && !destroying_) engine_.contactMomentsChanged(*this);
}

Component& SceneObject::addComponent(const ClassInfo& cls) {
  auto c = cls.create();
  Component& ref = *c;
  attach(std::move(c));
  return ref;
}

bool SceneObject::isGone(const Component& c) { return c.destroyed_; }

SceneObject* SceneObject::find(std::string_view path) const {
  Transform* t = transform_.find(path);
  return t ? &t->object() : nullptr;
}

// For Arm under Body under Root, asked from Root, the path grows from "Arm" to "Body/Arm"; the
// ancestor's own name is left out.
std::string SceneObject::pathFrom(const SceneObject& ancestor) const {
  std::string path;
  for (const SceneObject* o = this; o; o = o->parent()) {
    if (o == &ancestor) return path;
    path = path.empty() ? o->name() : o->name() + "/" + path;
  }
  return {};
}

template <class F>
void SceneObject::forEachLive(F&& f) {
  // Handlers may add components; iterate by index over the ones present now.
  std::size_t n = components_.size();
  // An added component may reallocate the list, which an index survives; the second bound covers a
  // list that shrank meanwhile.
  for (std::size_t i = 0; i < n && i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (!c->live_) continue;
    try {
      f(*c);
    } catch (const std::exception& e) {
      log::error("{} on '{}': {}", c->classInfo().name, name_, e.what());
    }
  }
}

void SceneObject::sendCollisionEnter(const Collision& col) {
  forEachLive([&](Component& c) { c.onCollisionEnter(col); });
}
void SceneObject::sendCollisionStay(const Collision& col) {
  forEachLive([&](Component& c) { c.onCollisionStay(col); });
}
void SceneObject::sendCollisionExit(const Collision& col) {
  forEachLive([&](Component& c) { c.onCollisionExit(col); });
}
void SceneObject::sendTriggerEnter(Collider& o) {
  forEachLive([&](Component& c) { c.onTriggerEnter(o); });
}
void SceneObject::sendTriggerStay(Collider& o) {
  forEachLive([&](Component& c) { c.onTriggerStay(o); });
}
void SceneObject::sendTriggerExit(Collider& o) {
  forEachLive([&](Component& c) { c.onTriggerExit(o); });
}
void SceneObject::sendParticleCollision(const ParticleHit& h) {
  forEachLive([&](Component& c) { c.onParticleCollision(h); });
}
void SceneObject::sendJointBreak(Joint& j) {
  forEachLive([&](Component& c) { c.onJointBreak(j); });
}

}  // namespace bb
