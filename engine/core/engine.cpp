/*
 * Owns the scene objects and drives them through their lives: creation or copying, activation, the
 * frame loop, routines, destruction and scene changes. New components wait in added_ and toStart_
 * until a dispatch or runStarts takes them, and destroyed ones wait in queues until safePoint, so
 * the lists being walked and the objects whose code is running are not changed underneath.
 * runFrame fixes the order: starts, fixed steps, update, routines, lateUpdate, drawing, removal,
 * then any scene load. The flags created_, live_, started_ and destroyed_ on a component decide
 * which moments it may still receive.
 */
#include "engine/core/engine.h"

#include "engine/core/log.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace bb {
namespace {
Engine* gCurrent = nullptr;

bool runsBefore(const Component* a, const Component* b) {
  int pa = a->classInfo().priority, pb = b->classInfo().priority;
  if (pa != pb) return pa < pb;
  return false;  // stable sorts keep creation order within a priority
}

template <class F>
void guarded(Component& c, const char* moment, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    // One faulty component must not take the game down; say where it failed and go on.
    log::error("{}.{} on '{}' failed: {}", c.classInfo().name, moment, c.object().name(), e.what());
  }
}
}  // namespace

struct Engine::RoutineState {
  uint64_t id = 0;
  Routine::Handle handle;
  // Compared by address and read only while ownerRef still holds, because the component may be
  // freed before this state is.
  Component* owner = nullptr;
  Ref<Component> ownerRef;
  RoutineWait wait;
  // Measured on time_.time for a Seconds wait and on time_.unscaledTime for a RealSeconds wait.
  double wakeTime = 0;
  // The frame in which the routine last suspended; most waits need a later one before they resume.
  uint64_t frame = 0;
  bool running = false;
  bool done = false;
};

// Progress of one loadSceneAsync call. The operation is shared with the caller, roots point into
// the scene's prototype, and next counts the roots already instantiated.
struct Engine::AsyncLoad {
  std::shared_ptr<SceneLoadOperation> op;
  std::vector<const SceneObject*> roots;
  std::size_t next = 0;
  bool started = false;
};

Engine::Engine(uint64_t seed) : random_(seed) { gCurrent = this; }

Engine::~Engine() {
  // Objects go first, with their onDisable/onDestroy, while the systems they talk to still exist.
  for (auto& o : objects_)
    if (!o->parent()) markDestroy(*o);
  // Runs the last onDisable and onDestroy handlers and frees what was marked; the clear below then
  // drops anything left.
  safePoint();
  objects_.clear();
  // A coroutine handle does not free its frame by itself, so frames still suspended are destroyed
  // by hand.
  for (auto& r : routines_)
    if (r->handle) r->handle.destroy();
  routines_.clear();
  services_.clear();
  systemOrder_.clear();
  systems_.clear();
  // An engine constructed later may have taken over as current, and must stay so.
  if (gCurrent == this) gCurrent = nullptr;
}

Engine* Engine::current() { return gCurrent; }

