/*
 * Checks a store of typed key-value settings kept in one JSON file. Most tests write through one
 * SettingsStore and then open a second on the same path, so that what is compared has really been
 * on disk. Others plant a damaged file first and check what is kept, what is backed up and what is
 * logged. The last test kills child processes in the middle of saving and checks that the file is
 * still whole. Stores share nothing but the file, and a store may write it on each change, on
 * save() or on destruction, so the scopes around them matter.
 */
#include "engine/platform/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <random>
#include <set>
#include <thread>

#include "engine/core/log.h"
#include "tests/engine/platform/test_support.h"

namespace bb {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

// Looks only at the names directly inside dir, and returns them in no particular order. A missing
// dir makes the iterator throw.
std::vector<fs::path> filesStartingWith(const fs::path& dir, const std::string& prefix) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename().string().starts_with(prefix)) out.push_back(e.path());
  }
  return out;
}

// file_ is built from dir_, so dir_ has to be declared first. The settings file does not exist
// until a test or a store writes it.
class SettingsStoreTest : public ::testing::Test {
 protected:
  TempDir dir_;
  fs::path file_ = dir_ / "settings.json";
};

TEST_F(SettingsStoreTest, EveryTypeRoundTripsExactlyThroughANewInstance) {
  const std::vector<std::pair<std::string, int>> ints = {
      {"zero", 0}, {"neg", -1}, {"max", std::numeric_limits<int>::max()}, {"min", std::numeric_limits<int>::min()}};
  const std::vector<std::pair<std::string, float>> floats = {{"tenth", 0.1f},
                                                             {"third", 1.0f / 3.0f},
                                                             {"whole", 2.0f},  // must come back a float, not an integer
                                                             {"negzero", -0.0f},
                                                             {"big", std::numeric_limits<float>::max()},
                                                             {"lowest", std::numeric_limits<float>::lowest()},
                                                             {"denormal", std::numeric_limits<float>::denorm_min()},
                                                             {"tiny", std::numeric_limits<float>::min()},
                                                             {"odd", 16777215.0f},
                                                             {"pi", 3.14159265f}};
  // The longest text is 64 << 10 = 65536 bytes, the largest size accepted; one byte more is
  // refused in UnstorableValuesAreRefusedAndLeaveTheOldValue. The text with a NUL needs its length
  // of 3 given, or it would end at "a".
  const std::vector<std::pair<std::string, std::string>> texts = {{"empty", ""},
                                                                  {"utf8", "Grüße, 骨箱 🦴"},
                                                                  {"quotes", "say \"hi\" \\ back\\slash / slash"},
                                                                  {"controls", "line\nbreak\ttab\r\x01\x1f"},
                                                                  {"nul", std::string("a\0b", 3)},
                                                                  {"longest", std::string(64 << 10, 'x')}};
  // Each key stores its own index, so two keys that were folded into one would show as a wrong
  // number.
  const std::vector<std::string> oddKeys = {"", "key with spaces", "ключ", "\"quoted\"", "a.b/c\\d", "🦴\n"};
  {
    SettingsStore s(file_);
    for (auto& [k, v] : ints) ASSERT_TRUE(s.setInt("i." + k, v));
    for (auto& [k, v] : floats) ASSERT_TRUE(s.setFloat("f." + k, v));
    for (auto& [k, v] : texts) ASSERT_TRUE(s.setString("s." + k, v));
    for (size_t i = 0; i < oddKeys.size(); ++i) ASSERT_TRUE(s.setInt(oddKeys[i], static_cast<int>(i)));
  }
  // The file is plain JSON that other tools can read.
  EXPECT_FALSE(nlohmann::json::parse(readFile(file_), nullptr, false).is_discarded());

  // The defaults passed below differ from every stored value, so a key that was lost cannot pass
  // by returning its default.
  SettingsStore s(file_);
  EXPECT_FALSE(s.recoveredFromCorruption());
  for (auto& [k, v] : ints) EXPECT_EQ(s.getInt("i." + k, 12345), v) << k;
  for (auto& [k, v] : floats) {
    // Compares bits because == treats -0.0f and 0.0f as equal, and would miss a lost sign.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(s.getFloat("f." + k, 9.0f)), std::bit_cast<std::uint32_t>(v)) << k;
    EXPECT_EQ(s.getInt("f." + k, 777), 777) << "a float key does not read as an integer: " << k;
  }
  for (auto& [k, v] : texts) EXPECT_EQ(s.getString("s." + k, "default"), v) << k;
  for (size_t i = 0; i < oddKeys.size(); ++i) EXPECT_EQ(s.getInt(oddKeys[i], -1), static_cast<int>(i));
}

