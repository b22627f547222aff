#pragma once
// Splitting a simple polygon into convex pieces small enough for Box2D (at most 8 vertices):
// ear clipping into triangles, then Hertel–Mehlhorn merging of neighbours while the union stays
// convex. Input may wind either way and may hold repeated or collinear points; what cannot form
// an area gives no pieces rather than a crash. A self-crossing outline still ends (the clipper
// falls back to the most convex corner) but its pieces then only approximate it.
#include <glm/vec2.hpp>

#include <vector>

namespace bb {

// Twice-signed area halved: positive for counter-clockwise winding.
float signedArea(const std::vector<glm::vec2>& polygon);

// Drops repeated points (closer than weldDistance), collinear middle points and a closing point
// equal to the first; returns the outline counter-clockwise. Fewer than 3 points: nothing left.
std::vector<glm::vec2> cleanPolygon(const std::vector<glm::vec2>& polygon, float weldDistance = 1e-4f);

// Convex pieces, each counter-clockwise with 3..maxVertices points, covering the polygon.
std::vector<std::vector<glm::vec2>> decomposePolygon(const std::vector<glm::vec2>& polygon, int maxVertices = 8);

}  // namespace bb
