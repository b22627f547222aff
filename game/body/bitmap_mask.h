#pragma once
// A paint tester for any sprite: discs are marked in a paint mask, and the sprite shows its
// original picture with every marked pixel in `targetColor`. Contact markers paint through it
// (fillColorInPosition); with a pointer over the object, the primary button erases marks and the
// secondary one paints (and logs the pixel arithmetic, for checking hit positions by hand).
//
// The picture is always rebuilt from the sprite as it was on the first frame, so marks never
// pile up colours. The object's sprite is copied into a texture of its own first (the shared art
// is never changed) and each change updates that texture in place. A call before the first frame
// sets up at once.
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/render/sprite.h"

#include <glm/vec2.hpp>

#include <vector>

namespace bb {
class SpriteRenderer;
}

namespace bb::game {

class BitmapMask : public Component {
  BB_COMPONENT(BitmapMask)
 public:
  // ---- set in the scene ----
  int diameter = 50;  // pixels
  Color targetColor = Color::white();

  // ---- what the first frame sets (read freely) ----
  TexturePtr spriteTexture;     // the sprite's texture on the first frame, kept
  TexturePtr maskedTexture;     // the same
  float width = 0, height = 0;  // pixel size of that sprite
  SpritePtr image;              // the masked sprite shown
  Ref<SpriteRenderer> spriteRenderer;
  std::vector<Color32> tempColors;  // the last picture shown
  std::vector<Color32> maskColors;  // the paint mask: white entries show targetColor
  float ppu = 0;

  static void declare(Fields& f) {
    f.field("diameter", &BitmapMask::diameter).field("targetColor", &BitmapMask::targetColor);
  }

  // Paints a disc of `diameter` pixels in colour c centred on the world point, over the opaque
  // pixels of the sprite; every disc painted before shows in c too.
  void fillColorInPosition(glm::vec2 affectPos, Color c);
  // Marks a disc of the mask with `color` (white paints, anything else erases) and shows it.
  void changePixels(int centreX, int centreY, int discDiameter, Color color);
  glm::ivec2 pixelOf(glm::vec2 world) const;
  bool ready() const { return ready_; }

  void onStart() override;
  void update() override;

 private:
  bool prepare();
  void getMaskedSprite();

  bool ready_ = false;
  SpritePtr own_;
  std::vector<Color32> original_;  // the first frame's picture
  int maskWidth_ = 0;
};

}  // namespace bb::game
