#pragma once
// Where a screenshot test writes its frames for a look: $BONEBOX_SHOTS when it is set, else a
// folder of the given name in the temporary folder. The folder is made when missing.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace bb::test {

inline std::filesystem::path shotsFolder(const std::string& name) {
  const char* env = std::getenv("BONEBOX_SHOTS");
  std::filesystem::path dir = env && *env ? std::filesystem::path(env) : std::filesystem::temp_directory_path() / name;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

}  // namespace bb::test
