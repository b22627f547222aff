// Log lines are read by whoever debugs a player's log file; they are written in plain English, so a
// message in another language or script left behind by a debugging session shows up here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(LogTextTest, EveryLogMessageInTheSourcesIsPlainAscii) {
  const std::regex logCall(R"(log::(trace|debug|info|warn|error)\s*\()");
  std::vector<std::string> offenders;
  for (const char* folder : {"engine", "services", "game"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(BONEBOX_SOURCE_DIR) / folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        if (!std::regex_search(line, logCall)) continue;
        for (unsigned char ch : line)
          if (ch >= 0x80) {
            offenders.push_back(entry.path().string() + ":" + std::to_string(number));
            break;
          }
      }
    }
  }
  std::ostringstream list;
  for (const auto& o : offenders) list << o << "\n";
  EXPECT_TRUE(offenders.empty()) << list.str();
}

}  // namespace
