// The bleeding setting: the words it takes, the default, and that the choice is kept in the
// settings store for the next run.
#include "game/body/bleeding_setting.h"
#include "game/body/player_prefs.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace bb::game {
namespace {

// Checks the setting in two ways. A table of words runs through parse, and through wordOf for the
// words that are known. The store tests then build short-lived engines that share one settings
// file. Each writing engine goes out of scope before nextRun opens the file with another, so the
// mode read back has to come through the file.
struct Word {
  const char* word;
  std::optional<BleedingMode> mode;
};

TEST(BleedingSetting, TakesTheThreeWordsAndNothingElse) {
  const Word cases[] = {{"until", BleedingMode::UntilDestroyed},
                        {"hurt", BleedingMode::UntilHurt},
                        {"off", BleedingMode::Off},
                        {"", std::nullopt},
                        {"Until", std::nullopt},
                        {"on", std::nullopt},
                        {"off ", std::nullopt},
                        {"destroyed", std::nullopt},
                        {"1", std::nullopt}};
  for (const Word& c : cases) {
    EXPECT_EQ(BleedingSetting::parse(c.word), c.mode) << '"' << c.word << '"';
    // Only a known word has a mode to turn back into text; for the three that do, parse and wordOf
    // must be exact inverses.
    if (c.mode) {
      EXPECT_STREQ(BleedingSetting::wordOf(*c.mode), c.word);
    }
  }
}

struct BleedingStore : ::testing::Test {
  bb::test::TempDir dir{"bleeding"};
  std::filesystem::path file = dir / "settings.json";
  // What a fresh run on the same settings file reads.
  BleedingMode nextRun() {
    Engine engine;
    PlayerPrefs::of(engine).open(file);
    return BleedingSetting::of(engine).mode();
  }
};

TEST_F(BleedingStore, UntilDestroyedByDefaultAndTheChoiceIsKeptForTheNextRun) {
  EXPECT_EQ(nextRun(), BleedingMode::UntilDestroyed);
  // The default comes last on purpose: Off and UntilHurt cannot pass by falling back to it, and
  // UntilDestroyed has to replace the UntilHurt stored the round before.
  for (BleedingMode m : {BleedingMode::Off, BleedingMode::UntilHurt, BleedingMode::UntilDestroyed}) {
    {
      Engine engine;
      PlayerPrefs::of(engine).open(file);
      BleedingSetting::of(engine).setMode(m);
      EXPECT_EQ(BleedingSetting::of(engine).mode(), m);
      EXPECT_EQ(PlayerPrefs::of(engine).getString(BleedingSetting::kBleedingModeKey), BleedingSetting::wordOf(m));
    }
    EXPECT_EQ(nextRun(), m);
  }
}

TEST_F(BleedingStore, AStoredWordItDoesNotKnowReadsAsTheDefault) {
  {
    Engine engine;
    PlayerPrefs::of(engine).open(file);
    PlayerPrefs::of(engine).setString(BleedingSetting::kBleedingModeKey, "sometimes");
  }
  EXPECT_EQ(nextRun(), BleedingMode::UntilDestroyed);
  {
    Engine engine;
    PlayerPrefs::of(engine).open(file);
    // This replaces the unknown word under the same key with a number, which must not be taken for
    // a mode either.
    PlayerPrefs::of(engine).setInt(BleedingSetting::kBleedingModeKey, 2);
  }
  EXPECT_EQ(nextRun(), BleedingMode::UntilDestroyed);
}

}  // namespace
}  // namespace bb::game
