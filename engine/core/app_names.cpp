/*
 * Keeps one process-wide AppNames behind a mutex, copied in and out whole.
 */
#include "engine/core/app_names.h"

#include <mutex>

namespace bb {
namespace {

std::mutex& namesMutex() {
  static std::mutex m;
  return m;
}

AppNames& current() {
  static AppNames n;
  return n;
}

}  // namespace

std::string AppNames::envVar(const char* suffix) const {
  if (envPrefix.empty()) return {};
  return envPrefix + "_" + suffix;
}

void setAppNames(const AppNames& names) {
  std::lock_guard lock(namesMutex());
  current() = names;
}

// Returns a copy, since a reference would be read after the lock is released.
AppNames appNames() {
  std::lock_guard lock(namesMutex());
  return current();
}

}  // namespace bb
