#pragma once
// Services: components the rest of the program reaches by their class (the touch manager, the
// HUD, the sound player...). Each engine owns one registry, so nothing outlives its engine and
// two engines made one after the other never see each other's services.
//
// The engine files a service when it is created and drops it when it is destroyed. A lookup
// that comes before the creation (a component woken earlier in the same activation or copy)
// finds the instance in the scene and files it then; either way onInitialize runs exactly once.
// A second instance of a class is refused with a warning; a second copy of a run-long service
// (a scene that brings its own sound player) removes itself instead.
#include "engine/core/component.h"

#include <cstddef>
#include <typeindex>
#include <unordered_map>

namespace bb {

enum class ServiceLifetime {
  Scene,  // lives and dies with its scene
  Run,    // kept across scene loads; later copies remove themselves
};

class Service : public Component {
 public:
  static constexpr bool kIsService = true;

  // The class the registry files this instance under.
  virtual std::type_index serviceType() const = 0;
  virtual ServiceLifetime lifetime() const = 0;
  bool initialized() const { return initialized_; }

 protected:
  // Runs once, when the instance is filed (at its creation or at an earlier lookup).
  virtual void onInitialize() {}

 private:
  friend class ServiceRegistry;
  bool initialized_ = false;
};

class Engine;

// Base of a service class T: `class SoundPlayer : public ServiceOf<SoundPlayer, ServiceLifetime::Run>`.
// T may be an interface that a lower layer owns and a higher one implements (a sound sink that
// the sound player fills in): lookups of T or of any class derived from it go through T's entry.
template <class T, ServiceLifetime L = ServiceLifetime::Scene>
class ServiceOf : public Service {
 public:
  using ServiceKey = T;
  std::type_index serviceType() const final { return typeid(T); }
  ServiceLifetime lifetime() const final { return L; }

  // The instance of engine e (Engine::service), with a warning when there is none.
  template <class Self = T>
  static Self* instance(Engine& e);
  // The filed instance of engine e, or null; never searches the scene.
  template <class Self = T>
  static Self* existing(Engine& e);
};

class ServiceRegistry {
 public:
  ServiceRegistry() = default;
  ServiceRegistry(const ServiceRegistry&) = delete;
  ServiceRegistry& operator=(const ServiceRegistry&) = delete;

  // Files s under its class and initialises it once. False when another live instance already
  // holds the class (with a warning for scene services); filing the same instance again is true.
  bool add(Service& s);
  // Drops s if it is the filed instance of its class; anything else is left alone.
  void remove(const Service& s);
  // The filed instance of a class; never searches the scene.
  Service* find(std::type_index type) const;
  std::size_t size() const;
  void clear() { entries_.clear(); }

 private:
  std::unordered_map<std::type_index, Ref<Service>> entries_;
};

}  // namespace bb
