/*
 * Turns a pixel mask into closed outlines and convex pieces. traceSprite reduces a texture
 * rectangle to a mask; traceMask repairs it, labels its connected groups, walks their borders,
 * then simplifies and splits each loop. The order matters: the walk stores a single way on from
 * each vertex, which works only once corner contacts are gone. Simplification is a guarded attempt
 * that gives back the exact loop when its own checks fail.
 */
#include "engine/slicer/sprite_outline.h"

#include "engine/core/math.h"
#include "engine/physics/polygon_decomposition.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace bb::slicer {

namespace {

float cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

struct Mask {
  int w = 0, h = 0;
  std::vector<uint8_t> cells;
  // Outside the grid counts as empty, so neighbour checks at the border need no special case. set
  // has no such guard and needs coordinates in range.
  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < w && y < h && cells[static_cast<std::size_t>(y * w + x)];
  }
  void set(int x, int y) { cells[static_cast<std::size_t>(y * w + x)] = 1; }
};

// Step 2a: no two solid pixels meet only at a corner.
void fillCornerContacts(Mask& m) {
  // A fill can create a new corner contact in a window already passed, so the scan repeats until
  // nothing changes. It ends because cells are only ever added.
  bool changed = true;
  while (changed) {
    changed = false;
    for (int y = 0; y + 1 < m.h; ++y)
      for (int x = 0; x + 1 < m.w; ++x) {
        const bool a = m.at(x, y), b = m.at(x + 1, y), c = m.at(x, y + 1), d = m.at(x + 1, y + 1);
        if (a && d && !b && !c) {
          m.set(x + 1, y);
          changed = true;
        } else if (b && c && !a && !d) {
          m.set(x, y);
          changed = true;
        }
      }
  }
}

// Step 2b: empty pixels not reachable from outside the sprite are solid.
void fillHoles(Mask& m) {
  // A ring of empty cells lets the flood start at index 0 and get round art that touches the
  // mask's border. Mask cell (x, y) is padded cell (x + 1, y + 1).
  const int pw = m.w + 2, ph = m.h + 2;
  std::vector<uint8_t> outside(static_cast<std::size_t>(pw * ph), 0);
  std::vector<int> stack{0};
  outside[0] = 1;
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    const int x = i % pw, y = i / pw;
    const int nb[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
    for (auto& n : nb) {
      if (n[0] < 0 || n[1] < 0 || n[0] >= pw || n[1] >= ph) continue;
      const int j = n[1] * pw + n[0];
      if (outside[static_cast<std::size_t>(j)] || m.at(n[0] - 1, n[1] - 1)) continue;
      outside[static_cast<std::size_t>(j)] = 1;
      stack.push_back(j);
    }
  }
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x)
      if (!outside[static_cast<std::size_t>((y + 1) * pw + x + 1)]) m.set(x, y);
}

// 4-connected groups: a label per cell (-1 empty) and each group's size.
std::vector<int> label(const Mask& m, std::vector<int>& sizes) {
  std::vector<int> lab(m.cells.size(), -1);
  for (int y0 = 0; y0 < m.h; ++y0)
    for (int x0 = 0; x0 < m.w; ++x0) {
      if (!m.at(x0, y0) || lab[static_cast<std::size_t>(y0 * m.w + x0)] >= 0) continue;
      // The label is the group's index in `sizes`, which traceLoops uses to look up its pixel
      // count.
      const int id = static_cast<int>(sizes.size());
      sizes.push_back(0);
      std::vector<int> stack{y0 * m.w + x0};
      lab[static_cast<std::size_t>(stack[0])] = id;
      while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        ++sizes.back();
        const int x = i % m.w, y = i / m.w;
        const int nb[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
        for (auto& n : nb) {
          if (!m.at(n[0], n[1])) continue;
          const int j = n[1] * m.w + n[0];
          if (lab[static_cast<std::size_t>(j)] >= 0) continue;
          lab[static_cast<std::size_t>(j)] = id;
          stack.push_back(j);
        }
      }
    }
  return lab;
}