void Engine::contactMomentsChanged(SceneObject& o) {
  // By index: a system may come to life while told (it then sees the object as it is).
  for (std::size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->contactMomentsChanged(o);
}

void Engine::addSystem(std::type_index type, std::unique_ptr<EngineSystem> s) {
  EngineSystem* raw = s.get();
  systems_.emplace(type, std::move(s));
  systemOrder_.push_back(raw);
  // Systems with equal order() keep the order in which they were added.
  std::stable_sort(systemOrder_.begin(), systemOrder_.end(),
                   [](EngineSystem* a, EngineSystem* b) { return a->order() < b->order(); });
}

// ---------------------------------------------------------------- objects

SceneObject& Engine::newObject(std::string name, SceneObject* parent, bool prototype) {
  auto o = std::make_unique<SceneObject>(*this, std::move(name), prototype);
  SceneObject& ref = *o;
  // Remembers the index in objects_, so removeObject can find the object without a search.
  ref.slot_ = objects_.size();
  objects_.push_back(std::move(o));
  if (parent) {
    ref.transform_.parent_ = &parent->transform_;
    parent->transform_.children_.push_back(&ref.transform_);
    ref.activeInHierarchy_ = parent->activeInHierarchy();
  }
  return ref;
}

SceneObject& Engine::createObject(std::string name, SceneObject* parent) {
  SceneObject& o = newObject(std::move(name), parent, parent && parent->isPrototype());
  // An object made here is born at once, while a copied one stays unborn until bringToLife, after
  // its fields are filled in.
  o.born_ = !o.prototype_;
  return o;
}

// Fields are copied once every copy of the tree exists, so references inside it can be remapped.
static void copyFields(const CopyMap& map) {
  for (auto& [from, to] : map.map) {
    // The map holds objects as well as components; the cast gives null for objects, whose own
    // state copyTree has already copied.
    auto* src = dynamic_cast<const Component*>(from);
    if (!src) continue;
    auto* dst = static_cast<Component*>(to);
    for (auto& f : src->classInfo().fields.all()) f.copy(*dst, *src, map);
  }
}

SceneObject& Engine::createPrototype(std::string name, SceneObject* parent) {
  return newObject(std::move(name), parent, true);
}

SceneObject& Engine::copyAsPrototype(const SceneObject& source) {
  CopyMap map;
  // No bringToLife follows, so the copy's components stay dormant and serve only as a source for
  // further copies.
  SceneObject& root = copyTree(source, nullptr, map, true);
  copyFields(map);
  return root;
}

void Engine::discardPrototype(SceneObject& root) {
  if (!root.isPrototype()) return;
  std::vector<SceneObject*> tree{&root};
  for (std::size_t i = 0; i < tree.size(); ++i)
    for (Transform* c : tree[i]->transform_.children_) tree.push_back(&c->owner_);
  if (Transform* p = root.transform_.parent_) std::erase(p->children_, &root.transform_);
  // References to the whole tree expire before anything is freed. Removal then runs backwards
  // through the list, so children go before their parents.
  for (SceneObject* o : tree) {
    for (auto& c : o->components_) c->expireRefs();
    o->expireRefs();
  }
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) removeObject(**it);
}

SceneObject& Engine::copyTree(const SceneObject& src, SceneObject* parent, CopyMap& map, bool prototype) {
  SceneObject& dst = newObject(src.name(), parent, prototype);
  map.map[&src] = &dst;
  dst.tag_ = src.tag_;
  dst.layer_ = src.layer_;
  dst.activeSelf_ = src.activeSelf_;
  // newObject took the parent's state alone; now the copied activeSelf_ counts too. An active
  // source copied under an inactive parent ends up inactive in the hierarchy.
  dst.activeInHierarchy_ = src.activeSelf_ && (!parent || parent->activeInHierarchy());
  dst.transform_.localPosition_ = src.transform_.localPosition_;
  dst.transform_.localRotation_ = src.transform_.localRotation_;
  dst.transform_.localScale_ = src.transform_.localScale_;
  for (auto& c : src.components_) {
    if (c->destroyed_) continue;
    const ClassInfo& cls = c->classInfo();
    if (!cls.create) {
      log::error("cannot copy component {} of '{}': it has no default constructor", cls.name, src.name());
      continue;
    }
    auto copy = cls.create();
    copy->enabled_ = c->enabled_;
    // Recorded even before fields are copied, so that copyFields can point references within the
    // source tree at their counterparts in the copy.
    map.map[c.get()] = copy.get();
    dst.attach(std::move(copy));
  }
  for (Transform* child : src.transform_.children_)
    if (!child->owner_.destroying_) copyTree(child->owner_, &dst, map, prototype);
  return dst;
}

SceneObject& Engine::instantiate(const SceneObject& source, SceneObject* parent) {
  CopyMap map;
  bool prototype = parent && parent->isPrototype();
  SceneObject& root = copyTree(source, parent, map, prototype);
  copyFields(map);
  if (!prototype) bringToLife(root);
  return root;
}

