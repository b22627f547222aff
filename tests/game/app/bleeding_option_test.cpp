// `--bleeding MODE` on the real program: a good word is stored in the settings file and kept for
// the runs after; a bad one (refused as tests/cli's table shows) changes nothing.
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct BleedingOption : ::testing::Test {
  bb::test::TempDir dir{"bleeding-option"};
  std::string stderrText;
  int run(const std::string& args) {
    std::ostringstream cmd;
    cmd << BONEBOX_BINARY << " --headless --frames 2 --width 320 --height 240 --data-dir " << dir.path() << " " << args
        << " 2>" << (dir / "stderr.txt");
    int rc = std::system(cmd.str().c_str());
    std::ifstream err(dir / "stderr.txt");
    stderrText.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    return rc;
  }
  // The word the settings file holds.
  std::string stored() {
    std::ifstream in(dir / "settings.json");
    if (!in) return "(no settings file)";
    nlohmann::json j = nlohmann::json::parse(in);
    return j.contains("BLEEDING_MODE") ? j["BLEEDING_MODE"].dump() : "(not stored)";
  }
};

TEST_F(BleedingOption, AGoodWordIsStoredAndKeptABadOneChangesNothing) {
  for (const char* word : {"hurt", "off", "until", "hurt"}) {
    ASSERT_EQ(run(std::string("--bleeding ") + word), 0) << stderrText;
    EXPECT_EQ(stored(), "\"" + std::string(word) + "\"");
  }
  // Without the option the choice stays.
  ASSERT_EQ(run(""), 0) << stderrText;
  EXPECT_EQ(stored(), "\"hurt\"");
  // A bad word (the command-line table has them all) changes nothing.
  EXPECT_NE(run("--bleeding sometimes"), 0);
  EXPECT_EQ(stored(), "\"hurt\"");
}

}  // namespace
