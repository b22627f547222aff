/*
 * Turns a cell count and two bend factors into line segments and hands their x and y to a
 * MeshLines. The camera fit changes just the transform, while the segments stay in the local unit
 * square.
 */
#include "game/properties/grid_mesh.h"

#include "engine/render/camera.h"
#include "engine/render/mesh_lines.h"

#include <algorithm>

namespace bb::game {

void GridMesh::declare(Fields& f) {
  f.field("filter", &GridMesh::filter)
      .field("gridSize", &GridMesh::gridSize)
      .field("bendX", &GridMesh::bendX)
      .field("bendY", &GridMesh::bendY)
      .field("fitCamera", &GridMesh::fitCamera);
}

void GridMesh::onStart() {
  if (!filter) filter = getComponent<MeshLines>();
  rebuild();
}

void GridMesh::lateUpdate() {
  if (fitCamera)
    if (Camera* cam = Camera::main(engine())) {
      // orthographicSize is half the view's height: 5 with an aspect of 1.6 gives a scale of 16 by
      // 10.
      const float h = cam->orthographicSize * 2;
      const glm::vec2 c = cam->transform().position2();
      transform().setPosition(glm::vec3(c, 0));
      transform().setLocalScale(glm::vec3(h * cam->aspect(), h, 1));
    }
  rebuild();
}

void GridMesh::rebuild() {
  const int n = std::max(1, gridSize);
  vertices.clear();
  const float s = 1.0f / static_cast<float>(n);
  // Subtracted twice per point, once for x and once for y, to balance the depth around zero. With
  // bendX 1 and bendY 0 it is 0.125, and z runs from 0.25 at the middle to -0.25 at x = 0.5.
  const float zMin = (0.25f * bendX + 0.25f * bendY) * 0.5f;
  // Both loops include n so that the far edges are drawn; the two tests inside stop segments from
  // leaving the square. n = 10 gives 220 segments.
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      const float x1 = static_cast<float>(i) * s - 0.5f, x2 = static_cast<float>(i + 1) * s - 0.5f;
      const float y1 = static_cast<float>(j) * s - 0.5f, y2 = static_cast<float>(j + 1) * s - 0.5f;
      const float zx1 = 2 * bendX * x1 * x1 - zMin, zx2 = 2 * bendX * x2 * x2 - zMin;
      const float zy1 = 2 * bendY * y1 * y1 - zMin, zy2 = 2 * bendY * y2 * y2 - zMin;
      if (i < n) {
        vertices.emplace_back(x1, y1, -zx1 - zy1);
        vertices.emplace_back(x2, y1, -zx2 - zy1);
      }
      if (j < n) {
        vertices.emplace_back(x1, y1, -zx1 - zy1);
        vertices.emplace_back(x1, y2, -zx1 - zy2);
      }
    }
  if (!filter) return;
  filter->clear();
  for (std::size_t k = 0; k + 1 < vertices.size(); k += 2)
    filter->add(glm::vec2(vertices[k]), glm::vec2(vertices[k + 1]));
}

}  // namespace bb::game
