// Inputs the fuzzers once crashed a loader with, kept under tests/fuzz/regressions/<target>/ and
// replayed here in the normal build, so a fixed fault stays fixed. Each target also replays a few
// inputs of every kind, so a target that itself breaks is noticed without a fuzzer.
#include "tests/fuzz/fuzz_targets.h"

#include <gtest/gtest.h>

#include "tests/engine/platform/test_support.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace bb::fuzz {
namespace {

namespace fs = std::filesystem;

using bb::test::readFile;

void run(Target target, const std::string& input) {
  target(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

}  // namespace

void PrintTo(const NamedTarget& t, std::ostream* out) { *out << t.name; }

namespace {

class FuzzReplay : public ::testing::TestWithParam<NamedTarget> {};

TEST_P(FuzzReplay, SavedCrashInputsAndOddInputsPassQuietly) {
  const NamedTarget& t = GetParam();
  for (const std::string& input : {std::string(), std::string("{"), std::string("[]"), std::string("{}"),
                                   std::string("\0\xff", 2), std::string("{\"a\": 1}\0x", 10)}) {
    SCOPED_TRACE(testing::PrintToString(input));
    run(t.run, input);
  }
  const fs::path dir = fs::path(BONEBOX_SOURCE_DIR) / "tests/fuzz/regressions" / t.name;
  if (!fs::is_directory(dir)) return;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!entry.is_regular_file() || entry.path().filename() == "README.md") continue;
    SCOPED_TRACE(entry.path().string());
    run(t.run, readFile(entry.path()));
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(targets()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bb::fuzz
