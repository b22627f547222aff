#pragma once
// The names of the program the engine runs. The engine names no product of its own: the program
// fills these in (through the host's options) and sets them once at start, before the data
// directory, the log or the assets are first used.
#include <string>

namespace bb {

struct AppNames {
  std::string title;       // the window title
  std::string name;        // short name: the data folder ($XDG_DATA_HOME/NAME), the logger, error lines
  std::string envPrefix;   // environment variables PREFIX_DATA_DIR, PREFIX_ASSETS, PREFIX_URL_OPENER
  std::string uiWindowId;  // id of the full-screen window the UI is drawn in

  // The environment variable PREFIX_SUFFIX, or empty when there is no prefix (nothing is read).
  std::string envVar(const char* suffix) const;
  bool empty() const { return title.empty() && name.empty() && envPrefix.empty() && uiWindowId.empty(); }
};

// Process-wide, like the environment it stands for.
void setAppNames(const AppNames& names);
AppNames appNames();

}  // namespace bb
