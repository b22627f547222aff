#include "engine/render/software_polygon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace bb {
namespace {

// Source-over of one texel, as SDL's blended copy computes it: the texel modulated by the
// colour, premultiplied by its alpha, the destination scaled by what is left.
inline uint32_t blendTexel(uint32_t texel, uint32_t dst, unsigned mr, unsigned mg, unsigned mb, unsigned ma,
                           bool modulate) {
  unsigned a = texel >> 24, r = (texel >> 16) & 0xFF, g = (texel >> 8) & 0xFF, b = texel & 0xFF;
  if (modulate) {
    r = r * mr / 255;
    g = g * mg / 255;
    b = b * mb / 255;
    a = a * ma / 255;
  }
  if (a == 0) return dst;
  if (a == 255) return 0xFF000000u | r << 16 | g << 8 | b;
  r = r * a / 255;
  g = g * a / 255;
  b = b * a / 255;
  const unsigned inv = 255 - a;
  const unsigned da = dst >> 24, dr = (dst >> 16) & 0xFF, dg = (dst >> 8) & 0xFF, db = dst & 0xFF;
  return (a + inv * da / 255) << 24 | (r + inv * dr / 255) << 16 | (g + inv * dg / 255) << 8 | (b + inv * db / 255);
}

// An affine map from pixel coordinates to texel coordinates.
struct AffineMap {
  double s0 = 0, dsdx = 0, dsdy = 0, t0 = 0, dtdx = 0, dtdy = 0;

  // Through three pixel points and their texels; false when they span no area.
  bool fit(glm::dvec2 p0, glm::dvec2 p1, glm::dvec2 p2, glm::dvec2 t0_, glm::dvec2 t1, glm::dvec2 t2) {
    const glm::dvec2 d1 = p1 - p0, d2 = p2 - p0;
    const double det = d1.x * d2.y - d1.y * d2.x;
    if (!(std::abs(det) > 1e-9)) return false;
    const glm::dvec2 e1 = t1 - t0_, e2 = t2 - t0_;
    dsdx = (e1.x * d2.y - e2.x * d1.y) / det;
    dsdy = (e2.x * d1.x - e1.x * d2.x) / det;
    dtdx = (e1.y * d2.y - e2.y * d1.y) / det;
    dtdy = (e2.y * d1.x - e1.y * d2.x) / det;
    s0 = t0_.x - dsdx * p0.x - dsdy * p0.y;
    t0 = t0_.y - dtdx * p0.x - dtdy * p0.y;
    return true;
  }
};

// Where one edge crosses the pixel rows' centres, for corners on whole pixels (as DrawList puts
// them): the first column whose centre lies at or right of the crossing, ceil(x - 0.5), stepped
// from row to row in exact integers. That is the very column the exact division gives, without
// a division and a rounding at every row of every edge.
struct EdgeStep {
  EdgeStep() = default;
  // Left unset until placed: a polygon sets up only the edges it has.
  int first, last;  // the rows whose centres lie in the edge's half-open span of y
  // ceil(x - 0.5) = ceil(n / d) with n = q d + r, 0 <= r < d; each row adds dq d + dr to n.
  int64_t q, r, dq, dr, d;

  // n = q d + r with 0 <= r < d (d > 0). The quotient comes from a double division, much cheaper
  // than a 64-bit one: within one of the true quotient on screen-sized values, a few off at the
  // largest corners allowed; the remainder then puts it right.
  static void divide(int64_t n, int64_t d, int64_t& q, int64_t& r) {
    q = static_cast<int64_t>(std::floor(static_cast<double>(n) / static_cast<double>(d)));
    r = n - q * d;
    while (r < 0) r += d, --q;
    while (r >= d) r -= d, ++q;
  }

