#pragma once
// The player's settings and progress: integers, floats and texts under string keys, kept in one
// JSON file. Every write replaces the file atomically (temporary file, fsync, rename, fsync of the
// folder), so a crash or a kill at any moment leaves either the old or the new file, never a
// broken one. A file that cannot be read is renamed aside, never deleted, and play goes on with
// defaults.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <variant>

namespace bb {

class SettingsStore {
 public:
  // Loads `file` (usually <data dir>/settings.json). A missing file is a fresh start. An unreadable
  // or corrupt one (not JSON, trailing bytes, over 4 MiB) is renamed to `<file>.bad-<UTC timestamp>`,
  // reported with one warning, and recoveredFromCorruption() turns true. A readable file with some
  // unusable values (out of range, of another kind, texts over 64 KiB) keeps every other value: the
  // original is renamed aside the same way, one warning names the dropped keys, and the good values
  // are saved. Temporary files of a save are removed only once stale (writer gone, or a minute old).
  explicit SettingsStore(std::filesystem::path file);
  // Saves if anything changed since the last successful save.
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // A key holds one type; reading it as another type gives the default (with one warning when the
  // value came from the file: a hand edit put a text where a number belongs).
  int getInt(const std::string& key, int fallback = 0) const;
  float getFloat(const std::string& key, float fallback = 0.0f) const;
  std::string getString(const std::string& key, const std::string& fallback = {}) const;

  // Setting replaces whatever the key held, of any type. Refused (false, with a warning, nothing
  // changed) when the key or text is not valid UTF-8, the text is over 64 KiB or the float is not
  // finite: the file cannot hold those, and a value that could not be saved must not look stored.
  bool setInt(const std::string& key, int value);
  bool setFloat(const std::string& key, float value);
  bool setString(const std::string& key, const std::string& value);

  bool hasKey(const std::string& key) const;
  void deleteKey(const std::string& key);
  void deleteAll();

  // Writes the file now. False (logged as an error, store stays dirty) when it cannot.
  bool save();
  // On by default: every change is saved at once, so nothing is lost by a crash. Turned off, changes
  // wait for save() or destruction. Turning it on saves pending changes.
  void setAutoSave(bool on);
  bool dirty() const { return dirty_; }

  // The file was unreadable or corrupt at load; the game tells the player once.
  bool recoveredFromCorruption() const { return recovered_; }
  // Where the bad file was moved; empty unless recovered.
  const std::filesystem::path& backupPath() const { return backup_; }
  const std::filesystem::path& path() const { return file_; }

 private:
  using Value = std::variant<int, float, std::string>;
  bool set(const std::string& key, Value value);
  void changed();
  void load();
  void setAside(const std::string& reason);
  void keepAside();
  template <class T>
  const T* find(const std::string& key, const char* wanted) const;

  std::filesystem::path file_;
  std::filesystem::path backup_;
  std::map<std::string, Value> values_;
  mutable std::set<std::string> unchecked_;  // loaded and not yet read or replaced
  bool dirty_ = false;
  bool autoSave_ = true;
  bool recovered_ = false;
  // Set when a bad file could not be moved aside: saving would overwrite it, so we never save.
  bool saveBlocked_ = false;
};

}  // namespace bb