SceneObject& Engine::instantiate(const SceneObject& source, glm::vec2 position, float rotation, SceneObject* parent) {
  // The pose is set before the copy comes to life, so its components start where it stands.
  CopyMap map;
  bool prototype = parent && parent->isPrototype();
  SceneObject& root = copyTree(source, parent, map, prototype);
  root.transform_.setPosition(position);
  root.transform_.setRotation(rotation);
  copyFields(map);
  if (!prototype) bringToLife(root);
  return root;
}

const SceneObject* Engine::prototype(const TemplateRef& ref) {
  // An empty reference is a quiet null, whereas a missing template source or a failed lookup is
  // logged.
  if (ref.empty()) return nullptr;
  if (!templates_) {
    log::error("{}: no template source is set up", ref.path);
    return nullptr;
  }
  std::string error;
  const SceneObject* proto = templates_->prototype(ref.path, error);
  if (!proto) log::error("{}", error);
  return proto;
}

SceneObject* Engine::instantiate(const TemplateRef& ref, glm::vec2 position, float rotation, SceneObject* parent) {
  const SceneObject* proto = prototype(ref);
  return proto ? &instantiate(*proto, position, rotation, parent) : nullptr;
}

SceneObject* Engine::instantiate(const TemplateRef& ref) {
  const SceneObject* proto = prototype(ref);
  return proto ? &instantiate(*proto) : nullptr;
}

void Engine::bringToLife(SceneObject& root) {
  std::vector<SceneObject*> tree;
  std::vector<SceneObject*> stack{&root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    tree.push_back(o);
    // Children are pushed in reverse so they pop in their own order, parents first: a root with
    // children A and B, where A has A1, gives root, A, A1, B.
    for (auto it = o->transform_.children_.rbegin(); it != o->transform_.children_.rend(); ++it)
      stack.push_back(&(*it)->owner_);
  }
  // The whole tree is born before the first handler runs, so a handler that enables or disables a
  // component elsewhere in the tree takes effect at once.
  for (SceneObject* o : tree) o->born_ = true;
  for (SceneObject* o : tree) {
    std::size_t n = o->components_.size();
    // The count is taken beforehand, so components added by a handler are not visited by this
    // loop; the second bound covers a list that shrank.
    for (std::size_t i = 0; i < n && i < o->components_.size(); ++i) componentActivityChanged(*o->components_[i]);
  }
}

void Engine::registerComponent(Component& c) {
  c.seq_ = nextSeq_++;
  // Parked here rather than put in components_, which a dispatch may be walking at this moment.
  added_.push_back(&c);
}

// Brings a component's moments in line with its current state, and may be called at any change of
// activity. onCreate waits until the object is first active in the hierarchy but ignores enabled_,
// so a disabled component on an active object is created without being enabled. A destroyed
// component passes the first check only while live, so that it can still be switched off.
void Engine::componentActivityChanged(Component& c) {
  if (c.destroyed_ && !c.live_) return;
  SceneObject& o = *c.object_;
  if (!c.created_) {
    if (!o.activeInHierarchy() || c.destroyed_) return;
    if (!admitService(c)) return;
    // Set before the call, so onCreate is not repeated if it throws or changes activity itself.
    c.created_ = true;
    guarded(c, "onCreate", [&] { c.onCreate(); });
  }
  // Worked out after onCreate, which may have disabled or destroyed the component.
  bool should = c.enabled_ && o.activeInHierarchy() && !c.destroyed_ && !o.destroying_;
  if (should && !c.live_) {
    c.live_ = true;
    if (!c.started_) toStart_.push_back(&c);
    guarded(c, "onEnable", [&] { c.onEnable(); });
  } else if (!should && c.live_) {
    // Cleared before onDisable runs, so startRoutine refuses a routine begun from that handler.
    c.live_ = false;
    stopRoutines(c);
    guarded(c, "onDisable", [&] { c.onDisable(); });
  }
}

