/*
 * Checks how a program's data folder is picked and then made. A table of cases drives
 * chooseDataDir through its sources in order: explicit override, the program's own variable,
 * XDG_DATA_HOME, then HOME. Separate tests cover program names, relative paths, creation through
 * ensureDataDir and the process-wide override read by dataDir. Names, environment and override are
 * all process-wide state, so each test sets what it depends on before it asks for a folder.
 */
#include "engine/platform/data_dir.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "tests/engine/platform/test_support.h"

namespace bb {
namespace {

namespace fs = std::filesystem;
using test::AppNamesGuard;
using test::EnvVar;
using test::TempDir;

struct ChoiceCase {
  const char* name;
  const char* override;
  // nullopt and an empty string are separate inputs, so the table can show that both fall through
  // to the next source.
  std::optional<std::string> envDir, xdgDataHome, home;
  const char* expected;  // empty: an error is expected
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class DataDirChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(DataDirChoice, FollowsTheOrderOverrideEnvXdgHome) {
  const ChoiceCase& c = GetParam();
  AppNamesGuard names(test::testAppNames());
  EnvVar b("TESTAPP_DATA_DIR", c.envDir), x("XDG_DATA_HOME", c.xdgDataHome), h("HOME", c.home);
  DataDirResult r = chooseDataDir(c.override);
  // expected is a plain C string, so its first character tells the error case apart. An error must
  // leave the path empty and mention HOME, the last source tried.
  if (*c.expected == '\0') {
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.path.empty());
    EXPECT_NE(r.error.find("HOME"), std::string::npos) << r.error;
  } else {
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.path, fs::path(c.expected));
  }
}

// The override and the program's variable name the folder itself, while XDG_DATA_HOME and HOME are
// only bases: "/x" gives "/x/testapp" and "/h" gives "/h/.local/share/testapp". A relative XDG
// value is skipped, not made absolute, so "rel/x" ends at the HOME result.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataDirChoice,
    ::testing::Values(ChoiceCase{"OverrideWins", "/o/dir", "/b", "/x", "/h", "/o/dir"},
                      ChoiceCase{"EnvBeatsXdg", "", "/b/dir", "/x", "/h", "/b/dir"},
                      ChoiceCase{"XdgBeatsHome", "", std::nullopt, "/x", "/h", "/x/testapp"},
                      ChoiceCase{"HomeLast", "", std::nullopt, std::nullopt, "/h", "/h/.local/share/testapp"},
                      ChoiceCase{"EmptyValuesCountAsUnset", "", "", "", "/h", "/h/.local/share/testapp"},
                      ChoiceCase{"RelativeXdgIgnored", "", std::nullopt, "rel/x", "/h", "/h/.local/share/testapp"},
                      ChoiceCase{"DotsNormalised", "", "/b/./d/../dir", "/x", "/h", "/b/dir"},
                      ChoiceCase{"NothingSet", "", std::nullopt, std::nullopt, std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DataDir, TheFolderAndVariableAreTheProgramsOwn) {
  // Both variables stay set throughout, so only the program's names decide which one counts: with
  // the prefix "/other" wins, without it the result is "/x/otherapp".
  EnvVar x("XDG_DATA_HOME", "/x"), other("OTHERAPP_DATA_DIR", "/other");
  {
    AppNamesGuard names({.name = "otherapp", .envPrefix = "OTHERAPP"});
    EXPECT_EQ(chooseDataDir("").path, fs::path("/other"));
  }
  {
    AppNamesGuard names({.name = "otherapp"});
    EXPECT_EQ(chooseDataDir("").path, fs::path("/x/otherapp")) << "without a prefix no variable is read";
  }
  AppNamesGuard unnamed({});
  DataDirResult r = chooseDataDir("");
  EXPECT_FALSE(r.ok()) << "an unnamed program has no folder of its own: " << r.path;
  EXPECT_EQ(chooseDataDir("/o").path, fs::path("/o")) << "an explicit folder needs no name";
}

TEST(DataDir, RelativeOverrideBecomesAbsoluteAgainstTheCurrentDirectory) {
  DataDirResult r = chooseDataDir("some/rel");
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r.path.is_absolute());
  EXPECT_EQ(r.path, fs::current_path() / "some" / "rel");
}

TEST(DataDir, CreatesMissingFoldersAndAcceptsExistingOnes) {
  TempDir tmp;
  fs::path want = tmp / "a/b/c";
  DataDirResult r = ensureDataDir(want);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.path, want);
  EXPECT_TRUE(fs::is_directory(want));
  EXPECT_TRUE(ensureDataDir(want).ok()) << "an existing folder is fine";
}

TEST(DataDir, ReportsFoldersThatCannotBeCreated) {
  TempDir tmp;
  test::writeFile(tmp / "file", "x");
  // Two ways to fail: the wanted path is itself a regular file, or one of its parents is.
  for (fs::path bad : {tmp / "file", tmp / "file" / "below"}) {
    DataDirResult r = ensureDataDir(bad);
    EXPECT_FALSE(r.ok()) << bad;
    EXPECT_TRUE(r.path.empty());
    EXPECT_NE(r.error.find(bad.string()), std::string::npos) << "the error names the path: " << r.error;
  }
}

TEST(DataDir, ProcessWideOverrideFeedsDataDir) {
  TempDir tmp;
  AppNamesGuard names(test::testAppNames());
  EnvVar b("TESTAPP_DATA_DIR", (tmp / "from-env").string());
  setDataDirOverride(tmp / "from-flag");
  DataDirResult r = dataDir();
  // Cleared before the first ASSERT, which returns from the test on failure and would otherwise
  // leave the override set for later tests.
  setDataDirOverride({});
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.path, tmp / "from-flag");
  EXPECT_TRUE(fs::is_directory(tmp / "from-flag"));
  EXPECT_EQ(dataDir().path, tmp / "from-env") << "clearing the override falls back to the environment";
}

}  // namespace
}  // namespace bb