  // The edge from a to b (`a.y != b.y`), placed at its first row or at `row`, whichever is later.
  EdgeStep(glm::vec2 a, glm::vec2 b, int row) {
    if (b.y < a.y) std::swap(a, b);
    const int64_t ax = static_cast<int64_t>(a.x), ay = static_cast<int64_t>(a.y);
    const int64_t dx = static_cast<int64_t>(b.x) - ax, dy = static_cast<int64_t>(b.y) - ay;
    first = static_cast<int>(ay);
    last = static_cast<int>(b.y);
    const int64_t at = std::max<int64_t>(row, ay);
    // x - 0.5 at the centre of row `at` is (2 ax dy - dy + (2 at + 1 - 2 ay) dx) / (2 dy).
    d = 2 * dy;
    divide(2 * ax * dy - dy + (2 * at + 1 - 2 * ay) * dx, d, q, r);
    divide(2 * dx, d, dq, dr);
  }
  int column() const { return static_cast<int>(q + (r > 0 ? 1 : 0)); }
  void next() {
    q += dq;
    r += dr;
    if (r >= d) r -= d, ++q;
  }
};

// Corners on whole pixels, small enough for EdgeStep's products to stay far inside 64 bits.
bool onWholePixels(const glm::vec2* p, int count) {
  constexpr float kLimit = 1 << 28;
  for (int i = 0; i < count; ++i)
    if (!(std::fabs(p[i].x) <= kLimit && std::fabs(p[i].y) <= kLimit) || p[i].x != std::trunc(p[i].x) ||
        p[i].y != std::trunc(p[i].y))
      return false;
  return true;
}

}  // namespace

bool canFillDirectly(const SDL_Surface* surface) {
  return surface && surface->pixels && surface->format && surface->format->format == SDL_PIXELFORMAT_ARGB8888 &&
         !SDL_MUSTLOCK(surface);
}

