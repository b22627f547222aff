/*
 * Picks the folder for the program's own files and creates it on demand. dataDir() reads the
 * shared override, chooseDataDir() turns that or the environment into one absolute path, and
 * ensureDataDir() makes the folder. Failures come back as text in the result. Nothing is cached,
 * so each dataDir() call resolves and checks again.
 */
#include "engine/platform/data_dir.h"

#include "engine/core/app_names.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

namespace bb {
namespace fs = std::filesystem;

namespace {

// Unset and empty variables look the same to callers, so both fall through to the next choice.
std::string env(const std::string& name) {
  if (name.empty()) return {};
  const char* v = std::getenv(name.c_str());
  return v ? std::string(v) : std::string();
}

std::mutex& overrideMutex() {
  static std::mutex m;
  return m;
}

// Touch this only with overrideMutex() held.
fs::path& overridePath() {
  static fs::path p;
  return p;
}

DataDirResult absoluteOf(const fs::path& p) {
  std::error_code ec;
  fs::path abs = fs::absolute(p, ec);
  if (ec) return {{}, "cannot make data directory '" + p.string() + "' absolute: " + ec.message()};
  // Normalising works on the text alone: from /home/x, saves/../data becomes /home/x/data even if
  // saves does not exist.
  return {abs.lexically_normal(), {}};
}

}  // namespace

DataDirResult chooseDataDir(const fs::path& override) {
  if (!override.empty()) return absoluteOf(override);
  const AppNames names = appNames();
  const std::string envName = names.envVar("DATA_DIR");
  if (std::string dir = env(envName); !dir.empty()) return absoluteOf(dir);
  if (names.name.empty()) return {{}, "no data directory: the program has no name to name its folder after"};
  if (fs::path xdg = env("XDG_DATA_HOME"); !xdg.empty() && xdg.is_absolute()) {
    return {(xdg / names.name).lexically_normal(), {}};
  }
  if (fs::path home = env("HOME"); !home.empty()) {
    return absoluteOf(home / ".local" / "share" / names.name);
  }
  return {{},
          "no data directory: none of --data-dir, " + (envName.empty() ? "" : envName + ", ") +
              "XDG_DATA_HOME or HOME is set"};
}

DataDirResult ensureDataDir(const fs::path& override) {
  DataDirResult r = chooseDataDir(override);
  if (!r.ok()) return r;
  std::error_code ec;
  fs::create_directories(r.path, ec);
  // create_directories reports no error for an existing non-folder on some paths; check the result.
  if (ec || !fs::is_directory(r.path)) {
    std::string why = ec ? ec.message() : "it exists and is not a directory";
    return {{}, "cannot create data directory '" + r.path.string() + "': " + why};
  }
  return r;
}

void setDataDirOverride(const fs::path& dir) {
  std::lock_guard lock(overrideMutex());
  overridePath() = dir;
}

DataDirResult dataDir() {
  fs::path o;
  {
    // Copied under the lock and used after its release, so disk work does not hold up
    // setDataDirOverride().
    std::lock_guard lock(overrideMutex());
    o = overridePath();
  }
  return ensureDataDir(o);
}

}  // namespace bb
