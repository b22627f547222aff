#pragma once
// A set of separate line segments drawn as one batch: grids, outlines, debug shapes. Each
// segment has its own colour, multiplied by the component's colour. Width is in world units,
// or in screen pixels with widthInPixels (outlines that stay thin at any zoom).
#include "engine/render/drawable.h"

#include <vector>

namespace bb {

struct LineSegment {
  glm::vec2 a{0, 0};
  glm::vec2 b{0, 0};
  Color color = Color::white();
  static void declare(FieldList<LineSegment>& f) {
    f.field("a", &LineSegment::a).field("b", &LineSegment::b).field("color", &LineSegment::color);
  }
};

class MeshLines : public Drawable {
  BB_COMPONENT(MeshLines)

 public:
  std::vector<LineSegment> segments;
  float width = 0.05f;
  bool widthInPixels = false;
  bool useWorldSpace = false;
  Color color = Color::white();

  static void declare(Fields& f);

  void clear() { segments.clear(); }
  void add(glm::vec2 a, glm::vec2 b, Color c = Color::white()) { segments.push_back({a, b, c}); }

  void draw(DrawList& list) override;
};

}  // namespace bb