// Tries to file a service and returns false only when the component must not be created. created_
// then stays false, so retire will not call onDestroy on it either. A service of Run lifetime also
// makes its root object persistent.
bool Engine::admitService(Component& c) {
  if (!c.classInfo().service) return true;
  auto& s = static_cast<Service&>(c);
  if (services_.add(s)) {
    if (s.lifetime() == ServiceLifetime::Run) dontDestroyOnLoad(s.object());
    return true;
  }
  if (s.lifetime() == ServiceLifetime::Scene) return true;  // refused, it lives on unfiled
  // The run already has this service: the copy leaves before any of its moments run.
  markDestroy(s.object());
  return false;
}

// onDestroy, then the component leaves the service registry if it was filed there.
void Engine::retire(Component& c) {
  // A component whose object was never active had no onCreate, and so gets no onDestroy.
  if (c.created_) guarded(c, "onDestroy", [&] { c.onDestroy(); });
  if (c.classInfo().service) services_.remove(static_cast<Service&>(c));
}

void Engine::objectActivityChanged(SceneObject& o) {
  std::size_t n = o.components_.size();
  for (std::size_t i = 0; i < n && i < o.components_.size(); ++i) componentActivityChanged(*o.components_[i]);
}

void Engine::destroy(SceneObject& object, float delaySeconds) {
  if (object.isPrototype()) return;
  if (delaySeconds > 0) {
    // The delay runs in scaled time: at time 10 a delay of 2.5 falls due at 12.5. Holding a Ref
    // lets the entry lapse if the object goes earlier by another route.
    delayedDestroy_.push_back({time_.time + delaySeconds, Ref<SceneObject>(&object)});
    return;
  }
  markDestroy(object);
}

// Only flags and queues the object, its components and its descendants; handlers and freeing wait
// for safePoint. The destroying_ check makes repeated calls harmless and queues each object once.
void Engine::markDestroy(SceneObject& o) {
  if (o.destroying_) return;
  o.destroying_ = true;
  for (auto& c : o.components_) c->destroyed_ = true;
  destroyQueue_.push_back(&o);
  for (Transform* child : o.transform_.children_) markDestroy(child->owner_);
}

void Engine::destroy(Component& c) {
  if (c.destroyed_ || !c.object_ || c.object_->isPrototype()) return;
  // live_ is left set, so the component can still receive update or lateUpdate until the next
  // safePoint.
  c.destroyed_ = true;
  componentDestroyQueue_.push_back(&c);
}

void Engine::dontDestroyOnLoad(SceneObject& root) {
  SceneObject* r = &root;
  while (r->parent()) r = r->parent();
  // Only the topmost object is flagged, because beginSceneChange looks at roots alone and marking
  // a root takes its whole tree.
  r->persistent_ = true;
}

SceneObject* Engine::find(std::string_view name) const {
  auto slash = name.find('/');
  // "Level/Door" looks for an object named Level at any depth, then for Door from there. If that
  // Level has no Door, the search moves on to the next Level. Inactive objects are found too.
  std::string_view first = name.substr(0, slash);
  for (auto& o : objects_) {
    if (o->prototype_ || o->destroying_ || o->name() != first) continue;
    if (slash == std::string_view::npos) return o.get();
    if (SceneObject* f = o->find(name.substr(slash + 1))) return f;
  }
  return nullptr;
}

std::vector<SceneObject*> Engine::roots() const {
  std::vector<SceneObject*> out;
  for (auto& o : objects_)
    if (!o->prototype_ && !o->parent() && !o->destroying_) out.push_back(o.get());
  return out;
}

