/*
 * Draws each segment as its own untextured quad. draw() moves the endpoints to world space when
 * they are local, widens them by half the line width and sends the four corners to the DrawList;
 * nothing is kept between draws.
 */
#include "engine/render/mesh_lines.h"

#include <glm/geometric.hpp>

namespace bb {

void MeshLines::declare(Fields& f) {
  Drawable::declare(f);
  f.field("segments", &MeshLines::segments)
      .field("width", &MeshLines::width)
      .field("widthInPixels", &MeshLines::widthInPixels)
      .field("useWorldSpace", &MeshLines::useWorldSpace)
      .field("color", &MeshLines::color);
}

void MeshLines::draw(DrawList& list) {
  const Pose2D pose = Pose2D::of(transform());
  // A width of 2 pixels at 100 pixels per unit is 0.02 units, so half is 0.01.
  const float half = 0.5f * (widthInPixels ? width / list.pixelsPerUnit() : width);
  const glm::vec2 uv[4] = {};
  for (const LineSegment& s : segments) {
    const glm::vec2 a = useWorldSpace ? s.a : pose.apply(s.a);
    const glm::vec2 b = useWorldSpace ? s.b : pose.apply(s.b);
    const glm::vec2 d = b - a;
    const float len = glm::length(d);
    // Written as a negation so that a NaN length is skipped along with segments too short to have
    // a direction.
    if (!(len > 1e-7f)) continue;
    const glm::vec2 u = d / len, n(-u.y * half, u.x * half);
    // Extended by half the width at both ends, so segments meeting at a corner leave no notch.
    const glm::vec2 a2 = a - u * half, b2 = b + u * half;
    const glm::vec2 w[4] = {a2 - n, b2 - n, b2 + n, a2 + n};
    list.quad(nullptr, w, uv, toSdlColor(s.color * color));
  }
}

}  // namespace bb
