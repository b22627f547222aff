#pragma once
// The grid shown in edit mode: gridSize x gridSize cells of a unit square centred on its object,
// bowed in depth like a paraboloid (bendX, bendY; the depth only matters to a renderer that
// draws it, ours draws the square's lines). Rebuilt each frame into the object's mesh lines; with
// fitCamera the square is stretched over the main camera's view, so it fills the screen at any
// zoom.
#include "engine/core/engine.h"

#include <glm/vec3.hpp>

#include <vector>

namespace bb {
class MeshLines;
}

namespace bb::game {

class GridMesh : public Component {
  BB_COMPONENT(GridMesh)
 public:
  Ref<MeshLines> filter;
  int gridSize = 10;
  float bendX = 1;
  float bendY = 0;
  bool fitCamera = true;
  std::vector<glm::vec3> vertices;  // end points, two a line

  static void declare(Fields& f);
  void onStart() override;
  void lateUpdate() override;
  void rebuild();
};

}  // namespace bb::game
