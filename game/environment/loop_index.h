#pragma once
// Wrap-around indexing over lists and arrays: index 5 of 4 elements is 1, -1 is 3, -5 is 3.
#include <cstddef>
#include <iterator>

namespace bb::game {

// i wrapped into [0, count); with count 0, i itself.
constexpr int loopId(int count, int i) {
  if (count <= 0) return i;
  if (i >= count) return i % count;
  if (i < 0) return i + count * ((-(i + 1)) / count + 1);
  return i;
}

template <class List>
int loopId(const List& list, int i) {
  return loopId(static_cast<int>(std::size(list)), i);
}

// The element at loopId(list, i); the list must not be empty.
template <class List>
decltype(auto) loop(List& list, int i) {
  return list[static_cast<std::size_t>(loopId(list, i))];
}

}  // namespace bb::game
