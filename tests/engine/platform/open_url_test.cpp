#include "engine/platform/open_url.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "engine/core/log.h"
#include "tests/engine/platform/test_support.h"

namespace bb {
namespace {

namespace fs = std::filesystem;
using test::EnvVar;
using test::TempDir;

// Stands in for xdg-open: each run writes its arguments, each ended by a NUL, to its own file in
// $OPENER_RUNS (written aside and renamed, so a file that exists is complete).
const char* kOpenerScript = R"(#!/bin/sh
out="$OPENER_RUNS/run-$$"
for a in "$@"; do printf '%s\000' "$a"; done > "$out.part"
mv "$out.part" "$out"
)";

class OpenUrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(runs_);
    test::writeFile(script_, kOpenerScript);
    fs::permissions(script_, fs::perms::owner_all);
    setUrlOpener(script_.string());
  }
  void TearDown() override { setUrlOpener(""); }

  std::vector<fs::path> runs() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(runs_)) {
      if (e.path().extension() != ".part") out.push_back(e.path());
    }
    return out;
  }

  // Waits for the opener to have run `n` times in all; the opener is not waited for by openUrl.
  std::vector<fs::path> waitForRuns(size_t n) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (runs().size() < n && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return runs();
  }

  static std::vector<std::string> argsOf(const fs::path& run) {
    std::string raw = test::readFile(run);
    std::vector<std::string> args;
    for (size_t start = 0, end; (end = raw.find('\0', start)) != std::string::npos; start = end + 1) {
      args.push_back(raw.substr(start, end - start));
    }
    return args;
  }

  // Openers are orphaned on purpose (see openUrl); while this guard lives they are adopted by the
  // test instead of init, so the test can wait until every opener it caused has finished.
  struct AdoptOpeners {
    AdoptOpeners() { EXPECT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }
    ~AdoptOpeners() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
    // Reaps adopted openers until none is left; false when one still runs at the deadline.
    static bool waitForAll() {
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      for (;;) {
        int status;
        pid_t pid = ::waitpid(-1, &status, WNOHANG);
        if (pid < 0 && errno == ECHILD) return true;
        if (pid > 0) continue;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
  };

  static void expectNoChildLeft() {
    int status;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD) << "a child of ours is left to reap";
  }

  TempDir dir_;
  fs::path runs_ = dir_ / "runs";
  fs::path script_ = dir_ / "opener.sh";
  EnvVar runsVar_{"OPENER_RUNS", runs_.string()};
};

TEST_F(OpenUrlTest, PassesTheAddressUnchangedAsOneArgument) {
  const std::string trap = (dir_ / "pwned").string();
  const std::vector<std::string> urls = {
      "https://example.com/",
      "HTTP://Example.COM/Path?q=1#frag",
      "https://example.com/a b  c;echo hi;$(touch " + trap + ")`touch " + trap + "`&x=1|y>z<w",
      "https://example.com/'single' \"double\" \\back * ? ~ !",
      "https://例え.jp/パス?q=骨",
  };
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    ASSERT_TRUE(openUrl(url));
    expectNoChildLeft();
    auto got = waitForRuns(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(argsOf(got[0]), std::vector<std::string>{url});
    fs::remove(got[0]);
  }
  EXPECT_FALSE(fs::exists(trap)) << "the address went through a shell";
}

TEST_F(OpenUrlTest, RefusesAnythingButPlainWebAddresses) {
  const std::vector<std::string> refused = {
      "file:///etc/passwd",
      "javascript:alert(1)",
      "data:text/html,<script>alert(1)</script>",
      "ftp://example.com/",
      "",
      "http://",
      "https:///no-host",
      "http:/example.com",
      "httpx://example.com",
      " https://example.com",
      "-https://example.com",
      "https://example.com/\nInjected: line",
      "https://example.com/\r",
      "https://exa\tmple.com",
      std::string("https://example.com/\0tail", 25),
      "https://example.com/\x7f",
      "https://example.com/\x1b[31m",
  };
  AdoptOpeners adopt;
  log::Capture cap;
  for (const std::string& url : refused) {
    EXPECT_FALSE(openUrl(url)) << url;
    EXPECT_FALSE(isOpenableUrl(url)) << url;
  }
  EXPECT_EQ(cap.count("refused to open"), static_cast<int>(refused.size()));
  for (const auto& line : cap.lines()) {
    EXPECT_EQ(line.text.find_first_of("\n\r\x1b"), std::string::npos) << "raw control character logged";
  }
  // A good address afterwards is the only thing the opener ever saw.
  ASSERT_TRUE(openUrl("https://example.com/fence"));
  // Every opener started so far is our child now: once all have exited, a stray one would have
  // left its run.
  ASSERT_TRUE(AdoptOpeners::waitForAll()) << "an opener is still running";
  auto got = runs();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(argsOf(got[0]), std::vector<std::string>{"https://example.com/fence"});
}

TEST_F(OpenUrlTest, OpenerComesFromTheEnvironmentUnlessSet) {
  setUrlOpener("");
  test::AppNamesGuard names(test::testAppNames());
  EnvVar opener("TESTAPP_URL_OPENER", script_.string());
  ASSERT_TRUE(openUrl("https://example.com/env"));
  auto got = waitForRuns(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(argsOf(got[0]), std::vector<std::string>{"https://example.com/env"});
}

TEST_F(OpenUrlTest, AnOpenerThatCannotStartIsAFailure) {
  log::Capture cap;
  setUrlOpener((dir_ / "no-such-opener").string());
  EXPECT_FALSE(openUrl("https://example.com/"));
  EXPECT_TRUE(cap.contains("cannot open"));
  expectNoChildLeft();
}

}  // namespace
}  // namespace bb
