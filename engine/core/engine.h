#pragma once
// The engine: owns every scene object, runs the frame order, schedules routines, performs
// deferred destruction and scene changes, and hosts the systems (physics, rendering, input,
// audio) that the other engine folders add.
//
// Frame order (runFrame):
//   pending starts; physics steps at the fixed step as often as the frame time asks (each step:
//   fixedUpdate hooks, then systems' fixedStep, which steps the world and delivers contacts,
//   then a safe point); input (systems' beginFrame); starts; update; systems' update; routines
//   waiting for time, the next frame or a condition; lateUpdate; systems' draw; routines waiting
//   for the end of the frame; a safe point (destruction, scene change).
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/service.h"
#include "engine/core/time.h"

#include <glm/vec2.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace bb {

class Engine;

// A part of the engine that takes part in the frame (physics, renderer, input, audio...).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual int order() const { return 0; }  // lower runs first within a hook
  virtual void fixedStep(float /*dt*/) {}
  virtual void beginFrame() {}
  virtual void update() {}
  virtual void draw() {}
  virtual void endFrame() {}
  // An object is about to be removed (its components' onDestroy have run).
  virtual void objectRemoved(SceneObject&) {}
  // The contact moments an object's components override changed: a component came or went.
  virtual void contactMomentsChanged(SceneObject&) {}
};

// Where template and scene files come from (engine/assets provides one).
class TemplateSource {
 public:
  virtual ~TemplateSource() = default;
  // The prototype tree of a template path; nullptr (with the error filled in) when it fails.
  virtual const SceneObject* prototype(const std::string& path, std::string& error) = 0;
};

// Where the last frame's wall time went, measured around the frame's phases (a clock read at each
// boundary, nothing per object). Benchmarks and reports read it.
struct FrameTimings {
  double physics = 0;     // the fixed steps without their hooks: the world step, contacts, their safe points
  double fixedHooks = 0;  // the components' fixedUpdate hooks: game logic run at the fixed step
  double logic = 0;       // starts, input, update, routines, lateUpdate, removal and scene changes
  double draw = 0;        // every system's draw and endFrame (the world, the UI, presenting)
  double total = 0;
  int physicsSteps = 0;
};

struct SceneLoadOperation {
  int sceneIndex = -1;
  float progress = 0;  // 0..1
  bool done = false;
};

