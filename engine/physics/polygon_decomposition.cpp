#include "engine/physics/polygon_decomposition.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace bb {
namespace {

float cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }
float length(glm::vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Turn at b going a -> b -> c, relative to the edge lengths so that the test does not depend on
// the polygon's size: > 0 left (convex for CCW), < 0 right (reflex), ~0 straight.
float turn(glm::vec2 a, glm::vec2 b, glm::vec2 c) {
  glm::vec2 e1 = b - a, e2 = c - b;
  float l = length(e1) * length(e2);
  return l > 0 ? cross(e1, e2) / l : 0.0f;
}

constexpr float kStraight = 1e-5f;  // sine of the angle below which a corner counts as straight

std::vector<glm::vec2> dropStraightCorners(std::vector<glm::vec2> p) {
  bool changed = true;
  while (changed && p.size() >= 3) {
    changed = false;
    for (std::size_t i = 0; i < p.size() && p.size() >= 3; ++i) {
      std::size_t n = p.size();
      glm::vec2 a = p[(i + n - 1) % n], b = p[i], c = p[(i + 1) % n];
      if (std::fabs(turn(a, b, c)) <= kStraight) {
        p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
        --i;
      }
    }
  }
  if (p.size() < 3) p.clear();
  return p;
}

// Inside or on the edges of the CCW triangle abc.
bool inTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
  const float eps = 1e-7f;
  return cross(b - a, p - a) >= -eps && cross(c - b, p - b) >= -eps && cross(a - c, p - c) >= -eps;
}

bool convexCCW(const std::vector<glm::vec2>& pts, const std::vector<int>& idx) {
  std::size_t n = idx.size();
  for (std::size_t i = 0; i < n; ++i) {
    glm::vec2 a = pts[static_cast<std::size_t>(idx[(i + n - 1) % n])];
    glm::vec2 b = pts[static_cast<std::size_t>(idx[i])];
    glm::vec2 c = pts[static_cast<std::size_t>(idx[(i + 1) % n])];
    if (turn(a, b, c) < -kStraight) return false;
  }
  return true;
}

int cornerCount(const std::vector<glm::vec2>& pts, const std::vector<int>& idx) {
  std::size_t n = idx.size();
  int count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    glm::vec2 a = pts[static_cast<std::size_t>(idx[(i + n - 1) % n])];
    glm::vec2 b = pts[static_cast<std::size_t>(idx[i])];
    glm::vec2 c = pts[static_cast<std::size_t>(idx[(i + 1) % n])];
    if (std::fabs(turn(a, b, c)) > kStraight) ++count;
  }
  return count;
}

std::vector<std::vector<int>> earClip(const std::vector<glm::vec2>& pts) {
  std::vector<int> v(pts.size());
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int>(i);
  std::vector<std::vector<int>> tris;
  auto at = [&](int i) { return pts[static_cast<std::size_t>(i)]; };
  while (v.size() > 3) {
    std::size_t n = v.size();
    std::size_t ear = n;
    for (std::size_t i = 0; i < n && ear == n; ++i) {
      int ia = v[(i + n - 1) % n], ib = v[i], ic = v[(i + 1) % n];
      glm::vec2 a = at(ia), b = at(ib), c = at(ic);
      if (turn(a, b, c) <= kStraight) continue;
      bool blocked = false;
      for (std::size_t j = 0; j < n && !blocked; ++j) {
        int k = v[j];
        if (k == ia || k == ib || k == ic) continue;
        glm::vec2 p = at(k);
        if (p == a || p == b || p == c) continue;  // a touching vertex of a split outline
        blocked = inTriangle(p, a, b, c);
      }
      if (!blocked) ear = i;
    }
    if (ear == n) {
      // No clean ear: the outline crosses itself or is numerically flat. Clip the most convex
      // corner anyway so that the loop always ends; a flat corner is dropped without a piece.
      float best = -2;
      for (std::size_t i = 0; i < n; ++i) {
        float t = turn(at(v[(i + n - 1) % n]), at(v[i]), at(v[(i + 1) % n]));
        if (t > best) {
          best = t;
          ear = i;
        }
      }
      if (best <= kStraight) {
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(ear));
        continue;
      }
    }
    tris.push_back({v[(ear + n - 1) % n], v[ear], v[(ear + 1) % n]});
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(ear));
  }
  if (v.size() == 3 && turn(at(v[0]), at(v[1]), at(v[2])) > kStraight) tris.push_back(v);
  return tris;
}

