/*
 * Forwards a component's enabling and routine calls to its object's engine, which decides what
 * runs and when. Also keeps the registry of classes by name, and prints an object tree as JSON,
 * depth first, through the fields each class declares.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"

#include <algorithm>

namespace bb {

void Component::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  // Before the object is born, or on a prototype, only the flag changes; Engine::bringToLife acts
  // on it later for copies.
  if (object_ && object_->born_ && !object_->isPrototype()) engine().componentActivityChanged(*this);
}

RoutineHandle Component::startRoutine(Routine r) { return engine().startRoutine(*this, std::move(r)); }
void Component::stopRoutine(RoutineHandle h) { engine().stopRoutine(h); }
void Component::stopAllRoutines() { engine().stopRoutines(*this); }

namespace {
// Both parameters are taken by value, so the coroutine frame holds f until the wait ends.
Routine delayedCall(float seconds, std::function<void()> f) {
  co_await WaitSeconds{seconds};
  f();
}
}  // namespace

RoutineHandle Component::invoke(float seconds, std::function<void()> f) {
  return startRoutine(delayedCall(seconds, std::move(f)));
}

ClassRegistry& ClassRegistry::global() {
  static ClassRegistry r;
  return r;
}

// Stores the address, so info must outlive the registry; a repeated name replaces the earlier
// entry.
void ClassRegistry::addInfo(const ClassInfo& info) { byName_[info.name] = &info; }

const ClassInfo* ClassRegistry::find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

std::vector<std::string> ClassRegistry::names() const {
  std::vector<std::string> out;
  for (auto& [n, i] : byName_) out.push_back(n);
  // Hash map order is unspecified; sorting makes the list repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

const SceneObject* objectOf(const Component& c) { return &c.object(); }

namespace {
json inspectTree(const SceneObject& o, const PrintContext& ctx) {
  json j;
  j["name"] = o.name();
  j["layer"] = o.layer();
  j["active"] = o.activeSelf();
  auto& t = o.transform();
  j["position"] = json::array({t.localPosition().x, t.localPosition().y, t.localPosition().z});
  j["rotation"] = t.localRotation();
  j["scale"] = json::array({t.localScale().x, t.localScale().y, t.localScale().z});
  json comps = json::array();
  for (auto& c : o.components()) {
    json cj;
    cj["type"] = c->classInfo().name;
    // Written only when false, so a missing key means enabled.
    if (!c->enabled()) cj["enabled"] = false;
    for (auto& f : c->classInfo().fields.all()) cj[f.name] = f.print(*c, ctx);
    comps.push_back(cj);
  }
  j["components"] = comps;
  if (o.transform().childCount()) {
    json kids = json::array();
    for (Transform* c : o.transform().children()) kids.push_back(inspectTree(c->object(), ctx));
    j["children"] = kids;
  }
  return j;
}
}  // namespace

json inspect(const SceneObject& object) {
  PrintContext ctx{&object};
  return inspectTree(object, ctx);
}

}  // namespace bb
