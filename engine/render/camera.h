#pragma once
// The orthographic camera. orthographicSize is half the visible height in world units; the
// visible width follows the screen's aspect. Screen positions are pixels with the origin at the
// LOWER-left corner (y up, like the world), as touches are reported. The camera sits at z = -10:
// a new camera at z = 0 is moved there.
//
// The camera's position (and rotation about z) is its object's world pose. The screen size is
// the Renderer's (1280 x 720 until a host attaches one), so conversions work in logic tests.
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/render/draw_list.h"

#include <glm/vec2.hpp>

namespace bb {

class Camera : public Component {
  BB_COMPONENT(Camera)

 public:
  static constexpr float kDefaultZ = -10;

  float orthographicSize = 5;
  Color backgroundColor = Color::rgba8(49, 77, 121);

  static void declare(Fields& f);

  // The first active, enabled camera (by creation), or nullptr.
  static Camera* main(Engine& engine);

  glm::vec2 screenSize() const;
  float aspect() const;
  // Screen pixels per world unit.
  float pixelsPerUnit() const;
  glm::vec2 screenToWorldPoint(glm::vec2 screenPixels) const;
  glm::vec2 worldToScreenPoint(glm::vec2 world) const;
  // The visible world rectangle (axis-aligned bounds when rotated).
  glm::vec2 viewMin() const;
  glm::vec2 viewMax() const;

  // The view the renderer draws with (SDL pixel coordinates, y down).
  View view() const;

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;

  Camera();
  // Creation order, which decides the main camera.
  uint64_t creationOrder() const { return order_; }

 private:
  uint64_t order_;
};

}  // namespace bb