TEST_F(SettingsStoreTest, SettingAnotherTypeReplacesTheValue) {
  {
    SettingsStore s(file_);
    s.setInt("k", 5);
    s.setString("k", "five");
    // A key holds one value of one type: after setString the integer 5 is gone, and reading it as
    // a number gives the default.
    EXPECT_EQ(s.getInt("k", -1), -1);
    EXPECT_EQ(s.getFloat("k", -1.0f), -1.0f);
    EXPECT_EQ(s.getString("k"), "five");
    s.setFloat("k", 5.5f);
    EXPECT_EQ(s.getString("k", "none"), "none");
  }
  SettingsStore s(file_);
  EXPECT_EQ(s.getFloat("k"), 5.5f);
  EXPECT_EQ(s.getInt("k", -1), -1);
}

TEST_F(SettingsStoreTest, HasKeyDeleteKeyAndDeleteAllPersist) {
  {
    SettingsStore s(file_);
    EXPECT_FALSE(s.hasKey("a"));
    s.setInt("a", 1);
    s.setString("b", "x");
    s.setFloat("c", 1.5f);
    EXPECT_TRUE(s.hasKey("a"));
    s.deleteKey("a");
    // Deleting a key that does not exist is harmless.
    s.deleteKey("never-there");
    EXPECT_FALSE(s.hasKey("a"));
    EXPECT_EQ(s.getInt("a", 42), 42);
  }
  {
    SettingsStore s(file_);
    EXPECT_FALSE(s.hasKey("a"));
    EXPECT_TRUE(s.hasKey("b"));
    EXPECT_TRUE(s.hasKey("c"));
    s.deleteAll();
    EXPECT_FALSE(s.hasKey("b"));
  }
  SettingsStore s(file_);
  EXPECT_FALSE(s.hasKey("b"));
  EXPECT_FALSE(s.hasKey("c"));
}

TEST_F(SettingsStoreTest, AutoSaveWritesEachChangeAtOnce) {
  SettingsStore writer(file_);
  writer.setInt("coins", 10);
  EXPECT_FALSE(writer.dirty());
  // A temporary second store reads the file while the writer is still open, so the value cannot
  // have come from the writer's destructor.
  EXPECT_EQ(SettingsStore(file_).getInt("coins"), 10) << "on disk while the writer is still alive";
  writer.deleteKey("coins");
  EXPECT_FALSE(SettingsStore(file_).hasKey("coins"));
}

TEST_F(SettingsStoreTest, WithoutAutoSaveChangesWaitForSaveOrDestruction) {
  {
    SettingsStore s(file_);
    s.setAutoSave(false);
    s.setInt("a", 1);
    EXPECT_TRUE(s.dirty());
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_TRUE(s.save());
    EXPECT_FALSE(s.dirty());
    EXPECT_EQ(SettingsStore(file_).getInt("a"), 1);
    s.setInt("a", 2);
    // The new value 2 is only in memory here; the file keeps 1 until the store goes out of scope.
    EXPECT_EQ(SettingsStore(file_).getInt("a"), 1);
  }
  EXPECT_EQ(SettingsStore(file_).getInt("a"), 2) << "saved on destruction";
}

