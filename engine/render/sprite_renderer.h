#pragma once
// Draws a sprite on its object: tinted, flipped, at the object's world position, rotation and
// (possibly non-uniform or mirrored) scale. The sprite's pivot sits on the object's origin.
//
// Tiling repeats the sprite tilesX x tilesY times as one block around the pivot (ground strips,
// walls). A renderer may be clipped to a SpriteMask: the composed texture is made on the CPU and
// cached until the sprite, the mask or their relative pose changes.
#include "engine/render/drawable.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_mask.h"

namespace bb {

enum class MaskInteraction { None = 0, VisibleInsideMask = 1, VisibleOutsideMask = 2 };

// In templates: "None", "VisibleInsideMask", "VisibleOutsideMask" or 0, 1, 2.
template <>
struct FieldTraits<MaskInteraction> {
  static void load(MaskInteraction& v, const json& j, LoadContext& ctx);
  static json print(const MaskInteraction& v, const PrintContext&);
  static void copy(MaskInteraction& d, const MaskInteraction& s, const CopyMap&) { d = s; }
};

class SpriteRenderer : public Drawable {
  BB_COMPONENT(SpriteRenderer)

 public:
  SpritePtr sprite;
  Color color = Color::white();  // multiplies the sprite's colours
  bool flipX = false;            // mirrored about the pivot
  bool flipY = false;
  int tilesX = 1;
  int tilesY = 1;
  MaskInteraction maskInteraction = MaskInteraction::None;
  // The mask to use; when empty, the nearest SpriteMask on this object or its ancestors.
  Ref<SpriteMask> mask;

  static void declare(Fields& f);

  // The drawn rectangle in local units (tiling and pivot included, flips not).
  glm::vec2 localMin() const;
  glm::vec2 localMax() const;
  // World-space bounds of the drawn rectangle.
  void worldBounds(glm::vec2& min, glm::vec2& max) const;

  void draw(DrawList& list) override;

  // The texture drawn for a masked renderer the last time (tests look at it); null when unmasked.
  const Texture* maskedTexture() const { return masked_.get(); }

 private:
  SpriteMask* activeMask() const;
  // Narrows the tile ranges [x0, x1) x [y0, y1) to the tiles that can show in the view.
  static void visibleTiles(const View& view, const Pose2D& pose, glm::vec2 areaMin, glm::vec2 size, int& x0, int& x1,
                           int& y0, int& y1);
  bool composeMasked(const SpriteMask& m);

  struct MaskKey {
    const Sprite* sprite = nullptr;
    uint64_t spriteVersion = 0;
    const Sprite* maskSprite = nullptr;
    uint64_t maskVersion = 0;
    float affine[6] = {0, 0, 0, 0, 0, 0};
    float cutoff = 0;
    int tilesX = 0, tilesY = 0;
    bool flipX = false, flipY = false;
    MaskInteraction mode = MaskInteraction::None;
  };
  MaskKey maskKey_;
  TexturePtr masked_;
};

}  // namespace bb