#if defined(__GNUC__) && !defined(__clang__)
// The span loop is where shattered props spend their drawing time.
__attribute__((optimize("O3")))
#endif
void fillTexturedPolygon(SDL_Surface* surface, const SoftwareTexels& texture, const glm::vec2* pixel,
                         const glm::vec2* texel, int count, SDL_Color color, const TexelFrame* frame) {
  if (!canFillDirectly(surface) || !texture.pixels || texture.width < 1 || texture.height < 1 || count < 3) return;
  if (color.a == 0) return;
  double ymin = 1e300, ymax = -1e300;
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(pixel[i].x) || !std::isfinite(pixel[i].y) || !std::isfinite(texel[i].x) ||
        !std::isfinite(texel[i].y))
      return;
    ymin = std::min(ymin, static_cast<double>(pixel[i].y));
    ymax = std::max(ymax, static_cast<double>(pixel[i].y));
  }

  // The affine map from pixels to texels: through the frame, or through the corner and the fan
  // triangle that spans the most area (the best conditioned of them; for a flat map they agree).
  AffineMap maps[2];
  // With a four-cornered frame, pixels on `second`'s side of the diagonal use maps[1].
  bool split = false;
  glm::dvec2 diagA{0, 0}, diagB{0, 0};
  bool secondLeftOrAbove = false;
  if (frame && frame->corners == 4) {
    const glm::dvec2 p[4] = {frame->pixel[0], frame->pixel[1], frame->pixel[2], frame->pixel[3]};
    const glm::dvec2 t[4] = {frame->texel[0], frame->texel[1], frame->texel[2], frame->texel[3]};
    const bool first = maps[0].fit(p[0], p[1], p[2], t[0], t[1], t[2]);
    const bool second = maps[1].fit(p[0], p[2], p[3], t[0], t[2], t[3]);
    if (!first && !second) return;
    if (!first) maps[0] = maps[1];
    if (!second) maps[1] = maps[0];
    split = first && second;
    diagA = p[0];
    diagB = p[2];
    if (diagA.y == diagB.y) {
      secondLeftOrAbove = p[3].y < diagA.y;
    } else {
      const double xd = diagA.x + (p[3].y - diagA.y) * (diagB.x - diagA.x) / (diagB.y - diagA.y);
      secondLeftOrAbove = p[3].x < xd;
    }
  } else if (frame) {
    if (!maps[0].fit(frame->pixel[0], frame->pixel[1], frame->pixel[2], frame->texel[0], frame->texel[1],
                     frame->texel[2]))
      return;
  } else {
    double best = 0;
    int bi = 1;
    for (int i = 1; i + 1 < count; ++i) {
      const glm::dvec2 d1 = glm::dvec2(pixel[i]) - glm::dvec2(pixel[0]);
      const glm::dvec2 d2 = glm::dvec2(pixel[i + 1]) - glm::dvec2(pixel[0]);
      const double area = std::abs(d1.x * d2.y - d1.y * d2.x);
      if (area > best) best = area, bi = i;
    }
    if (!maps[0].fit(pixel[0], pixel[bi], pixel[bi + 1], texel[0], texel[bi], texel[bi + 1])) return;
  }

  const SDL_Rect& clip = surface->clip_rect;
  const int cx0 = std::max(0, clip.x), cy0 = std::max(0, clip.y);
  const int cx1 = std::min(surface->w, clip.x + clip.w), cy1 = std::min(surface->h, clip.y + clip.h);
  // Rows whose centre lies in [ymin, ymax).
  const int row0 = std::max(cy0, static_cast<int>(std::max(-1e9, std::ceil(ymin - 0.5))));
  const int row1 = std::min(cy1, static_cast<int>(std::min(1e9, std::ceil(ymax - 0.5))));
  if (row0 >= row1 || cx0 >= cx1) return;

  const bool modulate = color.r != 255 || color.g != 255 || color.b != 255 || color.a != 255;
  const unsigned mr = color.r, mg = color.g, mb = color.b, ma = color.a;
  const int tw = texture.width, th = texture.height;
  auto* base = static_cast<uint8_t*>(surface->pixels);

  // Pieces have a few corners, and DrawList puts them on whole pixels: then every edge, and the
  // frame's diagonal, is stepped exactly row by row. Other corners take the division per row.
  constexpr int kMaxStepped = 16;
  EdgeStep steps[kMaxStepped];
  int stepped = 0;
  const bool whole = count <= kMaxStepped && onWholePixels(pixel, count);
  if (whole)
    for (int i = 0; i < count; ++i) {
      const glm::vec2 a = pixel[i], b = pixel[i + 1 == count ? 0 : i + 1];
      if (a.y == b.y) continue;  // a horizontal edge crosses no row's centre
      if (std::max(a.y, b.y) <= static_cast<float>(row0) || std::min(a.y, b.y) >= static_cast<float>(row1)) continue;
      steps[stepped++] = EdgeStep(a, b, row0);
    }
  // The diagonal's line is followed beyond its ends: it only splits the rows between two maps.
  const glm::vec2 diagLine[2] = {diagA, diagB};  // the frame's own float corners
  const bool diagStepped = split && diagA.y != diagB.y && onWholePixels(diagLine, 2);
  EdgeStep diag;
  if (diagStepped) diag = EdgeStep(diagLine[0], diagLine[1], row0);
  int diagRow = row0;
  auto diagAt = [&](int row) {
    for (; diagRow < row; ++diagRow) diag.next();
    return diag.column();
  };

  for (int row = row0; row < row1; ++row) {
    const double yc = row + 0.5;
    int col0 = 0, col1 = 0;
    if (whole) {
      // Columns whose centre lies in [xl, xr): ceil(x - 0.5) is monotonic, so the least and the
      // greatest edge columns bound the span.
      int lo = std::numeric_limits<int>::max(), hi = std::numeric_limits<int>::min();
      for (int k = 0; k < stepped; ++k) {
        EdgeStep& e = steps[k];
        if (row < e.first || row >= e.last) continue;
        const int c = e.column();
        lo = std::min(lo, c);
        hi = std::max(hi, c);
        e.next();
      }
      if (lo > hi) continue;
      col0 = std::max(cx0, lo);
      col1 = std::min(cx1, hi);
    } else {
      double xl = 1e300, xr = -1e300;
      for (int i = 0; i < count; ++i) {
        const glm::vec2 a = pixel[i], b = pixel[i + 1 == count ? 0 : i + 1];
        const double ya = a.y, yb = b.y;
        // Half-open in y, so a vertex on the scanline counts for exactly one of its two edges.
        if (!((ya <= yc && yc < yb) || (yb <= yc && yc < ya))) continue;
        const double x = a.x + (yc - ya) * (static_cast<double>(b.x) - a.x) / (yb - ya);
        xl = std::min(xl, x);
        xr = std::max(xr, x);
      }
      if (xl > xr) continue;
      // Columns whose centre lies in [xl, xr).
      col0 = std::max(cx0, static_cast<int>(std::max(-1e9, std::ceil(xl - 0.5))));
      col1 = std::min(cx1, static_cast<int>(std::min(1e9, std::ceil(xr - 0.5))));
    }
    if (col0 >= col1) continue;
    auto* out = reinterpret_cast<uint32_t*>(base + static_cast<std::ptrdiff_t>(row) * surface->pitch);
    auto span = [&](const AffineMap& m, int from, int to) {
      // A centre exactly on a texel boundary takes the texel after it, as SDL's exact integer
      // arithmetic decides; the nudge keeps rounding error from deciding the other way.
      constexpr double kTie = 1e-6;
      const double xc = from + 0.5;
      const double s = m.s0 + m.dsdx * xc + m.dsdy * yc + kTie, t = m.t0 + m.dtdx * xc + m.dtdy * yc + kTie;
      // Stepped along the row in 32.32 fixed point: exact enough over any row, and cheaper than
      // converting a double at every pixel.
      constexpr double kOne = 4294967296.0;
      auto fixed = [](double v) { return static_cast<int64_t>(std::clamp(v, -1e6, 1e6) * kOne); };
      int64_t fs = fixed(s), ft = fixed(t);
      const int64_t ds = fixed(m.dsdx), dt = fixed(m.dtdx);
      const int64_t maxS = static_cast<int64_t>(tw - 1), maxT = static_cast<int64_t>(th - 1);
      for (int col = from; col < to; ++col, fs += ds, ft += dt) {
        const int64_t ix = fs <= 0 ? 0 : std::min(fs >> 32, maxS);
        const int64_t iy = ft <= 0 ? 0 : std::min(ft >> 32, maxT);
        const uint32_t src = texture.pixels[iy * tw + ix];
        if (!modulate) {
          if (src >= 0xFF000000u) {
            out[col] = src;
            continue;
          }
          if (src < 0x01000000u) continue;
        }
        out[col] = blendTexel(src, out[col], mr, mg, mb, ma, modulate);
      }
    };
    if (!split) {
      span(maps[0], col0, col1);
      continue;
    }
    // The diagonal shares pixels out as the two triangles' own edges would: a centre on it
    // belongs to the triangle to its right.
    if (diagA.y == diagB.y) {
      const bool above = yc < diagA.y;
      span(maps[above == secondLeftOrAbove ? 1 : 0], col0, col1);
      continue;
    }
    int cut;
    if (diagStepped) {
      cut = std::clamp(diagAt(row), col0, col1);
    } else {
      const double xd = diagA.x + (yc - diagA.y) * (diagB.x - diagA.x) / (diagB.y - diagA.y);
      cut = std::clamp(static_cast<int>(std::max(-1e9, std::min(1e9, std::ceil(xd - 0.5)))), col0, col1);
    }
    const AffineMap& left = maps[secondLeftOrAbove ? 1 : 0];
    const AffineMap& right = maps[secondLeftOrAbove ? 0 : 1];
    span(left, col0, cut);
    span(right, cut, col1);
  }
}

}  // namespace bb