class Engine {
 public:
  explicit Engine(uint64_t seed = 1);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }

  // ---- systems ----
  template <class T>
  T& system() {
    auto it = systems_.find(typeid(T));
    if (it != systems_.end()) return static_cast<T&>(*it->second);
    auto s = std::make_unique<T>(*this);
    T& ref = *s;
    addSystem(typeid(T), std::move(s));
    return ref;
  }
  template <class T>
  T* findSystem() const {
    auto it = systems_.find(typeid(T));
    return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // ---- services (see service.h) ----
  ServiceRegistry& services() { return services_; }
  // The instance of a service class. Before that instance's creation, the first lookup finds it
  // among the active components (an object being activated or copied counts) and files it.
  template <class T>
  requires std::is_base_of_v<Service, T> T* service() {
    if (T* s = findService<T>()) return s;
    T* found = findObjectOfType<T>();
    return found && services_.add(*found) ? found : nullptr;
  }
  // The filed instance of a service class, or null; never searches.
  template <class T>
  requires std::is_base_of_v<Service, T> T* findService() const {
    Service* s = services_.find(typeid(typename T::ServiceKey));
    if constexpr (std::is_same_v<T, typename T::ServiceKey>)
      return static_cast<T*>(s);
    else
      return dynamic_cast<T*>(s);  // the interface's entry may hold another implementation
  }
  template <class T>
  bool hasService() const {
    return findService<T>() != nullptr;
  }

  // ---- objects ----
  SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
  // Deep copy of a live object or a prototype, with references inside the tree remapped.
  SceneObject& instantiate(const SceneObject& source, SceneObject* parent = nullptr);
  SceneObject& instantiate(const SceneObject& source, glm::vec2 position, float rotation,
                           SceneObject* parent = nullptr);
  // From a template; nullptr (and an error line) when the template cannot be loaded.
  SceneObject* instantiate(const TemplateRef& ref, glm::vec2 position, float rotation, SceneObject* parent = nullptr);
  SceneObject* instantiate(const TemplateRef& ref);
  // The prototype of a template (for reading its fields without spawning).
  const SceneObject* prototype(const TemplateRef& ref);

  // Prototype trees (what template files load into): never updated, only copied.
  SceneObject& createPrototype(std::string name, SceneObject* parent = nullptr);
  SceneObject& copyAsPrototype(const SceneObject& source);
  // Removes a prototype tree at once (a template that failed to load, or a reloaded one).
  void discardPrototype(SceneObject& root);

  // Removal happens at the next safe point (after a physics step or at the end of the frame).
  void destroy(SceneObject& object, float delaySeconds = 0);
  void destroy(Component& component);
  void dontDestroyOnLoad(SceneObject& root);

  SceneObject* find(std::string_view name) const;  // a root or any object by name, or "root/child"
  std::vector<SceneObject*> roots() const;
  std::size_t objectCount() const { return objects_.size(); }

  // Scene-wide search for active, enabled components of a class.
  template <class T>
  std::vector<T*> findObjectsOfType() const {
    std::vector<T*> out;
    for (Component* c : components_)
      if (c && c->isActiveAndEnabled())
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    for (Component* c : added_)
      if (c && c->isActiveAndEnabled())
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
  }
  template <class T>
  T* findObjectOfType() const {
    for (Component* c : components_)
      if (c && c->isActiveAndEnabled())
        if (auto* t = dynamic_cast<T*>(c)) return t;
    for (Component* c : added_)
      if (c && c->isActiveAndEnabled())
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }

  // ---- templates and scenes ----
  void setTemplateSource(TemplateSource* source) { templates_ = source; }
  TemplateSource* templateSource() const { return templates_; }
  // A scene is a template file whose root's children become the scene's roots, and/or code
  // that builds it.
  void registerScene(int index, std::string templatePath, std::function<void(Engine&)> build = {});
  // Replaces every non-persistent object; at the next safe point when called inside a frame.
  void loadScene(int index);
  // Loads over several frames; progress runs 0..1.
  std::shared_ptr<SceneLoadOperation> loadSceneAsync(int index);
  int activeScene() const { return activeScene_; }
  Event<int>& sceneLoaded() { return sceneLoaded_; }

  // ---- routines ----
  RoutineHandle startRoutine(Component& owner, Routine r);
  void stopRoutine(RoutineHandle h);
  void stopRoutines(const Component& owner);
  bool isRoutineRunning(RoutineHandle h) const;
  std::size_t routineCount() const;

  // ---- frame ----
  // Runs one frame of the given real duration (seconds).
  void runFrame(float realDeltaSeconds);
  bool inFrame() const { return inFrame_; }
  const FrameTimings& lastFrameTimings() const { return timings_; }
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // The most recently created engine (components reach theirs through their object).
  static Engine* current();

 private:
  friend class SceneObject;
  friend class Component;
  struct RoutineState;
  struct SceneEntry {
    std::string path;
    std::function<void(Engine&)> build;
  };
  struct AsyncLoad;

  void addSystem(std::type_index type, std::unique_ptr<EngineSystem> s);
  SceneObject& newObject(std::string name, SceneObject* parent, bool prototype);
  SceneObject& copyTree(const SceneObject& src, SceneObject* parent, CopyMap& map, bool prototype);
  void bringToLife(SceneObject& root);
  void registerComponent(Component& c);
  void componentActivityChanged(Component& c);
  void contactMomentsChanged(SceneObject& o);
  void objectActivityChanged(SceneObject& o);
  void markDestroy(SceneObject& o);
  bool admitService(Component& c);
  void retire(Component& c);
  void safePoint();
  void removeObject(SceneObject& o);
  void mergeAdded();
  void runStarts();
  template <class F>
  void dispatch(F&& f);
  void resumeRoutines(bool endOfFrame);
  void resume(RoutineState& r);
  void performSceneLoad(int index);
  void beginSceneChange();
  void stepAsyncLoad();
  std::vector<const SceneObject*> sceneRootsOf(int index, bool& ok);

  Time time_;
  FrameTimings timings_;
  Random random_;
  double accumulator_ = 0;
  bool inFrame_ = false;
  bool quitRequested_ = false;

  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<Component*> components_;  // sorted by (priority, creation)
  std::vector<Component*> added_;       // created since the last merge
  std::vector<Component*> toStart_;
  std::vector<SceneObject*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  std::vector<std::pair<double, Ref<SceneObject>>> delayedDestroy_;
  bool componentsDirty_ = false;
  uint64_t nextSeq_ = 1;

  std::unordered_map<std::type_index, std::unique_ptr<EngineSystem>> systems_;
  std::vector<EngineSystem*> systemOrder_;
  ServiceRegistry services_;

  std::vector<std::unique_ptr<RoutineState>> routines_;
  uint64_t nextRoutineId_ = 1;

  TemplateSource* templates_ = nullptr;
  std::unordered_map<int, SceneEntry> scenes_;
  int activeScene_ = -1;
  std::optional<int> pendingScene_;
  std::unique_ptr<AsyncLoad> asyncLoad_;
  Event<int> sceneLoaded_;
};

template <class T, ServiceLifetime L>
template <class Self>
Self* ServiceOf<T, L>::instance(Engine& e) {
  Self* s = e.service<Self>();
  if constexpr (requires { Self::kClassName; })
    if (!s) log::warn("no {} in the scene", Self::kClassName);
  return s;
}

template <class T, ServiceLifetime L>
template <class Self>
Self* ServiceOf<T, L>::existing(Engine& e) {
  return e.findService<Self>();
}

}  // namespace bb