void Engine::safePoint() {
  // Destruction may destroy more (onDestroy handlers); run until nothing is left to remove.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    // Taken into a local list because handlers below may queue further removals, which the outer
    // loop picks up on its next round.
    auto comps = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (Component* c : comps) {
      if (c->object_->destroying_) continue;  // goes with its object
      if (c->live_) {
        c->live_ = false;
        guarded(*c, "onDisable", [&] { c->onDisable(); });
      }
      stopRoutines(*c);
      retire(*c);
    }
    auto objs = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (SceneObject* o : objs) {
      // All components of an object are disabled before the first of them gets onDestroy.
      for (auto& c : o->components_) {
        if (c->live_) {
          c->live_ = false;
          guarded(*c, "onDisable", [&] { c->onDisable(); });
        }
        stopRoutines(*c);
      }
      for (auto& c : o->components_) retire(*c);
    }
    // Systems hear of the removal after the handlers have run but while the object still exists.
    // The order list is copied because a system may be added during the calls.
    for (SceneObject* o : objs)
      for (EngineSystem* s : std::vector<EngineSystem*>(systemOrder_)) s->objectRemoved(*o);

    // Drop the dispatch entries of everything going away, then free it.
    auto gone = [](Component* c) { return c->destroyed_; };
    std::erase_if(components_, gone);
    std::erase_if(added_, gone);
    std::erase_if(toStart_, gone);
    for (Component* c : comps) {
      if (c->object_->destroying_) continue;
      SceneObject& owner = *c->object_;
      // References must read as gone before the component is freed on the next line.
      c->expireRefs();
      std::erase_if(owner.components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
      owner.recountContactMoments();
    }
    for (SceneObject* o : objs) {
      for (auto& c : o->components_) c->expireRefs();
      o->expireRefs();
      // Only a surviving parent needs the child taken out of its list; a dying parent's list goes
      // with it.
      if (Transform* p = o->transform_.parent_; p && !p->owner_.destroying_) std::erase(p->children_, &o->transform_);
    }
    for (SceneObject* o : objs) removeObject(*o);
  }
}

void Engine::removeObject(SceneObject& o) {
  std::size_t slot = o.slot_;
  if (slot >= objects_.size() || objects_[slot].get() != &o) return;
  // Fills the gap with the last object instead of shifting the rest: removing slot 2 of 5 moves
  // slot 4 into 2 and updates its slot_. The order of objects_ is therefore not creation order.
  if (slot != objects_.size() - 1) {
    std::swap(objects_[slot], objects_.back());
    objects_[slot]->slot_ = slot;
  }
  objects_.pop_back();
}

// ---------------------------------------------------------------- routines

RoutineHandle Engine::startRoutine(Component& owner, Routine r) {
  // Takes ownership of the coroutine frame from the Routine; from here the engine must destroy it.
  Routine::Handle h = r.release();
  if (!h) return {};
  if (!owner.live_) {
    // An inactive or destroyed owner cannot run routines; the routine simply never starts.
    h.destroy();
    return {};
  }
  auto s = std::make_unique<RoutineState>();
  s->id = nextRoutineId_++;
  s->handle = h;
  s->owner = &owner;
  s->ownerRef = &owner;
  RoutineState& ref = *s;
  routines_.push_back(std::move(s));
  // The body runs up to its first wait before the caller gets the handle back.
  resume(ref);
  return {ref.id};
}

// Runs the routine to its next wait or its end. An exception that escaped the body is logged and
// the routine counts as finished; otherwise the new wait is taken from the promise and its wake
// time fixed. Waiting 0.5 seconds at time 3 gives a wakeTime of 3.5.
void Engine::resume(RoutineState& r) {
  r.running = true;
  r.handle.resume();
  r.running = false;
  if (r.handle.done()) {
    if (auto e = r.handle.promise().error) {
      try {
        std::rethrow_exception(e);
      } catch (const std::exception& ex) {
        log::error("a routine of {} failed: {}", r.ownerRef ? r.owner->classInfo().name : "a removed component",
                   ex.what());
      } catch (...) {
        log::error("a routine failed");
      }
    }
    r.done = true;
    return;
  }
  r.wait = std::move(r.handle.promise().wait);
  r.frame = time_.frameCount;
  if (r.wait.kind == RoutineWait::Kind::Seconds) r.wakeTime = time_.time + r.wait.seconds;
  if (r.wait.kind == RoutineWait::Kind::RealSeconds) r.wakeTime = time_.unscaledTime + r.wait.seconds;
}

