#pragma once
// Paints into the pixels of its object's sprite. Only the painting that contact markers use is
// here: a disc of `diameter` pixels in a colour, on the sprite's own copy of its texture (so the
// shared art is never changed). The pointer-driven painting comes with the surface painting work.
#include "engine/core/color.h"
#include "engine/core/component.h"

#include <glm/vec2.hpp>

namespace bb::game {

class BitmapMask : public Component {
  BB_COMPONENT(BitmapMask)
 public:
  int diameter = 50;  // pixels
  Color targetColor = Color::white();

  static void declare(Fields& f) { f.field("diameter", &BitmapMask::diameter).field("targetColor", &BitmapMask::targetColor); }

  // Paints a disc in colour c centred on the world point, over the opaque pixels of the sprite.
  void fillColorInPosition(glm::vec2 worldPos, Color c);

 private:
  bool ownTexture_ = false;
};

}  // namespace bb::game