// Step 3: the boundary loops along pixel edges, solid on the left (counter-clockwise). With
// corner contacts and holes filled each vertex has at most one way on, so every loop is simple.
std::vector<std::vector<glm::vec2>> traceLoops(const Mask& m, const std::vector<int>& lab,
                                               const std::vector<int>& sizes, int minPixels) {
  // Each row has one more vertex than cells. With w = 4, vertex (2, 3) has key 3 * 5 + 2 = 17, and
  // 17 % 5 and 17 / 5 give it back.
  const int vw = m.w + 1;
  auto key = [vw](int x, int y) { return y * vw + x; };
  std::unordered_map<int, int> next;   // vertex -> vertex along the boundary
  std::unordered_map<int, int> owner;  // vertex -> group that starts an edge there
  auto edge = [&](int x0, int y0, int x1, int y1, int group) {
    // A second edge leaving the same vertex would overwrite the first and break a loop, hence the
    // corner fills beforehand.
    next[key(x0, y0)] = key(x1, y1);
    owner[key(x0, y0)] = group;
  };
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) {
      if (!m.at(x, y)) continue;
      const int g = lab[static_cast<std::size_t>(y * m.w + x)];
      if (sizes[static_cast<std::size_t>(g)] < minPixels) continue;
      // Only sides facing an empty cell become edges. The bottom runs right, the right side up,
      // the top left and the left side down, which keeps the pixel on the left.
      if (!m.at(x, y - 1)) edge(x, y, x + 1, y, g);
      if (!m.at(x + 1, y)) edge(x + 1, y, x + 1, y + 1, g);
      if (!m.at(x, y + 1)) edge(x + 1, y + 1, x, y + 1, g);
      if (!m.at(x - 1, y)) edge(x, y + 1, x, y, g);
    }
  std::vector<std::vector<glm::vec2>> loops;
  std::unordered_map<int, bool> done;
  // Start from vertices in a fixed order, so the same art always gives the same loops.
  std::vector<int> starts;
  starts.reserve(next.size());
  for (auto& [v, to] : next) starts.push_back(v);
  std::sort(starts.begin(), starts.end());
  for (int s : starts) {
    if (done[s]) continue;
    std::vector<glm::vec2> loop;
    int v = s;
    while (!done[v]) {
      done[v] = true;
      loop.emplace_back(static_cast<float>(v % vw), static_cast<float>(v / vw));
      auto it = next.find(v);
      if (it == next.end()) break;
      v = it->second;
    }
    // Only the corners: drop points where the walk goes straight on.
    std::vector<glm::vec2> corners;
    const std::size_t n = loop.size();
    for (std::size_t i = 0; i < n; ++i) {
      const glm::vec2 a = loop[(i + n - 1) % n], b = loop[i], c = loop[(i + 1) % n];
      // Steps are one unit along an axis, so the cross product is exactly -1, 0 or 1 and comparing
      // with zero is reliable.
      if (cross(b - a, c - b) != 0) corners.push_back(b);
    }
    if (corners.size() >= 3) loops.push_back(std::move(corners));
  }
  return loops;
}

float segmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  const glm::vec2 e = b - a;
  const float l2 = glm::dot(e, e);
  const float t = l2 > 0 ? clamp01(glm::dot(p - a, e) / l2) : 0.0f;
  return glm::length(p - (a + e * t));
}

bool segmentsCross(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d) {
  const float d1 = cross(b - a, c - a), d2 = cross(b - a, d - a), d3 = cross(d - c, a - c), d4 = cross(d - c, b - c);
  // A proper crossing has each segment's ends strictly on opposite sides of the other. The checks
  // below make touching and overlapping count too.
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  auto on = [](glm::vec2 p, glm::vec2 q, glm::vec2 r, float c) {
    return std::abs(c) <= 1e-6f && std::min(p.x, q.x) - 1e-6f <= r.x && r.x <= std::max(p.x, q.x) + 1e-6f &&
           std::min(p.y, q.y) - 1e-6f <= r.y && r.y <= std::max(p.y, q.y) + 1e-6f;
  };
  return on(a, b, c, d1) || on(a, b, d, d2) || on(c, d, a, d3) || on(c, d, b, d4);
}

bool isSimple(const std::vector<glm::vec2>& p) {
  const std::size_t n = p.size();
  if (n < 3) return false;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;  // neighbours share a point
      if (segmentsCross(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return false;
    }
  return true;
}

}  // namespace