TEST_F(SettingsStoreTest, UnstorableValuesAreRefusedAndLeaveTheOldValue) {
  SettingsStore s(file_);
  s.setFloat("f", 1.0f);
  s.setString("t", "ok");
  // Capturing starts after the two good values are set, so the count below covers the refusals
  // alone.
  log::Capture cap;
  EXPECT_FALSE(s.setFloat("f", std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FALSE(s.setFloat("f", std::numeric_limits<float>::infinity()));
  EXPECT_FALSE(s.setFloat("f", -std::numeric_limits<float>::infinity()));
  EXPECT_FALSE(s.setString("t", "bad \xff\xfe bytes"));
  // The key ends in the first byte of a two-byte UTF-8 sequence, so keys are held to the same rule
  // as texts.
  EXPECT_FALSE(s.setInt("bad key \xc3", 1));
  EXPECT_FALSE(s.setString("t", std::string((64 << 10) + 1, 'x'))) << "it would not load back";
  EXPECT_EQ(cap.count("refused"), 6);
  // A refused value changes nothing, so nothing is left waiting to be saved.
  EXPECT_FALSE(s.dirty());
  SettingsStore again(file_);
  EXPECT_EQ(again.getFloat("f"), 1.0f);
  EXPECT_EQ(again.getString("t"), "ok");
  EXPECT_FALSE(again.recoveredFromCorruption());
}

// Shared by two suites: in SettingsStoreBadFile contents is the whole file, in
// SettingsStoreBadValue it is the JSON of a single value. It is a std::string so that it can hold
// NUL bytes.
struct BadFile {
  const char* name;
  std::string contents;
};
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

class SettingsStoreBadFile : public SettingsStoreTest, public ::testing::WithParamInterface<BadFile> {};

// When the file as a whole cannot be used, the store starts empty, moves on with defaults and can
// be written again. The second store proves that the recovery is finished: it reads 3, reports
// nothing, and there is still one backup and one warning.
TEST_P(SettingsStoreBadFile, IsKeptAsideAndPlayGoesOnWithDefaults) {
  writeFile(file_, GetParam().contents);
  log::Capture cap;
  {
    SettingsStore s(file_);
    EXPECT_TRUE(s.recoveredFromCorruption());
    EXPECT_FALSE(s.hasKey("a"));
    EXPECT_EQ(s.getInt("a", 7), 7);
    ASSERT_FALSE(s.backupPath().empty());
    EXPECT_TRUE(s.backupPath().filename().string().starts_with("settings.json.bad-"));
    EXPECT_EQ(readFile(s.backupPath()), GetParam().contents) << "the bad file is kept byte for byte";
    EXPECT_EQ(cap.count("could not be read"), 1);
    EXPECT_TRUE(s.setInt("a", 3));
  }
  SettingsStore s(file_);
  EXPECT_FALSE(s.recoveredFromCorruption()) << "told once: the next start reads the new file";
  EXPECT_EQ(s.getInt("a"), 3);
  EXPECT_EQ(filesStartingWith(dir_.path(), "settings.json.bad-").size(), 1u);
  EXPECT_EQ(cap.count("could not be read"), 1);
}

// NulThenGarbage and TrailingBytes both begin with a complete object, so a reader that stopped
// after the first value would wrongly accept "a". LargerThanTheCap is over 5 MiB and is rejected
// whole, unlike a single text that is too long, which costs only its own key.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsStoreBadFile,
    ::testing::Values(BadFile{"Empty", ""}, BadFile{"Truncated", "{\"a\": 1, \"b\": \"unfinish"},
                      BadFile{"Garbage", std::string("\x00\x01\xff{{", 5)}, BadFile{"NotAnObject", "[1, 2]"},
                      BadFile{"InvalidUtf8", "{\"a\": \"\xff\"}"},
                      BadFile{"NulThenGarbage", std::string("{\"a\": 1}\0garbage", 17)},
                      BadFile{"TrailingBytes", "{\"a\": 1} {\"b\": 2}"},
                      BadFile{"LargerThanTheCap", "{\"a\": \"" + std::string(5 << 20, 'x') + "\"}"}),
    [](const auto& info) { return std::string(info.param.name); });

// One unusable value costs only itself: every other value stays, the original is kept aside, and one
// warning names what was dropped.
class SettingsStoreBadValue : public SettingsStoreTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(SettingsStoreBadValue, IsDroppedAloneWithOneWarningAndTheOriginalKept) {
  // The bad value sits between good ones, so keys on both sides of it must survive. IntTooBig, for
  // example, yields "volume": 0.5, "bad": 99999999999, "name": "Ann".
  const std::string original =
      "{\"level\": 3, \"volume\": 0.5, \"bad\": " + GetParam().contents + ", \"name\": \"Ann\"}";
  writeFile(file_, original);
  log::Capture cap;
  {
    SettingsStore s(file_);
    EXPECT_EQ(s.getInt("level"), 3);
    EXPECT_EQ(s.getFloat("volume"), 0.5f);
    EXPECT_EQ(s.getString("name"), "Ann");
    EXPECT_FALSE(s.hasKey("bad"));
    EXPECT_TRUE(s.recoveredFromCorruption());
    ASSERT_FALSE(s.backupPath().empty());
    EXPECT_EQ(readFile(s.backupPath()), original);
    EXPECT_EQ(cap.count("dropped values that cannot be used: 'bad'"), 1);
    // No other line may be logged, so dropping a value is not also reported as an unreadable file.
    EXPECT_EQ(cap.lines().size(), 1u);
  }
  SettingsStore again(file_);
  EXPECT_FALSE(again.recoveredFromCorruption()) << "the good values were saved as a clean file";
  EXPECT_EQ(again.getInt("level"), 3);
  EXPECT_EQ(again.getString("name"), "Ann");
  EXPECT_FALSE(again.hasKey("bad"));
}

// Numbers must fit the type they would be read as: -2147483649 is one below the smallest 32-bit
// int, and 1e300 is far above the largest float, about 3.4e38. The text is 65 << 10 = 66560 bytes,
// over the limit of 65536.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsStoreBadValue,
                         ::testing::Values(BadFile{"Boolean", "true"}, BadFile{"Null", "null"},
                                           BadFile{"Nested", "{\"b\": 1}"}, BadFile{"List", "[1, 2]"},
                                           BadFile{"IntTooBig", "99999999999"}, BadFile{"IntTooSmall", "-2147483649"},
                                           BadFile{"HugeUnsigned", "18446744073709551615"},
                                           BadFile{"FloatTooBig", "1e300"},
                                           BadFile{"TextLongerThanTheCap", "\"" + std::string(65 << 10, 'x') + "\""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, AValueOfAnotherKindIsReportedOnceWhenRead) {
  // Both values are of kinds the store supports, so loading accepts them. The mismatch only shows
  // when the game asks for another type, and the getter then returns its default.
  writeFile(file_, "{\"volume\": \"loud\", \"level\": 2.5}");
  log::Capture cap;
  SettingsStore s(file_);
  EXPECT_FALSE(s.recoveredFromCorruption());
  EXPECT_EQ(s.getFloat("volume", 0.75f), 0.75f);
  EXPECT_EQ(s.getFloat("volume", 0.75f), 0.75f);
  // 2.5 is not rounded or cut to 2; the default 1 comes back.
  EXPECT_EQ(s.getInt("level", 1), 1);
  EXPECT_EQ(cap.count("setting 'volume'"), 1);
  EXPECT_EQ(cap.count("setting 'level'"), 1);
  // Once the game stores its own value there is nothing to report.
  s.setInt("level", 4);
  // The stored value is now the integer 4, yet a float read still gives the default 1. This time
  // the mismatch adds no warning, and the count stays at 1.
  EXPECT_EQ(s.getFloat("level", 1), 1);
  EXPECT_EQ(cap.count("setting 'level'"), 1);
}

TEST_F(SettingsStoreTest, UnreadableFileIsKeptAside) {
  fs::create_directory(file_);  // reading a folder fails as it would for a damaged file
  writeFile(file_ / "inside", "kept");
  SettingsStore s(file_);
  EXPECT_TRUE(s.recoveredFromCorruption());
  // The folder is kept aside with its contents, which frees the path for a new settings file.
  EXPECT_EQ(readFile(s.backupPath() / "inside"), "kept");
  EXPECT_TRUE(s.setInt("a", 1));
  EXPECT_EQ(SettingsStore(file_).getInt("a"), 1);
}

TEST_F(SettingsStoreTest, RepeatedCorruptionKeepsEveryBackup) {
  for (int i = 0; i < 3; ++i) {
    writeFile(file_, "broken " + std::to_string(i));
    // The temporary store is gone at the end of this line, so each round is a fresh start that
    // finds one broken file.
    EXPECT_TRUE(SettingsStore(file_).recoveredFromCorruption());
    fs::remove(file_);
  }
  auto backups = filesStartingWith(dir_.path(), "settings.json.bad-");
  ASSERT_EQ(backups.size(), 3u) << "backups made within one second must not overwrite each other";
  std::set<std::string> contents;
  // A set, because the listing has no fixed order; three different texts also show that no backup
  // replaced another.
  for (auto& b : backups) contents.insert(readFile(b));
  EXPECT_EQ(contents, (std::set<std::string>{"broken 0", "broken 1", "broken 2"}));
}

TEST_F(SettingsStoreTest, ReadsCommentsInAHandEditedFile) {
  writeFile(file_, "{\n  // set by hand\n  \"volume\": 0.25, \"name\": \"Ann\", \"level\": 3\n}\n");
  SettingsStore s(file_);
  EXPECT_FALSE(s.recoveredFromCorruption());
  EXPECT_EQ(s.getFloat("volume"), 0.25f);
  EXPECT_EQ(s.getString("name"), "Ann");
  EXPECT_EQ(s.getInt("level"), 3);
}

TEST_F(SettingsStoreTest, FailedSaveIsReportedAndRetried) {
  fs::path sub = dir_ / "sub";
  fs::create_directory(sub);
  SettingsStore s(sub / "settings.json");
  // Takes the folder away after the store has loaded, so the automatic save inside setInt has
  // nowhere to write.
  fs::remove_all(sub);
  log::Capture cap;
  // The result tells whether the value was accepted, not whether it reached the disk; dirty()
  // tells that.
  EXPECT_TRUE(s.setInt("a", 1)) << "the value is held in memory";
  EXPECT_TRUE(s.dirty());
  EXPECT_FALSE(s.save());
  EXPECT_TRUE(cap.contains("cannot save settings"));
  fs::create_directory(sub);
  // Nothing is set again in between: the pending change is still held and is written as soon as
  // the folder is back.
  EXPECT_TRUE(s.save());
  EXPECT_EQ(SettingsStore(sub / "settings.json").getInt("a"), 1);
}

// Temporary files carry the writer's process id in their name. A file is removed on load when that
// process is gone or the file is old, and kept when its writer runs or is unknown and the file is
// fresh. Files belonging to another settings name are not touched.
TEST_F(SettingsStoreTest, OnlyStaleTemporaryFilesAreCleanedUpOnLoad) {
  { SettingsStore(file_).setInt("a", 1); }
  // A writer that is still running (another instance in the middle of its save)...
  pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  // The child only has to exist while the store loads. The alarm ends it after 30 seconds should
  // the parent never reach the kill below.
  if (writer == 0) {
    ::alarm(30);
    ::pause();
    ::_exit(0);
  }
  // ...and one that is gone: a child that has exited and been reaped.
  pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  // _exit skips destructors, so the child does not run the cleanup of objects that belong to the
  // parent, such as dir_. Reaping it then frees its process id, which makes it count as gone.
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);

  const std::string live = "settings.json.tmp-" + std::to_string(writer) + "-abc123";
  const std::string dead = "settings.json.tmp-" + std::to_string(gone) + "-abc123";
  const std::string liveButOld = "settings.json.tmp-" + std::to_string(writer) + "-old123";
  for (const auto& name : {live, dead, liveButOld, std::string("settings.json.tmp-nopid"),
                           std::string("settings.json.tmp-oldnopid"), std::string("other.json.tmp-1-abc123")})
    writeFile(dir_ / name, "{\"a\": 2, \"half");
  // Two minutes is past the one-minute limit on age, which applies even if the named process is
  // still running.
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(2);
  fs::last_write_time(dir_ / liveButOld, old);
  fs::last_write_time(dir_ / "settings.json.tmp-oldnopid", old);

  SettingsStore s(file_);
  EXPECT_EQ(s.getInt("a"), 1);
  EXPECT_TRUE(fs::exists(dir_ / live)) << "the running writer's file is left for it to rename";
  EXPECT_TRUE(fs::exists(dir_ / "settings.json.tmp-nopid")) << "a fresh file of unknown writer may be in use";
  EXPECT_FALSE(fs::exists(dir_ / dead));
  EXPECT_FALSE(fs::exists(dir_ / liveButOld)) << "no save takes a minute";
  EXPECT_FALSE(fs::exists(dir_ / "settings.json.tmp-oldnopid"));
  EXPECT_TRUE(fs::exists(dir_ / "other.json.tmp-1-abc123"));
  ::kill(writer, SIGKILL);
  ::waitpid(writer, nullptr, 0);
}

// A large file (16 texts of 60 KiB), marked with its generation so that a torn or mixed file is
// recognised.
constexpr int kBlobs = 16;
// The letter moves on with both generation and part, so neighbours differ: generation 25, part 3
// gives (25 + 3) % 26 = 2, the letter c. At 60 << 10 = 61440 bytes plus a short prefix, each text
// stays under the limit of 65536.
std::string blobFor(int gen, int part) {
  return "gen " + std::to_string(gen) + ":" + std::string(60 << 10, static_cast<char>('a' + (gen + part) % 26));
}
void setBlobs(SettingsStore& s, int gen) {
  for (int part = 0; part < kBlobs; ++part) s.setString("blob" + std::to_string(part), blobFor(gen, part));
}
// Rebuilds each expected text from the generation alone, so one part left from another save is
// enough to fail.
bool blobsAre(const SettingsStore& s, int gen) {
  for (int part = 0; part < kBlobs; ++part)
    if (s.getString("blob" + std::to_string(part)) != blobFor(gen, part)) return false;
  return true;
}

// A child saves one generation after another until it is killed at a random moment; the parent
// then checks that the file holds one complete generation, never older than the last one seen. The
// next child goes on from there.
TEST_F(SettingsStoreTest, KillingTheProcessMidSaveNeverLeavesABrokenFile) {
  // One load-set-save cycle, timed, so that kills spread over a few cycles however fast this
  // machine (or a sanitizer build) is.
  auto started = std::chrono::steady_clock::now();
  {
    SettingsStore s(file_);
    s.setAutoSave(false);
    s.setInt("gen", 0);
    setBlobs(s, 0);
    ASSERT_TRUE(s.save());
  }
  auto cycle = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  // A fixed seed, so a failure can be run again as it was; BONEBOX_KILL_SEED tries another.
  unsigned seed = 1224;
  if (const char* s = std::getenv("BONEBOX_KILL_SEED")) seed = static_cast<unsigned>(std::strtoul(s, nullptr, 10));
  std::printf("[          ] kill delays from seed %u (BONEBOX_KILL_SEED)\n", seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  // Up to four cycles, so a kill may land before the first save, during one, or between two.
  std::uniform_int_distribution<long> delayUs(0, 4 * cycle.count());
  int lastGen = 0, kills = 0, midWriteKills = 0;
  // Keep going until several kills have landed while a temporary file was being written (the
  // dangerous moment), so the test is known to have exercised it.
  while (kills < 300 && midWriteKills < 5) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::alarm(30);  // never outlive a parent that failed to kill us
      // The child leaves only through _exit or the kill. Codes 3 and 4 tell a damaged file from a
      // failed save, and show up in the status printed by the parent.
      SettingsStore s(file_);
      if (s.recoveredFromCorruption()) ::_exit(3);
      s.setAutoSave(false);
      for (int gen = s.getInt("gen");;) {
        ++gen;
        s.setInt("gen", gen);
        setBlobs(s, gen);
        if (!s.save()) ::_exit(4);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Any other end means that the child met an error or ran into its alarm, so this round proved
    // nothing about kills.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child exited on its own: " << status;
    ++kills;
    // A temporary file left behind shows that the save was cut short. This has to be counted
    // before the store below is opened, because loading removes the files of dead writers; that
    // also keeps one leftover from being counted twice.
    if (!filesStartingWith(dir_.path(), "settings.json.tmp-").empty()) ++midWriteKills;

    // Parsed without the store first, so that no recovery by the store can hide a broken file.
    auto j = nlohmann::json::parse(readFile(file_), nullptr, false);
    ASSERT_TRUE(j.is_object()) << "after kill " << kills;
    SettingsStore s(file_);
    ASSERT_FALSE(s.recoveredFromCorruption()) << "after kill " << kills;
    int gen = s.getInt("gen", -1);
    // Equal is allowed: a child killed before its first save leaves the generation as it was.
    ASSERT_GE(gen, lastGen) << "an older file came back after kill " << kills;
    ASSERT_TRUE(blobsAre(s, gen)) << "mixed contents after kill " << kills;
    lastGen = gen;
  }
  // The loop may also stop at 300 kills, so this makes sure that the dangerous moment was hit at
  // least once.
  EXPECT_GE(midWriteKills, 1) << "no kill landed during a write in " << kills << " tries";
  EXPECT_GT(lastGen, 0) << "the child never completed a save";
  // lastGen doubles as the number of saves, since generations start at 0 and each child adds one
  // per save to the number it loaded.
  std::printf("[          ] %d kills, %d during a write, %d saves completed\n", kills, midWriteKills, lastGen);
}

}  // namespace
}  // namespace bb
