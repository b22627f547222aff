#pragma once
// A simpler, dormant painter of a segment's sprite, kept for scenes that carry it: it can redraw
// the sprite as it is (cutToBody) or scorch it with fire-coloured marks that build up over 25 s
// (fireToBody). Nothing in the game starts either; both write into the segment's own copy of its
// texture, in place.
#include "engine/core/component.h"
#include "engine/render/sprite.h"

#include <vector>

namespace bb {
class SpriteRenderer;
}

namespace bb::game {

class BodyTexture : public Component {
  BB_COMPONENT(BodyTexture)
 public:
  // ---- what the first frame sets (read freely) ----
  TexturePtr maskedTexture;  // the sprite's texture on the first frame
  int diameter = 50;
  float width = 0, height = 0;  // pixel size of image
  SpritePtr image;              // a centred sprite over maskedTexture (not shown)
  Ref<SpriteRenderer> spriteRenderer;
  std::vector<Color32> tempColors;
  std::vector<Color32> maskColors;  // the first frame's pixels
  float ppu = 0;
  // ---- set in the scene ----
  std::vector<Color> fireColors;
  std::vector<Color> hurtColors;  // kept for the scenes; nothing reads it

  static void declare(Fields& f);

  // The texture now on the renderer (null without a sprite).
  Texture* spriteTexture() const;

  // Redraws the current picture unchanged.
  void cutToBody();
  // 100 passes 0.25 s apart: each unmarked pixel of `source` turns a fire colour with a chance of
  // one in ten and stays so; the result is shown after every pass. Start it with startRoutine.
  Routine fireToBody(TexturePtr source);

  void onStart() override;

 private:
  bool prepare();
  // Shows the pixels (of a w x h picture) in the segment's own texture.
  void show(const std::vector<Color32>& pixels, int w, int h);

  bool ready_ = false;
  SpritePtr own_;
};

}  // namespace bb::game
