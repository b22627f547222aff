/*
 * Splits convex polygons with a directed segment and works out which results still hang together.
 * cutPart measures how far the vertices lie from the line, checks that the segment spans the
 * polygon, and has clipHalf walk the outline once per side. The cut flags set on the way make
 * partsTouch refuse contact along those edges, and connectedGroups joins the remaining contacts
 * into pieces. Cuts must therefore come before grouping, and the counter-clockwise order set by
 * makePart must hold throughout.
 */
#include "engine/slicer/slice_geometry.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace bb::slicer {

namespace {

float cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

enum Class : int8_t { Out = -1, On = 0, In = 1 };

// One half of a part: the points whose side value is >= 0 after multiplying by `keep`.
// Each emitted point carries the cut flag of the edge that leaves it.
ConvexPart clipHalf(const ConvexPart& part, const std::vector<float>& side, float keep) {
  // A `keep` of -1 flips the signs, so the same walk serves either half and preserves the winding.
  const std::size_t n = part.size();
  std::vector<Class> cls(n);
  for (std::size_t i = 0; i < n; ++i) {
    const float v = side[i] * keep;
    cls[i] = v > kOnLineEpsilon ? In : (v < -kOnLineEpsilon ? Out : On);
  }
  ConvexPart out;
  out.source = part.source;
  auto emit = [&](glm::vec2 p, glm::vec2 uv, uint8_t cut) {
    out.points.push_back(p);
    out.uvs.push_back(uv);
    out.cutEdge.push_back(cut);
  };
  auto crossing = [&](std::size_t i, std::size_t j, uint8_t cut) {
    // The distances have opposite signs here, so the divisor cannot be zero: 1 and -3 give t = 1 /
    // 4. Both halves use the same i, j and unscaled distances, so they get the same point and
    // leave no gap.
    const float t = side[i] / (side[i] - side[j]);
    emit(part.points[i] + (part.points[j] - part.points[i]) * t, part.uvs[i] + (part.uvs[j] - part.uvs[i]) * t, cut);
  };
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i + 1) % n;
    const Class c = cls[i], nx = cls[j];
    const uint8_t own = part.cutEdge[i];
    if (c == In) {
      emit(part.points[i], part.uvs[i], own);
      if (nx == Out) crossing(i, j, 1);  // from here the edge runs along the cut
    } else if (c == On) {
      // Leaving towards the far side: the edge from here runs along the cut.
      emit(part.points[i], part.uvs[i], nx == Out ? uint8_t(1) : own);
    } else if (nx == In) {
      crossing(i, j, own);  // re-entering: the rest of the original edge
    }
  }
  // Points closer than the tolerance are one point; the edge leaving the later one survives.
  ConvexPart clean;
  clean.source = out.source;
  const std::size_t m = out.points.size();
  for (std::size_t i = 0; i < m; ++i) {
    const std::size_t j = (i + 1) % m;
    if (m > 1 && glm::length(out.points[j] - out.points[i]) < kOnLineEpsilon) continue;
    clean.points.push_back(out.points[i]);
    clean.uvs.push_back(out.uvs[i]);
    clean.cutEdge.push_back(out.cutEdge[i]);
  }
  // A half that collapses comes back empty, so callers must check its size before keeping it.
  if (clean.points.size() < 3) return {};
  return clean;
}

}  // namespace

float signedArea(const std::vector<glm::vec2>& polygon) {
  float a = 0;
  const std::size_t n = polygon.size();
  for (std::size_t i = 0; i < n; ++i) a += cross(polygon[i], polygon[(i + 1) % n]);
  return 0.5f * a;
}

float area(const ConvexPart& part) { return std::abs(signedArea(part.points)); }

