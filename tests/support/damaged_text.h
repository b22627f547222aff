#pragma once
// Damaged copies of a good file's text, for the tests that loaders fail cleanly: every third copy
// is cut short at a random length, the others have one to four bytes changed to characters that
// matter to JSON (and a NUL and a byte that is not UTF-8). The same seed gives the same copies.
#include <cstddef>
#include <cstdint>
#include <string>

namespace bb::test {

// Calls visit(round, text) for `rounds` damaged copies of `good` (which must not be empty).
template <class Visit>
void forEachDamagedCopy(const std::string& good, uint64_t seed, int rounds, Visit&& visit) {
  uint64_t state = seed;
  auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::size_t>(state >> 33);
  };
  static constexpr char kJunk[] = {'"', '{', '}', '[', ']', ',', ':', '-', '9', 'e', '.', '0', 'Z', '\\', '\0', '\xff'};
  for (int round = 0; round < rounds; ++round) {
    std::string text = good;
    if (round % 3 == 0) {
      text.resize(next() % text.size());
    } else {
      for (int k = 0; k < 1 + round % 4; ++k) text[next() % text.size()] = kJunk[next() % sizeof kJunk];
    }
    visit(round, text);
  }
}

}  // namespace bb::test
