#include "game/body/player_prefs.h"

#include "engine/core/log.h"
#include "engine/platform/data_dir.h"

namespace bb::game {

void PlayerPrefs::open(const std::filesystem::path& file) { store_ = std::make_unique<SettingsStore>(file); }

SettingsStore& PlayerPrefs::store() {
  if (!store_) {
    DataDirResult dir = dataDir();
    if (!dir.ok()) {
      // Play goes on with a store in the temporary folder; the reason is in the log.
      log::error("{}", dir.error);
      store_ = std::make_unique<SettingsStore>(std::filesystem::temp_directory_path() / "bonebox-settings.json");
    } else {
      store_ = std::make_unique<SettingsStore>(dir.path / "settings.json");
    }
  }
  return *store_;
}

}  // namespace bb::game
