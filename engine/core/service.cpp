#include "engine/core/service.h"

#include "engine/core/log.h"

#include <exception>

namespace bb {

bool ServiceRegistry::add(Service& s) {
  Ref<Service>& entry = entries_[s.serviceType()];
  if (Service* held = entry.get(); held && held != &s) {
    // A run-long service meets its second copy on every reload of a scene that holds one; only
    // a second scene service is a mistake worth telling.
    if (s.lifetime() == ServiceLifetime::Scene)
      log::warn("a second {} on '{}' is refused: '{}' already holds the service", s.classInfo().name, s.object().name(),
                held->object().name());
    return false;
  }
  entry = &s;
  if (!s.initialized_) {
    s.initialized_ = true;
    try {
      s.onInitialize();
    } catch (const std::exception& e) {
      log::error("{}.onInitialize on '{}' failed: {}", s.classInfo().name, s.object().name(), e.what());
    }
  }
  return true;
}

void ServiceRegistry::remove(const Service& s) {
  auto it = entries_.find(s.serviceType());
  if (it != entries_.end() && it->second.address() == &s) entries_.erase(it);
}

Service* ServiceRegistry::find(std::type_index type) const {
  auto it = entries_.find(type);
  return it == entries_.end() ? nullptr : it->second.get();
}

std::size_t ServiceRegistry::size() const {
  std::size_t n = 0;
  for (auto& [type, ref] : entries_)
    if (ref) ++n;
  return n;
}

}  // namespace bb
