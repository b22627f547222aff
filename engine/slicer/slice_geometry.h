#pragma once
// The geometry under the sprite slicer: convex parts carrying texture coordinates, split by a
// cut segment, and grouped back into connected pieces.
//
// A part is a convex polygon (counter-clockwise) in its object's local units. Each point has the
// texture coordinate that the art shows there; since texture coordinates are an affine map of
// the position, a point made on an edge by a cut gets the interpolated coordinate and the art
// on both sides of a cut lines up exactly. Every edge remembers whether a cut made it: two parts
// touch (belong to one piece) only along edges that no cut made.
#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace bb::slicer {

struct ConvexPart {
  std::vector<glm::vec2> points;  // counter-clockwise
  std::vector<glm::vec2> uvs;     // one per point
  std::vector<uint8_t> cutEdge;   // per edge i (points[i] -> points[i+1]): made by a cut
  int source = 0;                 // which renderer of the cut object it shows (sprite, tint, order)

  std::size_t size() const { return points.size(); }
};

// Positive for counter-clockwise.
float signedArea(const std::vector<glm::vec2>& polygon);
float area(const ConvexPart& part);
glm::vec2 centroid(const std::vector<glm::vec2>& polygon);
// Smallest width of a convex polygon measured across its longest edge: what decides whether the
// physics can still build a shape from it.
float thickness(const std::vector<glm::vec2>& polygon);
bool containsPoint(const std::vector<glm::vec2>& convexCcw, glm::vec2 p);

// Tolerances in local units. Cut positions closer than this to a vertex snap to it, so a cut
// through a corner does not leave a sliver of zero width.
inline constexpr float kOnLineEpsilon = 1e-5f;
inline constexpr float kTouchEpsilon = 1e-4f;

// What a cut segment did to one part.
enum class CutOutcome {
  Untouched,  // the part lies on one side (or the segment does not reach across it)
  Split,      // left and right hold the two halves
};

// Cuts a part along the segment from a to b. The part is split only where the segment crosses
// it completely: a segment that ends inside a part leaves it whole, as a crack that did not run
// through. An edge lying on the segment is marked as cut, so the part no longer joins what lies
// across it. `left` is the side to the left of a -> b.
CutOutcome cutPart(ConvexPart& part, glm::vec2 a, glm::vec2 b, ConvexPart& left, ConvexPart& right);

// Parts that touch along an edge no cut made, grouped; each group lists indices into `parts`.
std::vector<std::vector<int>> connectedGroups(const std::vector<ConvexPart>& parts);

// True when the two parts share a stretch of an edge that no cut made.
bool partsTouch(const ConvexPart& a, const ConvexPart& b);

// A part from a convex polygon of either winding (turned counter-clockwise) and its texture
// coordinates, with no edge marked as cut.
ConvexPart makePart(const std::vector<glm::vec2>& points, const std::vector<glm::vec2>& uvs, int source);

}  // namespace bb::slicer
