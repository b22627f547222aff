#include "engine/platform/settings_store.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>
#include <vector>

#include "engine/core/log.h"

namespace bb {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const char* kTempInfix = ".tmp-";

// Settings are a few hundred bytes; these caps keep a damaged or hostile file from stalling the
// start (a 50 MB text once took 19 s to load) while leaving room for any honest value.
constexpr std::size_t kMaxFileBytes = 4u << 20;
constexpr std::size_t kMaxTextBytes = 64u << 10;

// Another instance's temporary file is left alone while its writer runs; one whose writer is gone,
// or that is older than any save takes, was left by a kill.
constexpr auto kStaleTempAge = std::chrono::minutes(1);

bool staleTemp(const fs::path& path, const std::string& prefix) {
  std::string rest = path.filename().string().substr(prefix.size());
  std::size_t dash = rest.find('-');
  if (dash != std::string::npos && dash > 0 && rest.find_first_not_of("0123456789") == dash) {
    errno = 0;
    long pid = std::strtol(rest.c_str(), nullptr, 10);
    if (pid > 0 && pid <= std::numeric_limits<pid_t>::max() && ::kill(static_cast<pid_t>(pid), 0) != 0 &&
        errno == ESRCH)
      return true;
  }
  std::error_code ec;
  auto written = fs::last_write_time(path, ec);
  return !ec && fs::file_time_type::clock::now() - written > kStaleTempAge;
}

bool validUtf8(const std::string& s) {
  try {
    (void)json(s).dump();
    return true;
  } catch (const json::type_error&) {
    return false;
  }
}

// Bitwise for floats, so that -0.0 replaces 0.0 and round-trips as itself.
template <class V>
bool sameValue(const V& a, const V& b) {
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a)) {
    return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  }
  return a == b;
}

std::string errnoText(const char* step) { return std::string(step) + ": " + std::strerror(errno); }

bool readAll(const fs::path& file, std::string& out, std::string& error, bool& missing) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    missing = errno == ENOENT;
    error = errnoText("open");
    return false;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errnoText("read");
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
    if (out.size() > kMaxFileBytes) {
      error = "larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  return true;
}

bool writeAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string utcStamp() {
  std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

}  // namespace

SettingsStore::SettingsStore(fs::path file) : file_(std::move(file)) { load(); }

SettingsStore::~SettingsStore() {
  if (dirty_) save();
}

void SettingsStore::load() {
  std::error_code ec;
  fs::path dir = file_.parent_path().empty() ? fs::path(".") : file_.parent_path();
  std::string tempPrefix = file_.filename().string() + kTempInfix;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const fs::path& p = entry.path();
    if (p.filename().string().starts_with(tempPrefix) && staleTemp(p, tempPrefix)) fs::remove(p, ec);
  }

  std::string text, error;
  bool missing = false;
  if (!readAll(file_, text, error, missing)) {
    if (!missing) setAside(error);
    return;
  }
  // The parser stops at a NUL byte as if the document ended there, so whatever follows one would
  // load without a word; a NUL never belongs in a text file.
  if (text.find('\0') != std::string::npos) return setAside("a NUL byte in the file");
  json j = json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  if (j.is_discarded()) return setAside("not valid JSON");
  if (!j.is_object()) return setAside("not a JSON object");
  // One bad value costs only itself: the others are kept, and the original file is kept aside.
  std::map<std::string, Value> loaded;
  std::vector<std::string> dropped;
  for (const auto& [key, v] : j.items()) {
    if (v.is_number_integer()) {
      // Unsigned values above INT64_MAX read as negative through get<int64_t>; check them apart.
      bool fits = v.is_number_unsigned() ? v.get<std::uint64_t>() <= std::numeric_limits<int>::max()
                                         : v.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                               v.get<std::int64_t>() <= std::numeric_limits<int>::max();
      if (!fits) {
        dropped.push_back("'" + key + "' (whole number out of range)");
        continue;
      }
      loaded[key] = static_cast<int>(v.get<std::int64_t>());
    } else if (v.is_number_float()) {
      double d = v.get<double>();
      if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        dropped.push_back("'" + key + "' (number out of range)");
        continue;
      }
      loaded[key] = static_cast<float>(d);
    } else if (v.is_string()) {
      if (v.get_ref<const std::string&>().size() > kMaxTextBytes) {
        dropped.push_back("'" + key + "' (text longer than " + std::to_string(kMaxTextBytes >> 10) + " KiB)");
        continue;
      }
      loaded[key] = v.get<std::string>();
    } else {
      dropped.push_back("'" + key + "' (" + std::string(v.type_name()) + " is not a number or a text)");
    }
  }
  values_ = std::move(loaded);
  for (const auto& entry : values_) unchecked_.insert(entry.first);
  if (dropped.empty()) return;

  std::string list;
  for (const auto& d : dropped) list += (list.empty() ? "" : ", ") + d;
  keepAside();
  if (saveBlocked_) {
    log::error("settings file '{}' has values that cannot be used: {}; it could not be moved aside, not saving",
               file_.string(), list);
    return;
  }
  log::warn(
      "settings file '{}': dropped values that cannot be used: {}; the other settings are kept, the original "
      "is kept as '{}'",
      file_.string(), list, backup_.string());
  dirty_ = true;
  save();  // the good values, so that the next start reads a clean file
}