bool polygonContains(const std::vector<glm::vec2>& poly, glm::vec2 p, float onEdge) {
  const std::size_t n = poly.size();
  bool inside = false;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const glm::vec2 a = poly[i], b = poly[j];
    if (segmentDistance(p, a, b) <= onEdge) return true;
    // Counts edges hit by a ray towards +x. Testing both ends with the same strict comparison
    // counts a vertex once where the outline passes through the ray, and skips level edges, so b.y
    // - a.y is never zero.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

std::vector<glm::vec2> simplifyCovering(const std::vector<glm::vec2>& loop, float tolerance) {
  const std::size_t n = loop.size();
  if (!(tolerance > 0) || n <= 4) return loop;
  // Douglas-Peucker over the closed loop, split at point 0 and the point farthest from it.
  std::size_t far = 0;
  for (std::size_t i = 1; i < n; ++i)
    if (glm::length(loop[i] - loop[0]) > glm::length(loop[far] - loop[0])) far = i;
  // A closed loop has no ends to draw a chord between, so two anchor points turn it into two open
  // runs.
  std::vector<uint8_t> keep(n, 0);
  keep[0] = keep[far] = 1;
  std::vector<std::pair<std::size_t, std::size_t>> work{{0, far}, {far, n}};  // end index n means point 0
  while (!work.empty()) {
    auto [s, e] = work.back();
    work.pop_back();
    float worst = 0;
    std::size_t at = 0;
    for (std::size_t k = s + 1; k < e; ++k) {
      const float d = segmentDistance(loop[k], loop[s], loop[e % n]);
      if (d > worst) {
        worst = d;
        at = k;
      }
    }
    // With a tolerance of 1, a run whose farthest point is 0.7 from the chord loses its inner
    // points; at 1.4 that point is kept and both sides are examined again.
    if (worst > tolerance) {
      keep[at] = 1;
      work.push_back({s, at});
      work.push_back({at, e});
    }
  }
  std::vector<std::size_t> kept;
  for (std::size_t i = 0; i < n; ++i)
    if (keep[i]) kept.push_back(i);
  const std::size_t m = kept.size();
  if (m < 3) return loop;

  // Each kept edge moves outwards (to the right, walking counter-clockwise) over the points it
  // dropped.
  struct Line {
    glm::vec2 base, dir, out;
    float shift;
  };
  std::vector<Line> lines(m);
  for (std::size_t i = 0; i < m; ++i) {
    const std::size_t s = kept[i], e = i + 1 < m ? kept[i + 1] : kept[0] + n;
    const glm::vec2 a = loop[s], b = loop[e % n];
    const glm::vec2 dir = glm::normalize(b - a), out(dir.y, -dir.x);
    // Starting from 0 means points on the inner side of the chord never pull the edge inwards. An
    // edge with dir = (1, 0) has out = (0, -1), below the solid.
    float shift = 0;
    for (std::size_t k = s + 1; k < e; ++k) shift = std::max(shift, glm::dot(loop[k % n] - a, out));
    lines[i] = {a, dir, out, shift};
  }
  std::vector<glm::vec2> result;
  for (std::size_t i = 0; i < m; ++i) {
    const Line& in = lines[(i + m - 1) % m];
    const Line& on = lines[i];
    const glm::vec2 v = loop[kept[i]];
    if (in.shift == 0 && on.shift == 0) {
      result.push_back(v);
      continue;
    }
    const float denom = cross(in.dir, on.dir);
    bool placed = false;
    // denom is the sine of the turn. Under 0.25, about 14.5 degrees from parallel, the moved lines
    // may meet far away.
    if (std::abs(denom) > 0.25f) {
      const glm::vec2 p0 = in.base + in.out * in.shift, p1 = on.base + on.out * on.shift;
      const float t = cross(p1 - p0, on.dir) / denom;
      const glm::vec2 x = p0 + in.dir * t;
      // A sharp tip can still run far out, so the meeting point is accepted only within three
      // tolerances of the old vertex.
      if (glm::length(x - v) <= 3 * tolerance) {
        result.push_back(x);
        placed = true;
      }
    }
    if (!placed) {
      // A sharp or flat corner: bevel it between the two moved edges.
      result.push_back(v + in.out * in.shift);
      if (on.shift != in.shift || in.out != on.out) result.push_back(v + on.out * on.shift);
    }
  }
  result = cleanPolygon(result);
  if (result.size() < 3 || !isSimple(result)) return loop;
  // Corners are placed one at a time, so coverage is tested against the original points; a single
  // one outside rejects the result.
  for (const glm::vec2& p : loop)
    if (!polygonContains(result, p, 1e-3f)) return loop;
  return result;
}

SpriteOutline traceMask(std::vector<uint8_t> solid, int width, int height, const OutlineOptions& options) {
  SpriteOutline out;
  out.width = width;
  out.height = height;
  if (width <= 0 || height <= 0 || solid.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return out;
  Mask m{width, height, std::move(solid)};
  for (auto& c : m.cells) {
    // Reduced to 0 or 1 so the sum counts pixels whatever nonzero value came in. It is taken
    // before the fills and includes specks dropped later.
    c = c ? 1 : 0;
    out.opaquePixels += c;
  }
  fillCornerContacts(m);
  // Runs after the corner fill, which can close the mouth of a pocket and turn it into a new hole.
  fillHoles(m);
  std::vector<int> sizes;
  const std::vector<int> lab = label(m, sizes);
  for (int s : sizes)
    if (s >= options.minComponentPixels) out.solidPixels += s;
  out.outlines = traceLoops(m, lab, sizes, std::max(1, options.minComponentPixels));
  for (auto& loop : out.outlines) {
    loop = simplifyCovering(loop, options.simplifyTolerance);
    for (auto& part : decomposePolygon(loop, 8)) out.convexParts.push_back(std::move(part));
  }
  return out;
}

SpriteOutline traceSprite(const Sprite& sprite, const OutlineOptions& options) {
  const PixelRect& r = sprite.rect;
  // A negative size is raised to 0 first, since cast directly it would become a huge count.
  // Without a texture the mask stays all zero and yields no outlines.
  std::vector<uint8_t> solid(static_cast<std::size_t>(std::max(0, r.w)) * static_cast<std::size_t>(std::max(0, r.h)));
  if (sprite.texture)
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x)
        solid[static_cast<std::size_t>(y * r.w + x)] =
            sprite.texture->getPixel(r.x + x, r.y + y).a >= options.alphaThreshold;
  return traceMask(std::move(solid), r.w, r.h, options);
}

}  // namespace bb::slicer
