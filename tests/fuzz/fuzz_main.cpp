// One libFuzzer binary per loader: BONEBOX_FUZZ_TARGET names the function in fuzz_targets.h.
#include "tests/fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bb::fuzz::BONEBOX_FUZZ_TARGET(data, size);
  return 0;
}
