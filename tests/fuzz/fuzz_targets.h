#pragma once
// The loaders fed arbitrary bytes. Each target takes one input, runs it through the loader the way
// the game does, and returns normally whether the input was good content or was refused with the
// loader's own error; anything else (a crash, a sanitizer report, another exception) is a fault.
// The fuzzers (tests/fuzz/fuzz_main.cpp, scripts/fuzz) and the replay of saved inputs
// (replay_test.cpp) share these.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bb::fuzz {

using Target = void (*)(const std::uint8_t* data, std::size_t size);

struct NamedTarget {
  const char* name;  // also the folder under tests/fuzz/regressions/
  Target run;
};

void templates(const std::uint8_t* data, std::size_t size);
void catalogue(const std::uint8_t* data, std::size_t size);
void maps(const std::uint8_t* data, std::size_t size);
void pixelArt(const std::uint8_t* data, std::size_t size);
void soundRecipes(const std::uint8_t* data, std::size_t size);
void scenarios(const std::uint8_t* data, std::size_t size);
void settingsStore(const std::uint8_t* data, std::size_t size);

const std::vector<NamedTarget>& targets();

}  // namespace bb::fuzz
