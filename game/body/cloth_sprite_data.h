#pragma once
// One clothing set for one character: a sprite per kind of segment (none where the item does not
// cover it). Clothing art is drawn over the segment it covers with the same size and pivot, and
// is transparent wherever the body shows through.
#include "engine/render/sprite.h"

namespace bb::game {

struct ClothSpriteData {
  SpritePtr sprt_head;
  SpritePtr sprt_upper_body;
  SpritePtr sprt_middle_body;
  SpritePtr sprt_lower_body;
  SpritePtr sprt_upper_hand;
  SpritePtr sprt_lower_hand;
  SpritePtr sprt_upper_foot;
  SpritePtr sprt_lower_foot;

  static void declare(FieldList<ClothSpriteData>& f) {
    f.field("sprt_head", &ClothSpriteData::sprt_head)
        .field("sprt_upper_body", &ClothSpriteData::sprt_upper_body)
        .field("sprt_middle_body", &ClothSpriteData::sprt_middle_body)
        .field("sprt_lower_body", &ClothSpriteData::sprt_lower_body)
        .field("sprt_upper_hand", &ClothSpriteData::sprt_upper_hand)
        .field("sprt_lower_hand", &ClothSpriteData::sprt_lower_hand)
        .field("sprt_upper_foot", &ClothSpriteData::sprt_upper_foot)
        .field("sprt_lower_foot", &ClothSpriteData::sprt_lower_foot);
  }
};

// The segment's picture with the clothing drawn over it, on a texture of its own, with the
// body's size, pivot and scale: what a dressed segment shows from then on (wounds included, since
// they are already in `body`). The two are lined up on their pivots; clothing outside the body's
// rectangle is cut off.
SpritePtr dressedSprite(const Sprite& body, const Sprite& cloth);

}  // namespace bb::game