glm::vec2 centroid(const std::vector<glm::vec2>& polygon) {
  const std::size_t n = polygon.size();
  if (n == 0) return {0, 0};
  // Relative to the first point, for precision far from the origin.
  const glm::vec2 o = polygon[0];
  float a = 0;
  glm::vec2 c(0, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const glm::vec2 p = polygon[i] - o, q = polygon[(i + 1) % n] - o;
    const float w = cross(p, q);
    a += w;
    c += (p + q) * w;
  }
  // `a` is twice the area; near zero the division below would blow up, so the mean of the points
  // is used.
  if (std::abs(a) < 1e-12f) {
    glm::vec2 mean(0, 0);
    for (auto& p : polygon) mean += p;
    return mean / static_cast<float>(n);
  }
  // The usual divisor of six areas is 3a here. A unit square starting at o gives a = 2 and c = (3,
  // 3), hence (0.5, 0.5) from o.
  return o + c / (3.0f * a);
}

// Takes the farthest vertex from each edge's line and keeps the smallest of those distances. A 4 x
// 1 rectangle gives 1 from its long edges and 4 from its short ones, so the result is 1.
float thickness(const std::vector<glm::vec2>& polygon) {
  const std::size_t n = polygon.size();
  if (n < 3) return 0;
  float best = INFINITY;
  for (std::size_t i = 0; i < n; ++i) {
    const glm::vec2 a = polygon[i], e = polygon[(i + 1) % n] - a;
    const float len = glm::length(e);
    if (len < 1e-9f) continue;
    float far = 0;
    for (auto& p : polygon) far = std::max(far, std::abs(cross(e, p - a)) / len);
    best = std::min(best, far);
  }
  return std::isfinite(best) ? best : 0;
}

// Needs counter-clockwise order, since interior points of a clockwise polygon fail the test.
// Points on the boundary count as inside.
bool containsPoint(const std::vector<glm::vec2>& poly, glm::vec2 p) {
  const std::size_t n = poly.size();
  if (n < 3) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (cross(poly[(i + 1) % n] - poly[i], p - poly[i]) < 0) return false;
  return true;
}

ConvexPart makePart(const std::vector<glm::vec2>& points, const std::vector<glm::vec2>& uvs, int source) {
  ConvexPart p;
  p.points = points;
  p.uvs = uvs;
  p.uvs.resize(p.points.size(), glm::vec2(0));
  p.cutEdge.assign(p.points.size(), 0);
  p.source = source;
  // Points and texture coordinates must turn together to stay paired. The cut flags are all zero
  // at this moment, so they need no reversal.
  if (signedArea(p.points) < 0) {
    std::reverse(p.points.begin(), p.points.end());
    std::reverse(p.uvs.begin(), p.uvs.end());
  }
  return p;
}

CutOutcome cutPart(ConvexPart& part, glm::vec2 a, glm::vec2 b, ConvexPart& left, ConvexPart& right) {
  const std::size_t n = part.size();
  const glm::vec2 d = b - a;
  const float len = glm::length(d);
  if (n < 3 || !(len > kOnLineEpsilon)) return CutOutcome::Untouched;
  const glm::vec2 u = d / len;
  std::vector<float> side(n);
  bool pos = false, neg = false;
  for (std::size_t i = 0; i < n; ++i) {
    // With u of unit length this is a distance in local units, positive to the left of a -> b, so
    // it compares directly with the tolerance.
    side[i] = cross(u, part.points[i] - a);
    pos |= side[i] > kOnLineEpsilon;
    neg |= side[i] < -kOnLineEpsilon;
  }
  auto along = [&](glm::vec2 p) { return glm::dot(p - a, u); };
  auto within = [&](float t) { return t >= -kOnLineEpsilon && t <= len + kOnLineEpsilon; };
  if (!pos || !neg) {
    // Wholly on one side. An edge lying on the segment becomes a cut edge: the part must not
    // stay joined to what lies across it.
    for (std::size_t i = 0; i < n; ++i) {
      // `part` changes here although the outcome is Untouched. Both ends must fall within the
      // segment, so an edge it covers only partly stays unmarked.
      const std::size_t j = (i + 1) % n;
      if (std::abs(side[i]) <= kOnLineEpsilon && std::abs(side[j]) <= kOnLineEpsilon && within(along(part.points[i])) &&
          within(along(part.points[j])))
        part.cutEdge[i] = 1;
    }
    return CutOutcome::Untouched;
  }
  // Where the line crosses the part; the segment must span all of it.
  float tmin = INFINITY, tmax = -INFINITY;
  // For a square from 0 to 1, a cut from x = -1 to 2 meets it at t = 1 and 2, within its length of
  // 3. One stopping at x = 0.5 has length 1.5, so tmax = 2 fails the check below.
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i + 1) % n;
    if (std::abs(side[i]) <= kOnLineEpsilon) {
      const float t = along(part.points[i]);
      tmin = std::min(tmin, t);
      tmax = std::max(tmax, t);
    } else if ((side[i] > kOnLineEpsilon && side[j] < -kOnLineEpsilon) ||
               (side[i] < -kOnLineEpsilon && side[j] > kOnLineEpsilon)) {
      const float s = side[i] / (side[i] - side[j]);
      const float t = along(part.points[i] + (part.points[j] - part.points[i]) * s);
      tmin = std::min(tmin, t);
      tmax = std::max(tmax, t);
    }
  }
  if (!within(tmin) || !within(tmax)) return CutOutcome::Untouched;
  left = clipHalf(part, side, 1);
  right = clipHalf(part, side, -1);
  return CutOutcome::Split;
}

