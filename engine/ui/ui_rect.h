#pragma once
// A rectangle on the screen in pixels, origin at the LOWER-left corner (y up), like touches and
// camera screen points. The UI lays out, hit-tests and reports in these; only drawing turns
// them into Dear ImGui's top-down pixels.
#include <glm/vec2.hpp>

#include <algorithm>

namespace bb {

struct UiRect {
  glm::vec2 min{0, 0};
  glm::vec2 max{0, 0};

  static UiRect fromSize(glm::vec2 origin, glm::vec2 size) { return {origin, origin + size}; }

  glm::vec2 size() const { return max - min; }
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  glm::vec2 center() const { return (min + max) * 0.5f; }
  bool empty() const { return max.x <= min.x || max.y <= min.y; }
  // Half-open on the far edges, so two rectangles that touch never both claim a pixel.
  bool contains(glm::vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y; }
  UiRect intersect(const UiRect& o) const {
    UiRect r{{std::max(min.x, o.min.x), std::max(min.y, o.min.y)},
             {std::min(max.x, o.max.x), std::min(max.y, o.max.y)}};
    if (r.max.x < r.min.x) r.max.x = r.min.x;
    if (r.max.y < r.min.y) r.max.y = r.min.y;
    return r;
  }
  UiRect inset(float d) const { return inset(d, d); }
  UiRect inset(float dx, float dy) const { return {{min.x + dx, min.y + dy}, {max.x - dx, max.y - dy}}; }
  UiRect offset(glm::vec2 d) const { return {min + d, max + d}; }
  friend bool operator==(const UiRect&, const UiRect&) = default;
};

}  // namespace bb
