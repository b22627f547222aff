/*
 * Checks the engine's 2D angle, rotation, clamping and finiteness helpers against known values.
 * One table of directions runs through a parameterized test, while conversions and clamps have
 * plain tests of their own. Both parts feed in NaN and infinity, which must come out as ordinary
 * numbers or be reported as not finite.
 */
#include "engine/core/math.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace bb {
namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct AngleCase {
  const char* name;
  glm::vec2 direction;
  float degrees;
};
// GoogleTest finds this overload by argument-dependent lookup, so a failure shows the case's name
// and not the struct's raw bytes.
void PrintTo(const AngleCase& c, std::ostream* os) { *os << c.name; }

class AngleOf : public ::testing::TestWithParam<AngleCase> {};

// Angles run counterclockwise from +x, with left at 180 and down at -90. The cut-off counts as no
// direction: {0, 1e-5f} gives 0, while {0, 2e-5f} gives 90.
TEST_P(AngleOf, IsTheDirectionsAngleInDegreesAndZeroWithoutADirection) {
  const AngleCase& c = GetParam();
  EXPECT_NEAR(angleOf(c.direction), c.degrees, 1e-4f);
  EXPECT_EQ(lookRotation(c.direction), angleOf(c.direction));
}

INSTANTIATE_TEST_SUITE_P(Cases, AngleOf,
                         ::testing::Values(AngleCase{"Right", {1, 0}, 0}, AngleCase{"Up", {0, 2}, 90},
                                           AngleCase{"Left", {-3, 0}, 180}, AngleCase{"Down", {0, -1}, -90},
                                           AngleCase{"UpLeft", {-1, 1}, 135},
                                           AngleCase{"ShortButLongerThanTheLimit", {0, 2e-5f}, 90},
                                           AngleCase{"AtTheLimitCountsAsZero", {0, 1e-5f}, 0},
                                           AngleCase{"Zero", {0, 0}, 0}, AngleCase{"TinyNoise", {-1e-6f, -1e-6f}, 0},
                                           AngleCase{"NotANumber", {kNan, 1}, 0}, AngleCase{"Infinite", {kInf, 1}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Math, DegreesAndRadiansConvertBothWays) {
  EXPECT_FLOAT_EQ(toRadians(180), std::numbers::pi_v<float>);
  EXPECT_FLOAT_EQ(toDegrees(std::numbers::pi_v<float> / 2), 90);
  EXPECT_NEAR(toDegrees(toRadians(-37.5f)), -37.5f, 1e-5f);
  const glm::vec2 d = directionOf(90);
  EXPECT_NEAR(d.x, 0, 1e-6f);
  EXPECT_NEAR(d.y, 1, 1e-6f);
  const glm::vec2 r = rotated({2, 0}, 90);
  EXPECT_NEAR(r.x, 0, 1e-6f);
  EXPECT_NEAR(r.y, 2, 1e-6f);
  EXPECT_NEAR(angleOf(directionOf(-135)), -135, 1e-4f);
}

TEST(Math, ClampingAndFiniteChecksSettleNotANumber) {
  EXPECT_EQ(clamp01(-0.5f), 0);
  EXPECT_EQ(clamp01(0.25f), 0.25f);
  EXPECT_EQ(clamp01(7), 1);
  EXPECT_EQ(clamp01(kNan), 0) << "a NaN fraction must not spread";
  EXPECT_EQ(clamp01(kInf), 1);
  // NaN settles on the lower bound, 2, just as minus infinity does by being below the range.
  EXPECT_EQ(clampFinite(kNan, 2, 3), 2);
  EXPECT_EQ(clampFinite(-kInf, 2, 3), 2);

  EXPECT_TRUE(isFinite(glm::vec2(1, -1)));
  EXPECT_FALSE(isFinite(glm::vec2(1, kNan)));
  EXPECT_FALSE(isFinite(glm::vec2(-kInf, 0)));
  EXPECT_EQ(finiteOr(kNan, 4), 4);
  EXPECT_EQ(finiteOr(-2, 4), -2);
  // One infinite component makes the whole vector fall back; the finite y of 0 is not kept.
  EXPECT_EQ(finiteOr(glm::vec2(kInf, 0), glm::vec2(1, 2)), glm::vec2(1, 2));
}

}  // namespace
}  // namespace bb
