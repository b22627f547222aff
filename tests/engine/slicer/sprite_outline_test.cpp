#include "engine/slicer/sprite_outline.h"

#include "engine/slicer/slice_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace bb::slicer {
namespace {

// A mask from rows of text, top row first ('#' solid), as pixel art is written.
struct TextMask {
  int w = 0, h = 0;
  std::vector<uint8_t> cells;
  explicit TextMask(std::vector<std::string> rows) {
    h = static_cast<int>(rows.size());
    w = static_cast<int>(rows[0].size());
    cells.resize(static_cast<std::size_t>(w * h));
    for (int r = 0; r < h; ++r)
      for (int x = 0; x < w; ++x)
        cells[static_cast<std::size_t>((h - 1 - r) * w + x)] =
            rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)] == '#';
  }
  bool at(int x, int y) const { return cells[static_cast<std::size_t>(y * w + x)] != 0; }
};

TextMask disc(int size) {
  std::vector<std::string> rows;
  const float c = size / 2.0f, r = size / 2.0f - 1;
  for (int y = 0; y < size; ++y) {
    std::string row;
    for (int x = 0; x < size; ++x) row += std::hypot(x + 0.5f - c, y + 0.5f - c) <= r ? '#' : '.';
    rows.push_back(row);
  }
  return TextMask(rows);
}

float partsArea(const SpriteOutline& o) {
  float a = 0;
  for (auto& p : o.convexParts) a += std::abs(signedArea(p));
  return a;
}

bool convexCcw(const std::vector<glm::vec2>& p) {
  const std::size_t n = p.size();
  for (std::size_t i = 0; i < n; ++i) {
    const glm::vec2 a = p[i], b = p[(i + 1) % n], c = p[(i + 2) % n];
    if ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) < -1e-5f) return false;
  }
  return n >= 3;
}

// How many convex parts hold the point. Pixel centres can lie exactly on a diagonal between two
// parts, so the probe sits a hair off the centre, off every line through two grid points.
int coverCount(const SpriteOutline& o, glm::vec2 p) {
  p += glm::vec2(1.41421e-3f, 1.73205e-3f);
  int n = 0;
  for (auto& part : o.convexParts) n += containsPoint(part, p);
  return n;
}

struct ExactCase {
  const char* name;
  std::vector<std::string> rows;
  int solid;  // pixels the exact outline must enclose
  int loops;
};
void PrintTo(const ExactCase& c, std::ostream* os) { *os << c.name; }

class ExactOutline : public ::testing::TestWithParam<ExactCase> {};

// With no simplification the parts are exactly the solid pixels: same area, each solid pixel's
// centre in exactly one part, no empty pixel's centre in any.
TEST_P(ExactOutline, PartsCoverExactlyTheSolidPixels) {
  const ExactCase& c = GetParam();
  TextMask m(c.rows);
  OutlineOptions o;
  o.simplifyTolerance = 0;
  o.minComponentPixels = 1;
  SpriteOutline out = traceMask(m.cells, m.w, m.h, o);
  EXPECT_EQ(out.solidPixels, c.solid);
  EXPECT_EQ(static_cast<int>(out.outlines.size()), c.loops);
  EXPECT_NEAR(partsArea(out), static_cast<float>(c.solid), 1e-3f);
  for (auto& p : out.convexParts) {
    EXPECT_TRUE(convexCcw(p));
    EXPECT_LE(p.size(), 8u);
  }
  int covered = 0;
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) {
      const int n = coverCount(out, {x + 0.5f, y + 0.5f});
      EXPECT_LE(n, 1) << "pixel " << x << "," << y << " is in two parts";
      if (m.at(x, y)) {
        EXPECT_EQ(n, 1) << "opaque pixel " << x << "," << y << " left out";
      }
      covered += n;
    }
  EXPECT_EQ(covered, c.solid);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, ExactOutline,
    ::testing::Values(ExactCase{"full", {"####", "####", "####"}, 12, 1},
                      ExactCase{"ell", {"#...", "#...", "####"}, 6, 1},
                      ExactCase{"ring_hole_is_filled", {"#####", "#...#", "#...#", "#####"}, 20, 1},
                      ExactCase{"corner_contact_is_joined", {"##..", "##..", "..##", "..##"}, 9, 1},
                      ExactCase{"two_islands", {"##...", "##..#", "....#"}, 6, 2},
                      ExactCase{"staircase", {"#...", "##..", "###.", "####"}, 10, 1},
                      ExactCase{"empty", {"....", "...."}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpriteOutline, SpecksBelowTheMinimumAreDropped) {
  TextMask m({"##.....", "##....#", "......."});
  OutlineOptions o;
  o.simplifyTolerance = 0;
  o.minComponentPixels = 3;
  SpriteOutline out = traceMask(m.cells, m.w, m.h, o);
  EXPECT_EQ(out.opaquePixels, 5);
  EXPECT_EQ(out.solidPixels, 4);
  EXPECT_EQ(out.outlines.size(), 1u);
  EXPECT_EQ(coverCount(out, {6.5f, 1.5f}), 0);
}

// Simplified, a round shape needs far fewer parts, yet every opaque pixel stays wholly inside
// (the moved edges never clip the silhouette) and the extra area stays within the tolerance band.
TEST(SpriteOutline, SimplifiedOutlineStillHoldsEveryOpaquePixel) {
  for (int size : {12, 32, 64}) {
    TextMask m = disc(size);
    OutlineOptions exact;
    exact.simplifyTolerance = 0;
    SpriteOutline e = traceMask(m.cells, m.w, m.h, exact);
    SpriteOutline s = traceMask(m.cells, m.w, m.h, OutlineOptions{});
    ASSERT_EQ(s.outlines.size(), 1u);
    EXPECT_LT(s.outlines[0].size(), e.outlines[0].size()) << size;
    EXPECT_LE(s.convexParts.size(), e.convexParts.size()) << size;
    for (int y = 0; y < m.h; ++y)
      for (int x = 0; x < m.w; ++x) {
        if (!m.at(x, y)) continue;
        for (glm::vec2 corner : {glm::vec2(x, y), glm::vec2(x + 1, y), glm::vec2(x + 1, y + 1), glm::vec2(x, y + 1)})
          ASSERT_TRUE(polygonContains(s.outlines[0], corner, 1e-3f)) << size << ": pixel " << x << "," << y;
        ASSERT_EQ(coverCount(s, {x + 0.5f, y + 0.5f}), 1) << size << ": pixel " << x << "," << y;
      }
    const float solid = static_cast<float>(s.solidPixels);
    const float perimeter = 3.1416f * size;
    EXPECT_GE(partsArea(s), solid - 1e-2f);
    EXPECT_LE(partsArea(s), solid + perimeter * OutlineOptions{}.simplifyTolerance) << size;
  }
}

TEST(SpriteOutline, SimplifyNeverLosesAPointOfTheLoop) {
  // A comb: narrow slots between teeth, where pushing edges outwards could close the slots.
  std::vector<glm::vec2> comb{{0, 0}, {7, 0}, {7, 5}, {6, 5}, {6, 1}, {5, 1}, {5, 5}, {4, 5},
                              {4, 1}, {3, 1}, {3, 5}, {2, 5}, {2, 1}, {1, 1}, {1, 5}, {0, 5}};
  const auto out = simplifyCovering(comb, 1);
  EXPECT_GE(std::abs(signedArea(out)), std::abs(signedArea(comb)) - 1e-4f);
  for (auto p : comb) EXPECT_TRUE(polygonContains(out, p, 1e-3f));
}

}  // namespace
}  // namespace bb::slicer