// Union of two CCW pieces sharing the edge a->b in p and b->a in q; empty when they do not.
std::vector<int> joinAcrossEdge(const std::vector<int>& p, const std::vector<int>& q) {
  std::size_t np = p.size(), nq = q.size();
  for (std::size_t i = 0; i < np; ++i) {
    int a = p[i], b = p[(i + 1) % np];
    for (std::size_t j = 0; j < nq; ++j) {
      if (q[j] != b || q[(j + 1) % nq] != a) continue;
      std::vector<int> out;
      out.reserve(np + nq - 2);
      // p from b around to a, then q's vertices strictly between a and b.
      for (std::size_t k = 0; k < np; ++k) out.push_back(p[(i + 1 + k) % np]);
      for (std::size_t k = 2; k < nq; ++k) out.push_back(q[(j + k) % nq]);
      return out;
    }
  }
  return {};
}

}  // namespace

float signedArea(const std::vector<glm::vec2>& p) {
  double a = 0;
  for (std::size_t i = 0, n = p.size(); i < n; ++i) {
    glm::vec2 u = p[i], w = p[(i + 1) % n];
    a += static_cast<double>(u.x) * w.y - static_cast<double>(w.x) * u.y;
  }
  return static_cast<float>(a * 0.5);
}

std::vector<glm::vec2> cleanPolygon(const std::vector<glm::vec2>& polygon, float weldDistance) {
  std::vector<glm::vec2> p;
  p.reserve(polygon.size());
  float weld2 = weldDistance * weldDistance;
  for (glm::vec2 v : polygon) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) continue;
    if (!p.empty()) {
      glm::vec2 d = v - p.back();
      if (d.x * d.x + d.y * d.y <= weld2) continue;
    }
    p.push_back(v);
  }
  while (p.size() >= 2) {
    glm::vec2 d = p.front() - p.back();
    if (d.x * d.x + d.y * d.y > weld2) break;
    p.pop_back();
  }
  if (p.size() < 3) return {};
  if (signedArea(p) < 0) std::reverse(p.begin(), p.end());
  p = dropStraightCorners(std::move(p));
  if (p.size() < 3 || std::fabs(signedArea(p)) <= 1e-12f) return {};
  return p;
}

std::vector<std::vector<glm::vec2>> decomposePolygon(const std::vector<glm::vec2>& polygon, int maxVertices) {
  maxVertices = std::max(3, maxVertices);
  std::vector<glm::vec2> pts = cleanPolygon(polygon);
  if (pts.empty()) return {};

  std::vector<int> all(pts.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  std::vector<std::vector<int>> pieces;
  if (convexCCW(pts, all) && static_cast<int>(pts.size()) <= maxVertices) {
    pieces.push_back(all);
  } else {
    pieces = earClip(pts);
    // Hertel–Mehlhorn: remove diagonals whose removal keeps both sides convex.
    bool merged = true;
    while (merged) {
      merged = false;
      for (std::size_t i = 0; i < pieces.size() && !merged; ++i) {
        for (std::size_t j = i + 1; j < pieces.size() && !merged; ++j) {
          std::vector<int> u = joinAcrossEdge(pieces[i], pieces[j]);
          if (u.empty() || !convexCCW(pts, u) || cornerCount(pts, u) > maxVertices) continue;
          pieces[i] = std::move(u);
          pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
        }
      }
    }
  }

  std::vector<std::vector<glm::vec2>> out;
  out.reserve(pieces.size());
  for (auto& piece : pieces) {
    std::vector<glm::vec2> poly;
    poly.reserve(piece.size());
    for (int i : piece) poly.push_back(pts[static_cast<std::size_t>(i)]);
    poly = dropStraightCorners(std::move(poly));
    if (poly.size() >= 3 && signedArea(poly) > 0) out.push_back(std::move(poly));
  }
  return out;
}

}  // namespace bb