void Engine::stopRoutine(RoutineHandle h) {
  // Only marked, since a routine may stop itself while its frame is executing; resumeRoutines
  // frees the frame later.
  for (auto& r : routines_)
    if (r->id == h.id) r->done = true;
}

void Engine::stopRoutines(const Component& owner) {
  for (auto& r : routines_)
    if (r->owner == &owner) r->done = true;
}

bool Engine::isRoutineRunning(RoutineHandle h) const {
  for (auto& r : routines_)
    if (r->id == h.id) return !r->done;
  return false;
}

std::size_t Engine::routineCount() const {
  return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(), [](auto& r) { return !r->done; }));
}

void Engine::resumeRoutines(bool endOfFrame) {
  using K = RoutineWait::Kind;
  // Routines started during this pass lie beyond n and are left for a later one.
  std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    // The state lives on the heap, so this reference holds even if routines_ grows while the
    // routine runs.
    RoutineState& r = *routines_[i];
    if (r.done) continue;
    if (!r.ownerRef || !r.owner->live_) {
      r.done = true;
      continue;
    }
    // Keeps a routine that suspended during this frame from going on again within it.
    bool later = r.frame < time_.frameCount;
    bool go = false;
    switch (r.wait.kind) {
      case K::EndOfFrame:
        // Needs no later frame: a routine that starts waiting during update resumes at the end of
        // that same frame.
        go = endOfFrame;
        break;
      case K::Seconds:
        // The small tolerance keeps rounding from putting off a wait by a whole frame when it ends
        // exactly now.
        go = !endOfFrame && later && time_.time >= r.wakeTime - 1e-9;
        break;
      case K::RealSeconds:
        go = !endOfFrame && later && time_.unscaledTime >= r.wakeTime - 1e-9;
        break;
      case K::NextFrame:
        go = !endOfFrame && later;
        break;
      case K::Until:
        go = !endOfFrame && later && (!r.wait.condition || r.wait.condition());
        break;
      case K::Routine:
        go = !endOfFrame && later && !isRoutineRunning(r.wait.other);
        // A routine that has finished and been freed is no longer found, which also counts as not
        // running, so the waiter goes on.
        break;
      case K::None:
        go = !endOfFrame && later;
        break;
    }
    if (go) resume(*routines_[i]);
  }
  // Finished frames are freed here, never while they run.
  std::erase_if(routines_, [](const std::unique_ptr<RoutineState>& r) {
    if (!r->done || r->running) return false;
    r->handle.destroy();
    return true;
  });
}

// ---------------------------------------------------------------- frame

void Engine::mergeAdded() {
  if (added_.empty()) return;
  auto batch = std::move(added_);
  added_.clear();
  std::stable_sort(batch.begin(), batch.end(), runsBefore);
  std::size_t mid = components_.size();
  components_.insert(components_.end(), batch.begin(), batch.end());
  // Both halves are sorted already, so a merge is enough. It is stable and puts older components
  // first among equal priorities.
  std::inplace_merge(components_.begin(), components_.begin() + static_cast<std::ptrdiff_t>(mid), components_.end(),
                     runsBefore);
}

void Engine::runStarts() {
  // Repeats because an onStart may create or enable components, which then start in the same call.
  while (!toStart_.empty()) {
    auto batch = std::move(toStart_);
    toStart_.clear();
    for (Component* c : batch) {
      // A component switched off and on again before its start is queued twice; started_ lets only
      // the first entry through.
      if (c->started_ || c->destroyed_) continue;
      if (!c->live_) continue;  // queued again when next enabled
      c->started_ = true;
      guarded(*c, "onStart", [&] { c->onStart(); });
    }
  }
}

// Calls f on each component that is enabled and has had onStart, in priority order. Components
// created by f go to added_, so components_ keeps its size during the walk and they join at the
// next dispatch.
template <class F>
void Engine::dispatch(F&& f) {
  mergeAdded();
  std::size_t n = components_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c->live_ && c->started_) f(*c);
  }
}

