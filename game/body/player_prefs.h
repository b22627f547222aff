#pragma once
// The game's persistent values (the settings store under fixed keys), one store for the run.
// Components reach it through their engine; the file is opened on first use in the data
// directory unless the app or a test opened another.
#include "engine/core/engine.h"
#include "engine/platform/settings_store.h"

#include <filesystem>
#include <memory>

namespace bb::game {

class PlayerPrefs : public EngineSystem {
 public:
  explicit PlayerPrefs(Engine&) {}
  static PlayerPrefs& of(Engine& e) { return e.system<PlayerPrefs>(); }

  void open(const std::filesystem::path& file);
  SettingsStore& store();

  int getInt(const std::string& key, int fallback = 0) { return store().getInt(key, fallback); }
  float getFloat(const std::string& key, float fallback = 0) { return store().getFloat(key, fallback); }
  std::string getString(const std::string& key, const std::string& fallback = {}) {
    return store().getString(key, fallback);
  }
  void setInt(const std::string& key, int v) { store().setInt(key, v); }
  void setFloat(const std::string& key, float v) { store().setFloat(key, v); }
  void setString(const std::string& key, const std::string& v) { store().setString(key, v); }
  bool hasKey(const std::string& key) { return store().hasKey(key); }

 private:
  std::unique_ptr<SettingsStore> store_;
};

}  // namespace bb::game