bool partsTouch(const ConvexPart& a, const ConvexPart& b) {
  const std::size_t na = a.size(), nb = b.size();
  for (std::size_t i = 0; i < na; ++i) {
    if (a.cutEdge[i]) continue;
    const glm::vec2 p = a.points[i], e = a.points[(i + 1) % na] - p;
    const float len = glm::length(e);
    if (len < kTouchEpsilon) continue;
    const glm::vec2 u = e / len;
    for (std::size_t k = 0; k < nb; ++k) {
      if (b.cutEdge[k]) continue;
      const glm::vec2 r = b.points[k], s = b.points[(k + 1) % nb];
      // Neighbours walk a shared edge in opposite directions.
      if (glm::dot(s - r, u) >= 0) continue;
      if (std::abs(cross(u, r - p)) > kTouchEpsilon || std::abs(cross(u, s - p)) > kTouchEpsilon) continue;
      const float tr = glm::dot(r - p, u), ts = glm::dot(s - p, u);
      // Clips b's edge to the stretch from 0 to len. With len = 2, tr = 3 and ts = 1 they share 2
      // - 1 = 1; edges meeting only at an end share 0 and do not touch.
      const float overlap = std::min(len, std::max(tr, ts)) - std::max(0.0f, std::min(tr, ts));
      if (overlap > kTouchEpsilon) return true;
    }
  }
  return false;
}

std::vector<std::vector<int>> connectedGroups(const std::vector<ConvexPart>& parts) {
  const std::size_t n = parts.size();
  std::vector<std::size_t> parent(n);
  std::iota(parent.begin(), parent.end(), std::size_t{0});
  auto root = [&](std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  // A part without points keeps an inverted infinite box, fails the overlap test against the
  // others and stays alone in its group.
  std::vector<glm::vec2> lo(n, glm::vec2(INFINITY)), hi(n, glm::vec2(-INFINITY));
  for (std::size_t i = 0; i < n; ++i)
    for (auto& p : parts[i].points) {
      lo[i] = glm::min(lo[i], p);
      hi[i] = glm::max(hi[i], p);
    }
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      if (lo[i].x > hi[j].x + kTouchEpsilon || lo[j].x > hi[i].x + kTouchEpsilon || lo[i].y > hi[j].y + kTouchEpsilon ||
          lo[j].y > hi[i].y + kTouchEpsilon)
        continue;
      if (root(i) == root(j)) continue;
      if (partsTouch(parts[i], parts[j])) parent[root(i)] = root(j);
    }
  std::vector<std::vector<int>> groups;
  std::vector<int> slot(n, -1);
  // Ascending order numbers the groups by their lowest index, so the result does not depend on
  // which root won a join.
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t r = root(i);
    if (slot[r] < 0) {
      slot[r] = static_cast<int>(groups.size());
      groups.emplace_back();
    }
    groups[static_cast<std::size_t>(slot[r])].push_back(static_cast<int>(i));
  }
  return groups;
}

}  // namespace bb::slicer
