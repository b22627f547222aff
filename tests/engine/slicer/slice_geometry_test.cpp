#include "engine/slicer/slice_geometry.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <cmath>
#include <ostream>

namespace bb::slicer {
namespace {

// A part whose texture coordinates are the affine map uv = (0.1 + 0.5 x, 0.2 + 0.25 y): any point
// made by a cut must keep to the same map, or the art would shift across the cut.
glm::vec2 uvAt(glm::vec2 p) { return {0.1f + 0.5f * p.x, 0.2f + 0.25f * p.y}; }

ConvexPart partOf(std::vector<glm::vec2> pts) {
  std::vector<glm::vec2> uvs;
  for (auto p : pts) uvs.push_back(uvAt(p));
  return makePart(pts, uvs, 0);
}

ConvexPart square(float x0 = 0, float y0 = 0, float s = 1) {
  return partOf({{x0, y0}, {x0 + s, y0}, {x0 + s, y0 + s}, {x0, y0 + s}});
}

void expectAffineUvs(const ConvexPart& p) {
  for (std::size_t i = 0; i < p.size(); ++i) {
    EXPECT_NEAR(p.uvs[i].x, uvAt(p.points[i]).x, 1e-6f);
    EXPECT_NEAR(p.uvs[i].y, uvAt(p.points[i]).y, 1e-6f);
  }
}

int cutEdges(const ConvexPart& p) {
  int n = 0;
  for (auto c : p.cutEdge) n += c;
  return n;
}

struct CutCase {
  const char* name;
  glm::vec2 a, b;
  bool split;
  float leftArea;  // of the unit square, when split
};
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class CutSquare : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutSquare, SplitsOnlyWhereTheSegmentRunsRightThrough) {
  const CutCase& c = GetParam();
  ConvexPart sq = square();
  ConvexPart left, right;
  const CutOutcome r = cutPart(sq, c.a, c.b, left, right);
  ASSERT_EQ(r == CutOutcome::Split, c.split) << c.name;
  if (!c.split) return;
  EXPECT_NEAR(area(left), c.leftArea, 1e-5f) << c.name;
  EXPECT_NEAR(area(left) + area(right), 1.0f, 1e-5f) << c.name;
  EXPECT_GT(signedArea(left.points), 0) << "halves stay counter-clockwise";
  EXPECT_GT(signedArea(right.points), 0);
  expectAffineUvs(left);
  expectAffineUvs(right);
  EXPECT_EQ(cutEdges(left), 1) << "exactly the new edge is a cut edge";
  EXPECT_EQ(cutEdges(right), 1);
  for (const ConvexPart* h : {&left, &right})
    for (std::size_t i = 0; i < h->size(); ++i)
      EXPECT_GT(glm::length(h->points[(i + 1) % h->size()] - h->points[i]), kOnLineEpsilon) << "no zero-length edge";
}

INSTANTIATE_TEST_SUITE_P(Cases, CutSquare,
                         ::testing::Values(CutCase{"vertical through the middle", {0.5f, -1}, {0.5f, 2}, true, 0.5f},
                                           CutCase{"diagonal through two corners", {-1, -1}, {2, 2}, true, 0.5f},
                                           CutCase{"through one corner", {0, 0.5f}, {2, -0.5f}, true, 0.75f},
                                           CutCase{"off to the side", {1.5f, -1}, {1.5f, 2}, false, 0},
                                           CutCase{"ends inside the part", {0.5f, -1}, {0.5f, 0.5f}, false, 0},
                                           CutCase{"starts inside the part", {0.5f, 0.5f}, {0.5f, 3}, false, 0},
                                           CutCase{"along an edge", {0, -1}, {0, 2}, false, 0},
                                           CutCase{"a zero-length segment", {0.5f, 0.5f}, {0.5f, 0.5f}, false, 0}),
                         [](const auto& info) {
                           std::string s = info.param.name;
                           for (char& ch : s)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return s;
                         });

TEST(CutPart, AnEdgeLyingOnTheSegmentBecomesACutEdge) {
  ConvexPart sq = square();
  ConvexPart left, right;
  ASSERT_EQ(cutPart(sq, {1, -1}, {1, 2}, left, right), CutOutcome::Untouched);
  EXPECT_EQ(cutEdges(sq), 1);
  // Its neighbour across that edge no longer joins it.
  ConvexPart next = square(1, 0);
  ASSERT_EQ(cutPart(next, {1, -1}, {1, 2}, left, right), CutOutcome::Untouched);
  EXPECT_FALSE(partsTouch(sq, next));
  EXPECT_TRUE(partsTouch(square(), square(1, 0)));
}

TEST(ConnectedGroups, HalvesOfOneCutAreApartButNeighboursAlongOldEdgesStayTogether) {
  // Two triangles sharing the diagonal of the unit square, as a convex decomposition gives.
  std::vector<ConvexPart> parts{partOf({{0, 0}, {1, 0}, {1, 1}}), partOf({{0, 0}, {1, 1}, {0, 1}})};
  ASSERT_EQ(connectedGroups(parts).size(), 1u);
  // A vertical cut through both triangles: four parts, two pieces (left, right).
  std::vector<ConvexPart> cut;
  for (auto& p : parts) {
    ConvexPart l, r;
    ASSERT_EQ(cutPart(p, {0.5f, -1}, {0.5f, 2}, l, r), CutOutcome::Split);
    cut.push_back(l);
    cut.push_back(r);
  }
  auto groups = connectedGroups(cut);
  ASSERT_EQ(groups.size(), 2u);
  for (auto& g : groups) {
    ASSERT_EQ(g.size(), 2u);
    float a = 0;
    for (int i : g) a += area(cut[static_cast<std::size_t>(i)]);
    EXPECT_NEAR(a, 0.5f, 1e-5f);
    // Both parts of a piece lie on the same side of the cut.
    const float side0 = centroid(cut[static_cast<std::size_t>(g[0])].points).x - 0.5f;
    const float side1 = centroid(cut[static_cast<std::size_t>(g[1])].points).x - 0.5f;
    EXPECT_GT(side0 * side1, 0);
  }
}

TEST(ConnectedGroups, PartsTouchingOnlyAtACornerOrNotAtAllArePiecesOfTheirOwn) {
  std::vector<ConvexPart> parts{square(0, 0), square(1, 1), square(3, 0)};
  EXPECT_EQ(connectedGroups(parts).size(), 3u);
}

TEST(ConnectedGroups, AHalfCrackLeavesOnePiece) {
  // A cut that runs through the left square but stops in the right one: the left halves are
  // still joined through the right square.
  std::vector<ConvexPart> parts{square(0, 0), square(1, 0)};
  std::vector<ConvexPart> cut;
  for (auto& p : parts) {
    ConvexPart l, r;
    if (cutPart(p, {-1, 0.5f}, {1.5f, 0.5f}, l, r) == CutOutcome::Split) {
      cut.push_back(l);
      cut.push_back(r);
    } else {
      cut.push_back(p);
    }
  }
  ASSERT_EQ(cut.size(), 3u);
  EXPECT_EQ(connectedGroups(cut).size(), 1u);
}

TEST(Thickness, IsTheNarrowestWidth) {
  EXPECT_NEAR(thickness(square(0, 0, 2).points), 2, 1e-6f);
  EXPECT_NEAR(thickness({{0, 0}, {10, 0}, {10, 0.01f}, {0, 0.01f}}), 0.01f, 1e-6f);
  EXPECT_NEAR(thickness({{0, 0}, {4, 0}, {0, 3}}), 2.4f, 1e-5f);  // the height over the hypotenuse
}

}  // namespace
}  // namespace bb::slicer
