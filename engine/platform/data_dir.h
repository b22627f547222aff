#pragma once
// Where the player's files live (settings, logs, screenshots). Resolved in this order, first
// non-empty wins: the explicit override (from `--data-dir`), the environment variable
// PREFIX_DATA_DIR (tests use it to keep away from the real profile), $XDG_DATA_HOME/NAME,
// $HOME/.local/share/NAME, with PREFIX and NAME from the program's AppNames.
#include <filesystem>
#include <string>

namespace bb {

struct DataDirResult {
  std::filesystem::path path;  // absolute; empty when there is no usable directory
  std::string error;           // why not, for one clear line to the player; empty on success
  bool ok() const { return error.empty(); }
};

// Which directory the order above picks, without touching the disk. A relative XDG_DATA_HOME is
// ignored (the XDG rules say so); a relative override or PREFIX_DATA_DIR is taken relative to the
// current directory and made absolute, so a later change of directory does not move it.
// Fails only when nothing is set, not even HOME, or when the program has set no name.
DataDirResult chooseDataDir(const std::filesystem::path& override);

// Chooses as above and creates the directory (with its parents) when missing. Fails, with the path
// and the system's reason, when it cannot be created or exists as something other than a folder.
DataDirResult ensureDataDir(const std::filesystem::path& override);

// The process-wide override, set once from the command line before the first dataDir() call.
void setDataDirOverride(const std::filesystem::path& dir);
// ensureDataDir() with the process-wide override.
DataDirResult dataDir();

}  // namespace bb