void Engine::runFrame(float realDelta) {
  using Clock = std::chrono::steady_clock;
  auto seconds = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); };
  const Clock::time_point frameStart = Clock::now();
  FrameTimings timings;
  inFrame_ = true;
  realDelta = std::max(0.0f, realDelta);
  time_.frameCount++;
  time_.unscaledDeltaTime = realDelta;
  time_.unscaledTime += realDelta;
  // The cap applies to scaled time only. With a real delta of 0.5, a maximum of 0.1 and a
  // timeScale of 0.5, the game advances 0.05 while unscaledTime advances 0.5.
  float scaled = std::min(realDelta, time_.maximumDeltaTime) * time_.timeScale;

  runStarts();

  // Physics at the fixed step, as often as the frame's time asks.
  const Clock::time_point physicsStart = Clock::now();
  accumulator_ += scaled;
  double frameStartTime = time_.time;
  // Time left over stays for the next frame: a step of 0.02 and 0.05 accumulated give two steps
  // and keep 0.01. A step of zero must not enter the loop, as it would never drain the
  // accumulator.
  while (accumulator_ + 1e-7 >= time_.fixedDeltaTime && time_.fixedDeltaTime > 0) {
    accumulator_ -= time_.fixedDeltaTime;
    time_.inFixedStep = true;
    time_.deltaTime = time_.fixedDeltaTime;
    time_.fixedTime += time_.fixedDeltaTime;
    // During a step the game clock shows fixed time; the frame's own time is put back after the
    // loop.
    time_.time = time_.fixedTime;
    const Clock::time_point hooksStart = Clock::now();
    dispatch([](Component& c) { guarded(c, "fixedUpdate", [&] { c.fixedUpdate(); }); });
    timings.fixedHooks += seconds(hooksStart, Clock::now());
    for (EngineSystem* s : std::vector<EngineSystem*>(systemOrder_)) s->fixedStep(time_.fixedDeltaTime);
    time_.inFixedStep = false;
    // Objects destroyed in this step are gone before the next one begins.
    safePoint();
    runStarts();
    ++timings.physicsSteps;
  }
  const Clock::time_point physicsEnd = Clock::now();
  timings.physics = std::max(0.0, seconds(physicsStart, physicsEnd) - timings.fixedHooks);
  time_.time = frameStartTime + scaled;
  time_.deltaTime = scaled;

  for (EngineSystem* s : std::vector<EngineSystem*>(systemOrder_)) s->beginFrame();
  runStarts();
  dispatch([](Component& c) { guarded(c, "update", [&] { c.update(); }); });
  for (EngineSystem* s : std::vector<EngineSystem*>(systemOrder_)) s->update();
  // Timed, next-frame and conditional waits resume between update and lateUpdate; EndOfFrame waits
  // resume after drawing, in the second call.
  resumeRoutines(false);
  runStarts();
  dispatch([](Component& c) { guarded(c, "lateUpdate", [&] { c.lateUpdate(); }); });
  const Clock::time_point drawStart = Clock::now();
  for (EngineSystem* s : std::vector<EngineSystem*>(systemOrder_)) s->draw();
  const Clock::time_point drawEnd = Clock::now();
  resumeRoutines(true);
  const Clock::time_point presentStart = Clock::now();
  for (EngineSystem* s : std::vector<EngineSystem*>(systemOrder_)) s->endFrame();
  const Clock::time_point presentEnd = Clock::now();
  timings.draw = seconds(drawStart, drawEnd) + seconds(presentStart, presentEnd);

  // Delayed destruction whose time has come.
  for (auto it = delayedDestroy_.begin(); it != delayedDestroy_.end();) {
    if (time_.time + 1e-9 >= it->first) {
      // markDestroy runs no handlers, so nothing can add to delayedDestroy_ during this loop.
      if (SceneObject* o = it->second.get()) markDestroy(*o);
      it = delayedDestroy_.erase(it);
    } else {
      ++it;
    }
  }
  safePoint();
  inFrame_ = false;
  if (pendingScene_) {
    int index = *pendingScene_;
    pendingScene_.reset();
    performSceneLoad(index);
  }
  if (asyncLoad_) stepAsyncLoad();
  timings.total = seconds(frameStart, Clock::now());
  // Whatever was not measured as physics, fixed hooks or drawing counts as logic, including a
  // scene load.
  timings.logic = std::max(0.0, timings.total - timings.physics - timings.fixedHooks - timings.draw);
  timings_ = timings;
}

