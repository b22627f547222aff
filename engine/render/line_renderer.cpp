/*
 * Builds one triangle mesh per draw from the component's points. draw() first fills world_ with a
 * cleaned path, then measures the distance along it, then puts two vertices at each path point and
 * two triangles between neighbouring points, and hands the result to the DrawList in a single
 * call. The vertex, colour and index buffers are members that each draw clears and refills, so
 * their storage is reused from frame to frame.
 */
#include "engine/render/line_renderer.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace bb {

void LineRenderer::declare(Fields& f) {
  Drawable::declare(f);
  f.field("points", &LineRenderer::points)
      .field("useWorldSpace", &LineRenderer::useWorldSpace)
      .field("startWidth", &LineRenderer::startWidth)
      .field("endWidth", &LineRenderer::endWidth)
      .field("startColor", &LineRenderer::startColor)
      .field("endColor", &LineRenderer::endColor)
      .field("loop", &LineRenderer::loop);
}

void LineRenderer::draw(DrawList& list) {
  // World points without repeats (a zero-length segment has no direction).
  world_.clear();
  const Pose2D pose = Pose2D::of(transform());
  for (glm::vec2 p : points) {
    const glm::vec2 w = useWorldSpace ? p : pose.apply(p);
    // One non-finite point drops the whole line for this draw, before anything reaches the list.
    if (!std::isfinite(w.x) || !std::isfinite(w.y)) return;
    if (world_.empty() || glm::length(w - world_.back()) > 1e-6f) world_.push_back(w);
  }
  // Closing appends the first point again below, so a last point that already repeats it must go,
  // or dirOf would normalize a zero vector.
  if (loop && world_.size() > 2 && glm::length(world_.front() - world_.back()) <= 1e-6f) world_.pop_back();
  const bool closed = loop && world_.size() > 2;
  if (world_.size() < 2) return;
  if (closed) world_.push_back(world_.front());
  const std::size_t n = world_.size();

  float total = 0;
  std::vector<float> along(n, 0);
  // Width and colour follow distance, not point index: points (0,0), (3,0), (3,1) give 0, 3, 4, so
  // the middle one gets t = 0.75.
  for (std::size_t i = 1; i < n; ++i) along[i] = total += glm::length(world_[i] - world_[i - 1]);

  auto dirOf = [&](std::size_t i) { return glm::normalize(world_[i + 1] - world_[i]); };
  verts_.clear();
  colors_.clear();
  idx_.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const float t = total > 0 ? along[i] / total : 0;
    const float half = 0.5f * (startWidth + (endWidth - startWidth) * t);
    glm::vec2 normal;
    float scale = 1;
    const bool hasPrev = i > 0 || closed, hasNext = i + 1 < n || closed;
    // In a closed path the last entry copies the first, so the segment before point 0 starts at n
    // - 2 and the one after the last point is segment 0. Both copies then get the same normal.
    const glm::vec2 dPrev = hasPrev ? dirOf(i > 0 ? i - 1 : n - 2) : glm::vec2(0);
    const glm::vec2 dNext = hasNext ? dirOf(i + 1 < n ? i : 0) : glm::vec2(0);
    if (hasPrev && hasNext) {
      const glm::vec2 nPrev(-dPrev.y, dPrev.x), nNext(-dNext.y, dNext.x);
      glm::vec2 m = nPrev + nNext;
      const float len = glm::length(m);
      if (len < 1e-4f) {
        normal = nNext;  // a full turn back: no mitre
      } else {
        normal = m / len;
        // A right-angle corner has dot 0.707, so the offset grows by 1.414 and the edges keep
        // their width. The 0.5 floor limits the growth to 2, reached at a turn of 120 degrees.
        scale = std::min(2.0f, 1.0f / std::max(0.5f, glm::dot(normal, nNext)));
      }
    } else {
      const glm::vec2 d = hasNext ? dNext : dPrev;
      normal = {-d.y, d.x};
    }
    verts_.push_back(world_[i] + normal * half * scale);
    verts_.push_back(world_[i] - normal * half * scale);
    const SDL_Color c = toSdlColor(Color::lerp(startColor, endColor, t));
    colors_.push_back(c);
    colors_.push_back(c);
    if (i + 1 < n) {
      const int a = static_cast<int>(2 * i);
      const int tri[6] = {a, a + 1, a + 3, a, a + 3, a + 2};
      idx_.insert(idx_.end(), tri, tri + 6);
    }
  }
  list.triangles(nullptr, verts_.data(), nullptr, colors_.data(), false, static_cast<int>(verts_.size()), idx_.data(),
                 static_cast<int>(idx_.size()));
}

}  // namespace bb
