#pragma once
// Small helpers shared by the platform tests: a fresh folder per test (tests/support/temp_dir.h)
// and environment variables that are put back afterwards.
#include "engine/core/app_names.h"
#include "tests/support/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace bb::test {

// Sets (or, with nullopt, unsets) a variable for the guard's lifetime.
class EnvVar {
 public:
  EnvVar(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    apply(value);
  }
  ~EnvVar() { apply(old_); }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  void apply(const std::optional<std::string>& v) {
    if (v) {
      ::setenv(name_.c_str(), v->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  std::string name_;
  std::optional<std::string> old_;
};

// Names the program for the guard's lifetime, as a program does at start; the previous names come back.
class AppNamesGuard {
 public:
  explicit AppNamesGuard(const AppNames& names) : old_(appNames()) { setAppNames(names); }
  ~AppNamesGuard() { setAppNames(old_); }
  AppNamesGuard(const AppNamesGuard&) = delete;
  AppNamesGuard& operator=(const AppNamesGuard&) = delete;

 private:
  AppNames old_;
};

// The names the platform tests run under, not the game's, so that no test reads the game's variables.
inline AppNames testAppNames() { return {.title = "Test", .name = "testapp", .envPrefix = "TESTAPP"}; }

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

}  // namespace bb::test