void SettingsStore::setAside(const std::string& reason) {
  values_.clear();
  unchecked_.clear();
  keepAside();
  if (saveBlocked_) {
    log::error("settings file '{}' could not be read ({}) nor moved aside; using defaults, not saving", file_.string(),
               reason);
    return;
  }
  log::warn("settings file '{}' could not be read ({}); kept as '{}', starting with defaults", file_.string(), reason,
            backup_.string());
}

void SettingsStore::keepAside() {
  recovered_ = true;
  std::string base = file_.string() + ".bad-" + utcStamp();
  fs::path target = base;
  std::error_code ec;
  for (int n = 2; fs::exists(target, ec) || fs::is_symlink(target, ec); ++n) {
    target = base + "-" + std::to_string(n);
  }
  fs::rename(file_, target, ec);
  if (ec) {
    // Saving now would overwrite the only copy of the player's old file; play without saving.
    saveBlocked_ = true;
    return;
  }
  backup_ = target;
}

template <class T>
const T* SettingsStore::find(const std::string& key, const char* wanted) const {
  auto it = values_.find(key);
  if (it == values_.end()) return nullptr;
  const T* v = std::get_if<T>(&it->second);
  // A hand-edited file may hold a text where the game reads a number; say so once, not silently.
  if (!v && unchecked_.erase(key))
    log::warn("setting '{}' in '{}' is not {}; using the default", key, file_.string(), wanted);
  return v;
}

int SettingsStore::getInt(const std::string& key, int fallback) const {
  const int* v = find<int>(key, "a whole number");
  return v ? *v : fallback;
}

float SettingsStore::getFloat(const std::string& key, float fallback) const {
  const float* v = find<float>(key, "a decimal number");
  return v ? *v : fallback;
}

std::string SettingsStore::getString(const std::string& key, const std::string& fallback) const {
  const std::string* v = find<std::string>(key, "a text");
  return v ? *v : fallback;
}

bool SettingsStore::setInt(const std::string& key, int value) { return set(key, value); }

bool SettingsStore::setFloat(const std::string& key, float value) {
  if (!std::isfinite(value)) {
    log::warn("setting '{}' refused: {} cannot be stored", key, value);
    return false;
  }
  return set(key, value);
}

bool SettingsStore::setString(const std::string& key, const std::string& value) {
  if (!validUtf8(value)) {
    log::warn("setting '{}' refused: its text is not valid UTF-8", key);
    return false;
  }
  if (value.size() > kMaxTextBytes) {
    log::warn("setting '{}' refused: its text is longer than {} KiB", key, kMaxTextBytes >> 10);
    return false;
  }
  return set(key, value);
}

bool SettingsStore::set(const std::string& key, Value value) {
  if (!validUtf8(key)) {
    log::warn("setting refused: its key is not valid UTF-8");
    return false;
  }
  unchecked_.erase(key);
  auto it = values_.find(key);
  if (it != values_.end() && sameValue(it->second, value)) return true;
  values_[key] = std::move(value);
  changed();
  return true;
}

bool SettingsStore::hasKey(const std::string& key) const { return values_.count(key) != 0; }

void SettingsStore::deleteKey(const std::string& key) {
  if (values_.erase(key)) changed();
}

void SettingsStore::deleteAll() {
  if (values_.empty()) return;
  values_.clear();
  unchecked_.clear();
  changed();
}

void SettingsStore::changed() {
  dirty_ = true;
  if (autoSave_) save();
}

void SettingsStore::setAutoSave(bool on) {
  autoSave_ = on;
  if (on && dirty_) save();
}

bool SettingsStore::save() {
  if (saveBlocked_) return false;
  json j = json::object();
  for (const auto& entry : values_) {
    // Named, not a structured binding: C++20 lambdas may not capture bindings (clang refuses).
    const std::string& key = entry.first;
    std::visit([&j, &key](const auto& x) { j[key] = x; }, entry.second);
  }
  std::string text = j.dump(2) + "\n";

  // The writer's pid in the name tells another instance loading meanwhile that it is not stale.
  std::string temp = file_.string() + kTempInfix + std::to_string(::getpid()) + "-XXXXXX";
  auto fail = [&](const char* step, bool unlinkTemp) {
    std::string why = errnoText(step);
    if (unlinkTemp) ::unlink(temp.c_str());
    log::error("cannot save settings to '{}': {}", file_.string(), why);
    return false;
  };
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return fail("create temporary file", false);
  if (!writeAll(fd, text)) {
    int e = errno;
    ::close(fd);
    errno = e;
    return fail("write", true);
  }
  // The data must be on disk before the rename makes it the real file, or a power cut could leave
  // a renamed but empty file.
  if (::fsync(fd) != 0) {
    int e = errno;
    ::close(fd);
    errno = e;
    return fail("fsync", true);
  }
  if (::close(fd) != 0) return fail("close", true);
  if (::rename(temp.c_str(), file_.c_str()) != 0) return fail("rename", true);
  // The rename itself lives in the folder; sync it so the new name survives a power cut.
  fs::path dir = file_.parent_path().empty() ? fs::path(".") : file_.parent_path();
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  dirty_ = false;
  return true;
}

}  // namespace bb
