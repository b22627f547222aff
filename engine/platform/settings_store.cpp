#include "engine/platform/settings_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "engine/core/log.h"

namespace bb {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const char* kTempInfix = ".tmp-";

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
  // A kill between creating and renaming a temporary file leaves it behind; it never holds the
  // only copy of anything (the real file is untouched until the rename), so it can go.
  std::error_code ec;
  fs::path dir = file_.parent_path().empty() ? fs::path(".") : file_.parent_path();
  std::string tempPrefix = file_.filename().string() + kTempInfix;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (entry.path().filename().string().starts_with(tempPrefix)) fs::remove(entry.path(), ec);
  }

  std::string text, error;
  bool missing = false;
  if (!readAll(file_, text, error, missing)) {
    if (!missing) setAside(error);
    return;
  }
  json j = json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  if (j.is_discarded()) return setAside("not valid JSON");
  if (!j.is_object()) return setAside("not a JSON object");
  std::map<std::string, Value> loaded;
  for (const auto& [key, v] : j.items()) {
    if (v.is_number_integer()) {
      // Unsigned values above INT64_MAX read as negative through get<int64_t>; check them apart.
      bool fits = v.is_number_unsigned() ? v.get<std::uint64_t>() <= std::numeric_limits<int>::max()
                                         : v.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                               v.get<std::int64_t>() <= std::numeric_limits<int>::max();
      if (!fits) return setAside("integer out of range under key '" + key + "'");
      loaded[key] = static_cast<int>(v.get<std::int64_t>());
    } else if (v.is_number_float()) {
      double d = v.get<double>();
      if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        return setAside("float out of range under key '" + key + "'");
      }
      loaded[key] = static_cast<float>(d);
    } else if (v.is_string()) {
      loaded[key] = v.get<std::string>();
    } else {
      return setAside("unsupported value type under key '" + key + "'");
    }
  }
  values_ = std::move(loaded);
}

void SettingsStore::setAside(const std::string& reason) {
  recovered_ = true;
  values_.clear();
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
    log::error("settings file '{}' could not be read ({}) nor moved aside ({}); using defaults, not saving",
               file_.string(), reason, ec.message());
    return;
  }
  backup_ = target;
  log::warn("settings file '{}' could not be read ({}); kept as '{}', starting with defaults", file_.string(), reason,
            target.string());
}

int SettingsStore::getInt(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  const int* v = it == values_.end() ? nullptr : std::get_if<int>(&it->second);
  return v ? *v : fallback;
}

float SettingsStore::getFloat(const std::string& key, float fallback) const {
  auto it = values_.find(key);
  const float* v = it == values_.end() ? nullptr : std::get_if<float>(&it->second);
  return v ? *v : fallback;
}

std::string SettingsStore::getString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  const std::string* v = it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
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
  return set(key, value);
}

bool SettingsStore::set(const std::string& key, Value value) {
  if (!validUtf8(key)) {
    log::warn("setting refused: its key is not valid UTF-8");
    return false;
  }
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

  std::string temp = file_.string() + kTempInfix + "XXXXXX";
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
