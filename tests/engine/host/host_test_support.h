#pragma once
// Helpers shared by the host's tests: a fresh folder per test, a PNG read back, and a component
// that runs a callback in every update. The including source defines STB_IMAGE_IMPLEMENTATION
// first, once per test program.
#include "engine/assets/color32.h"
#include "engine/core/engine.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bb::test {

struct TempFolder {
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("bonebox-host-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TempFolder() { std::filesystem::create_directories(path); }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

struct Png {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  explicit Png(const std::filesystem::path& p) {
    int n = 0;
    unsigned char* data = stbi_load(p.string().c_str(), &w, &h, &n, 4);
    if (data) rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
  }
  // (x, y) from the TOP-left, as the file stores it.
  Color32 at(int x, int y) const {
    const unsigned char* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

// Runs a callback in every update, for counting frames and driving the loop from inside.
struct EachFrame : Component {
  BB_COMPONENT(EachFrame)
 public:
  std::function<void(EachFrame&)> f;
  int frames = 0;
  void update() override {
    ++frames;
    if (f) f(*this);
  }
};

}  // namespace bb::test
