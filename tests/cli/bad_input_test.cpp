// Every option and every file the player can hand the game, given bad values: each gets one clear
// line and a non-zero exit, or a sound fallback with one warning in the log. The built game runs
// each case in a fresh data folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "tests/engine/platform/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using bb::test::readFile;
using bb::test::writeFile;

// Makes one shell word of any argument by wrapping it in single quotes, where the shell expands
// nothing. An empty argument becomes '' and so still reaches the game as an empty value, which
// cases such as FramesEmpty depend on.
std::string quoted(const std::string& arg) {
  std::string out = "'";
  // A single quote cannot be escaped inside single quotes, so each one closes the quoting, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'.
  for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Splits as std::getline does: a newline at the very end adds no extra entry, a blank line in the
// middle counts as one, and empty text gives an empty list. The exact line counts checked below
// rest on this.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Fallback also demands a settings.json.bad- entry in the case's folder, so it suits only cases
// about a bad settings file.
enum class Outcome {
  Refused,   // exit non-zero, exactly one line on stderr containing `text`
  Fallback,  // exit 0, exactly one warning in the log containing `text`, no error
};

struct Case {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  std::vector<std::string> args;  // "@" stands for the case's folder
  Outcome outcome;
  // "@" is replaced here too, so DataDirIsAFile can demand the full path in the message.
  const char* text;
  // Puts the bad files in place before the game starts; left empty when the arguments alone are
  // the bad input.
  std::function<void(const fs::path& dir)> setup = {};
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in failures instead
// of a dump of the struct's bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// 5 MiB of text, enough to take SettingsHuge past the 4 MiB limit its message names.
const std::string kHuge(5 << 20, 'x');

// The table is built on the first call and lives until the program ends. Contents with a NUL byte
// are given an explicit length, because a plain literal would end at the NUL: "[]\0junk" with
// length 7 keeps all seven bytes. Columns in the expected messages count from 1, so the 13
// characters of ScenarioTruncated fail at column 14, just past the end.
const std::vector<Case>& cases() {
  static const std::vector<Case> list = {
      // Options.
      {"UnknownOption", {"--nope"}, Outcome::Refused, "--nope"},
      {"StrayArgument", {"extra"}, Outcome::Refused, "extra"},
      {"FramesEmpty", {"--frames", ""}, Outcome::Refused, "--frames"},
      {"FramesGarbage", {"--frames", "ten"}, Outcome::Refused, "--frames"},
      {"FramesZero", {"--frames", "0"}, Outcome::Refused, "--frames"},
      {"FramesHuge", {"--frames", "1e29"}, Outcome::Refused, "--frames"},
      {"FramesMissingValue", {"--frames"}, Outcome::Refused, "--frames"},
      {"SeedNegative", {"--seed", "-1"}, Outcome::Refused, "--seed: must be a whole number"},
      {"SeedExponent", {"--seed", "1e29"}, Outcome::Refused, "--seed: must be a whole number"},
      {"SeedAboveTheTop", {"--seed", "18446744073709551616"}, Outcome::Refused, "--seed: must be a whole number"},
      {"SeedEmpty", {"--seed", ""}, Outcome::Refused, "--seed"},
      {"SeedGarbage", {"--seed", "0x1f"}, Outcome::Refused, "--seed: must be a whole number"},
      {"MapOutOfRange", {"--map", "3"}, Outcome::Refused, "--map"},
      {"MapNegative", {"--map", "-1"}, Outcome::Refused, "--map"},
      {"MapGarbage", {"--map", "moon"}, Outcome::Refused, "--map"},
      {"BleedingUnknown", {"--bleeding", "sometimes"}, Outcome::Refused, "--bleeding takes until, hurt or off"},
      {"BleedingCapitals", {"--bleeding", "OFF"}, Outcome::Refused, "--bleeding takes until, hurt or off"},
      {"BleedingEmpty", {"--bleeding", ""}, Outcome::Refused, "--bleeding takes until, hurt or off"},
      {"BleedingMissing", {"--bleeding"}, Outcome::Refused, "--bleeding"},
      {"WidthTooSmall", {"--width", "100"}, Outcome::Refused, "--width"},
      {"WidthHuge", {"--width", "99999999999999999999"}, Outcome::Refused, "--width"},
      {"HeightGarbage", {"--height", "tall"}, Outcome::Refused, "--height"},
      {"ScreenshotNotPng", {"--screenshot", "@/shot.jpg"}, Outcome::Refused, "--screenshot needs a .png"},
      {"ScreenshotMissingFolder", {"--screenshot", "@/none/shot.png"}, Outcome::Refused, "cannot write the screenshot"},
      {"ScreenshotUnderAFile",
       {"--screenshot", "@/file/shot.png"},
       Outcome::Refused,
       "cannot write the screenshot",
       [](const fs::path& d) { writeFile(d / "file", "x"); }},
      {"DataDirEmpty", {"--data-dir", ""}, Outcome::Refused, "--data-dir needs a folder"},
      {"DataDirUnderAFile",
       {"--data-dir", "@/file/sub"},
       Outcome::Refused,
       "cannot create data directory",
       [](const fs::path& d) { writeFile(d / "file", "x"); }},
      {"DataDirIsAFile",
       {"--data-dir", "@/file"},
       Outcome::Refused,
       "@/file",
       [](const fs::path& d) { writeFile(d / "file", "x"); }},
      // Scenario files.
      {"ScenarioMissing", {"--scenario", "@/none.json"}, Outcome::Refused, "--scenario"},
      {"ScenarioFolder", {"--scenario", "@"}, Outcome::Refused, "--scenario"},
      {"ScenarioEmpty",
       {"--scenario", "@/s.json"},
       Outcome::Refused,
       "s.json: line 1, column 1: not valid JSON",
       [](const fs::path& d) { writeFile(d / "s.json", ""); }},
      {"ScenarioTruncated",
       {"--scenario", "@/s.json"},
       Outcome::Refused,
       "s.json: line 1, column 14: not valid JSON",
       [](const fs::path& d) { writeFile(d / "s.json", R"([{"t": 0, "ke)"); }},
      {"ScenarioGarbage",
       {"--scenario", "@/s.json"},
       Outcome::Refused,
       "s.json: line 1, column 1: not valid JSON",
       [](const fs::path& d) { writeFile(d / "s.json", std::string("\x01\xfe\x7f{{", 5)); }},
      {"ScenarioNulThenGarbage",
       {"--scenario", "@/s.json"},
       Outcome::Refused,
       "s.json: byte 3: not valid JSON",
       [](const fs::path& d) { writeFile(d / "s.json", std::string("[]\0junk", 7)); }},
      {"ScenarioWrongTypes",
       {"--scenario", "@/s.json"},
       Outcome::Refused,
       "s.json: events: expected a list",
       [](const fs::path& d) { writeFile(d / "s.json", R"({"events": 5})"); }},
      {"ScenarioHugeNumber",
       {"--scenario", "@/s.json"},
       Outcome::Refused,
       "events[0].frames: must be at most",
       [](const fs::path& d) {
         // 4294967296 is 2^32, one more than 32 unsigned bits can hold: cut down to that size it
         // would turn into 0 instead of being refused as too large.
         writeFile(d / "s.json", R"([{"t": 0, "phase": "move", "pos": [0, 0], "to": [1, 1], "frames": 4294967296}])");
       }},
      {"ScenarioHuge",
       {"--scenario", "@/s.json"},
       Outcome::Refused,
       "s.json: file is larger than 16 MiB",
       [](const fs::path& d) { writeFile(d / "s.json", std::string("[").append(17 << 20, ' ').append("]")); }},
      // The settings file in the data folder: play goes on with what can be kept.
      {"SettingsEmpty",
       {},
       Outcome::Fallback,
       "settings.json' could not be read (not valid JSON)",
       [](const fs::path& d) { writeFile(d / "settings.json", ""); }},
      {"SettingsTruncated",
       {},
       Outcome::Fallback,
       "could not be read (not valid JSON)",
       [](const fs::path& d) { writeFile(d / "settings.json", R"({"a": 1, "b": "unfin)"); }},
      {"SettingsGarbage",
       {},
       Outcome::Fallback,
       "could not be read",
       [](const fs::path& d) { writeFile(d / "settings.json", std::string("\x01\xfe\x7f{{", 5)); }},
      {"SettingsNulThenGarbage",
       {},
       Outcome::Fallback,
       "could not be read (a NUL byte in the file)",
       [](const fs::path& d) { writeFile(d / "settings.json", std::string("{}\0junk", 7)); }},
      {"SettingsHuge",
       {},
       Outcome::Fallback,
       "could not be read (larger than 4 MiB)",
       [](const fs::path& d) { writeFile(d / "settings.json", "{\"a\": \"" + kHuge + "\"}"); }},
      {"SettingsWrongTypes",
       {},
       Outcome::Fallback,
       "dropped values that cannot be used: 'a' (",
       [](const fs::path& d) { writeFile(d / "settings.json", R"({"a": [1], "b": 2})"); }},
      {"SettingsTextTooLong",
       {},
       Outcome::Fallback,
       "dropped values that cannot be used: 'a' (text longer",
       [](const fs::path& d) {
         // 70 << 10 is 71680 characters, far below the 4 MiB file limit, so the length of the one
         // text is what gets it dropped.
         writeFile(d / "settings.json", std::string("{\"a\": \"").append(70 << 10, 'x').append("\"}"));
       }},
      {"SettingsIsAFolder",
       {},
       Outcome::Fallback,
       "could not be read",
       [](const fs::path& d) { fs::create_directory(d / "settings.json"); }},
  };
  return list;
}

class BadInput : public ::testing::TestWithParam<Case> {};

// Each case runs the built game through the shell as a separate process, then judges it by its
// exit code and by stderr or the log.
TEST_P(BadInput, GetsOneClearLineOrASoundFallback) {
  const Case& c = GetParam();
  // mkdtemp writes the unique name over the six X's in place, so it needs a writable string that
  // it can change.
  std::string tmpl = (fs::temp_directory_path() / "bonebox-cli-XXXXXX").string();
  const fs::path dir = ::mkdtemp(tmpl.data());
  if (c.setup) c.setup(dir);
  // Takes its string by value, so the shared table stays as it is. Only the first "@" is replaced:
  // "@/s.json" becomes the folder's path followed by /s.json.
  auto expand = [&](std::string s) {
    if (auto at = s.find('@'); at != std::string::npos) s.replace(at, 1, dir.string());
    return s;
  };
  const fs::path errFile = dir / "stderr.txt";
  // SDL's dummy drivers let the game start on a machine with no display or sound device.
  std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + quoted(BONEBOX_BINARY) + " --headless";
  // The defaults below are added only when the case does not set that option itself; otherwise the
  // option would be given twice and the bad value might not be the one under test.
  bool ownFrames = false, ownDataDir = false;
  for (const auto& a : c.args) {
    ownFrames = ownFrames || a == "--frames";
    ownDataDir = ownDataDir || a == "--data-dir";
  }
  if (!ownFrames) cmd += " --frames 2";
  // By default the case's folder is the data folder, which is how the game comes to read the
  // settings.json that setup wrote there.
  if (!ownDataDir) cmd.append(" --data-dir ").append(quoted(dir.string()));
  // The case's own arguments go last. An option with its value missing, such as a lone --frames,
  // then has nothing after it that could be taken for the value.
  for (const auto& a : c.args) cmd.append(" ").append(quoted(expand(a)));
  cmd.append(" >/dev/null 2>").append(quoted(errFile.string()));
  // The result is a wait status, not an exit code, so it has to be unpacked with the macros below:
  // on Linux an exit code of 1 arrives here as 256.
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << "the game crashed: " << cmd;
  const int code = WEXITSTATUS(status);
  const std::vector<std::string> err = linesOf(readFile(errFile));
  const std::string text = expand(c.text);

  if (c.outcome == Outcome::Refused) {
    EXPECT_NE(code, 0) << cmd;
    // An ASSERT, because err[0] is read next and does not exist when nothing was printed.
    ASSERT_EQ(err.size(), 1u) << readFile(errFile);
    EXPECT_NE(err[0].find(text), std::string::npos) << err[0];
    EXPECT_LT(err[0].size(), 400u) << "one readable line: " << err[0];
  } else {
    EXPECT_EQ(code, 0) << readFile(errFile);
    // Counted apart, so a second warning or any error fails the case even when the expected text
    // is there.
    int warnings = 0, errors = 0, matching = 0;
    for (const auto& line : linesOf(readFile(dir / "bonebox.log"))) {
      if (line.find("[warning]") != std::string::npos) ++warnings;
      if (line.find("[error]") != std::string::npos) ++errors;
      if (line.find(text) != std::string::npos) ++matching;
    }
    EXPECT_EQ(warnings, 1) << readFile(dir / "bonebox.log");
    EXPECT_EQ(errors, 0) << readFile(dir / "bonebox.log");
    EXPECT_EQ(matching, 1) << readFile(dir / "bonebox.log");
    bool kept = false;
    // Only the start of the name is checked, as the rest is free to vary. The iterator lists
    // folders as well as files, so SettingsIsAFolder is covered by the same search.
    for (const auto& e : fs::directory_iterator(dir))
      kept = kept || e.path().filename().string().starts_with("settings.json.bad-");
    EXPECT_TRUE(kept) << "the original is kept aside";
  }
  // With an error_code, a failed clean-up does not throw and cannot fail the test. A failed ASSERT
  // returns earlier and leaves the folder on disk.
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// Names each test after its case in place of a bare index, so a single one can be picked with a
// filter.
INSTANTIATE_TEST_SUITE_P(Cases, BadInput, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The edges of every range are accepted, so the table above refuses only what it should.
TEST(GoodInput, ValuesAtTheEdgesRun) {
  std::string tmpl = (fs::temp_directory_path() / "bonebox-cli-XXXXXX").string();
  const fs::path dir = ::mkdtemp(tmpl.data());
  // The seed is 2^64 - 1, one below the value SeedAboveTheTop has refused. In the same way map 2
  // sits just under the refused 3, and 1 frame just over the refused 0.
  const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + quoted(BONEBOX_BINARY) +
                          " --headless --frames 1 --seed 18446744073709551615 --map 2 --width 320 --height 240" +
                          " --data-dir " + quoted(dir.string()) + " --screenshot " + quoted((dir / "s.png").string()) +
                          " >/dev/null 2>&1";
  // A raw status of 0 already means a normal exit with code 0, so nothing needs unpacking here.
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  // The exit code alone would not show that the screenshot was written, even in a headless run.
  EXPECT_TRUE(fs::exists(dir / "s.png"));
  fs::remove_all(dir);
}

}  // namespace