// ---------------------------------------------------------------- scenes

void Engine::registerScene(int index, std::string templatePath, std::function<void(Engine&)> build) {
  scenes_[index] = {std::move(templatePath), std::move(build)};
}

// An empty result can mean failure or a scene built purely in code, so ok tells them apart. The
// template's root is only a container: its children become the scene's roots.
std::vector<const SceneObject*> Engine::sceneRootsOf(int index, bool& ok) {
  ok = false;
  auto it = scenes_.find(index);
  if (it == scenes_.end()) {
    log::error("scene {} is not registered", index);
    return {};
  }
  std::vector<const SceneObject*> out;
  if (!it->second.path.empty()) {
    const SceneObject* proto = prototype(TemplateRef{it->second.path});
    if (!proto) return {};
    for (Transform* c : proto->transform().children()) out.push_back(&c->object());
  }
  ok = true;
  return out;
}

void Engine::beginSceneChange() {
  for (auto& o : objects_)
    if (!o->prototype_ && !o->parent() && !o->persistent_) markDestroy(*o);
  safePoint();
  // Cleared after safePoint, so delays requested by the old scene's last handlers go as well.
  delayedDestroy_.clear();
}

void Engine::performSceneLoad(int index) {
  bool ok = false;
  auto roots = sceneRootsOf(index, ok);
  // The template is resolved before anything is removed, so a failed load leaves the current scene
  // standing.
  if (!ok) return;
  beginSceneChange();
  for (const SceneObject* r : roots) instantiate(*r);
  if (auto& build = scenes_[index].build) build(*this);
  activeScene_ = index;
  sceneLoaded_.raise(index);
}

void Engine::loadScene(int index) {
  if (inFrame_) {
    // Replacing the scene mid-frame would remove objects still being dispatched; the last request
    // made in a frame wins.
    pendingScene_ = index;
    return;
  }
  performSceneLoad(index);
}

std::shared_ptr<SceneLoadOperation> Engine::loadSceneAsync(int index) {
  auto op = std::make_shared<SceneLoadOperation>();
  op->sceneIndex = index;
  asyncLoad_ = std::make_unique<AsyncLoad>();
  asyncLoad_->op = op;
  return op;
}

void Engine::stepAsyncLoad() {
  AsyncLoad& a = *asyncLoad_;
  int index = a.op->sceneIndex;
  if (!a.started) {
    bool ok = false;
    a.roots = sceneRootsOf(index, ok);
    if (!ok) {
      a.op->done = true;
      asyncLoad_.reset();
      return;
    }
    // The first step only clears the old scene; instantiation begins with the next frame.
    beginSceneChange();
    a.started = true;
    a.op->progress = 0.1f;
    return;
  }
  // A share of the roots each frame, so the loading screen keeps drawing.
  std::size_t chunk = std::max<std::size_t>(1, (a.roots.size() + 7) / 8);
  // An eighth of the roots, rounded up: 20 roots go 3 at a time over 7 frames, and after 9 of them
  // progress reads 0.46.
  for (std::size_t i = 0; i < chunk && a.next < a.roots.size(); ++i) instantiate(*a.roots[a.next++]);
  a.op->progress =
      a.roots.empty() ? 0.9f : 0.1f + 0.8f * static_cast<float>(a.next) / static_cast<float>(a.roots.size());
  if (a.next < a.roots.size()) return;
  if (auto& build = scenes_[index].build) build(*this);
  activeScene_ = index;
  // Keeps the operation alive past the reset, after which a no longer refers to anything.
  auto op = a.op;
  asyncLoad_.reset();
  op->progress = 1;
  op->done = true;
  sceneLoaded_.raise(index);
}

}  // namespace bb
