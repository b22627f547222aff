#pragma once
// A polyline with a width and a colour that change from start to end (ropes, wires, beams).
// Points are in world units, or in the object's local units when useWorldSpace is off; widths
// are always world units. Interior corners are mitred (limited, so sharp turns do not spike).
#include "engine/render/drawable.h"

#include <vector>

namespace bb {

class LineRenderer : public Drawable {
  BB_COMPONENT(LineRenderer)

 public:
  std::vector<glm::vec2> points;
  bool useWorldSpace = true;
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Color startColor = Color::white();
  Color endColor = Color::white();
  bool loop = false;  // joins the last point back to the first

  static void declare(Fields& f);

  void setPositions(std::vector<glm::vec2> p) { points = std::move(p); }
  std::size_t positionCount() const { return points.size(); }

  void draw(DrawList& list) override;

 private:
  std::vector<glm::vec2> world_, verts_;
  std::vector<SDL_Color> colors_;
  std::vector<int> idx_;
};

}  // namespace bb
