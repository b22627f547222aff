#pragma once
// Moves the side-view camera: one finger dragged on empty space pans (following the finger with
// a lag), two fingers pinch to zoom, the wheel zooms on the desktop; always inside the map's
// rectangle and between the zoom limits.
//
// A map may give its playable area instead of the camera's range: then the range follows the
// zoom and the screen's shape, so the view never shows past the area's sides or top nor below
// its floor (which stays just above the item bar), and the widest zoom (maxZoom) is the one
// that shows the whole area.
#include "engine/core/curve.h"
#include "engine/core/engine.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace bb::game {

class CameraDrag : public Component {
  BB_COMPONENT(CameraDrag)
 public:
  float panSpeed = 2;
  float zoomSpeed = 1;
  float minZoom = 1;
  float maxZoom = 5;
  glm::vec3 touchStartPos{0, 0, 0};
  float initialZoom = 0;
  bool controllerAvailable = true;
  Curve panSpeedCurve = Curve::linear(0, 4, 0.5f, 10);
  float minX = -20, maxX = 20, minY = -5, maxY = 20;
  uint32_t clickLayer = 0xFFFFFFFFu;
  bool isTouching = false;
  float holdTime = 0;
  glm::vec2 lastPos{0, 0};
  // World units of orthographic size per wheel notch (desktop only).
  float wheelZoomStep = 0.5f;
  // The map's playable area: left, right, bottom (the floor), top; none while right <= left.
  glm::vec4 playArea{0, 0, 0, 0};
  // The part of the screen's height, from the bottom, that the item bar covers.
  float coveredBelow = 0.325f;

  static void declare(Fields& f);

  float currentZoom() const;
  bool isClickedToObject(glm::vec2 pos) const;
  void onTouchDown(glm::vec2 pos);
  void onTouchUp(glm::vec2 pos);
  void secondTouchDown(glm::vec2 pos);
  void secondTouchUp(glm::vec2 pos);

  bool hasPlayArea() const { return playArea.y > playArea.x && playArea.w > playArea.z; }
  // The orthographic size that shows the whole play area above the item bar on a screen of this
  // width over height.
  float widestZoomFor(float aspect) const;
  // With a play area: maxZoom and the camera's range for the current size and screen, and the
  // camera put back inside them.
  void keepInPlayArea();

  void onStart() override;
  void update() override;

 private:
  glm::vec2 shake_{0, 0};  // the blasts' shake added to the view this frame
  void steer();
  void handleZoom();
  void handlePan();
  void handleWheel();
  bool interactorHolding() const;
};

}  // namespace bb::game
