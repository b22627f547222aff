#pragma once
// One clothing set for one character: a sprite per kind of segment (none where the item does not
// cover it). Clothing art is drawn over the segment it covers with the same size and pivot, and
// is transparent wherever the body shows through.
#include "engine/render/sprite.h"

namespace bb::game {

struct ClothSpriteData {
  SpritePtr head;
  SpritePtr upperBody;
  SpritePtr middleBody;
  SpritePtr lowerBody;
  SpritePtr upperArm;
  SpritePtr lowerArm;
  SpritePtr upperLeg;
  SpritePtr lowerLeg;

  static void declare(FieldList<ClothSpriteData>& f) {
    f.field("head", &ClothSpriteData::head)
        .field("upperBody", &ClothSpriteData::upperBody)
        .field("middleBody", &ClothSpriteData::middleBody)
        .field("lowerBody", &ClothSpriteData::lowerBody)
        .field("upperArm", &ClothSpriteData::upperArm)
        .field("lowerArm", &ClothSpriteData::lowerArm)
        .field("upperLeg", &ClothSpriteData::upperLeg)
        .field("lowerLeg", &ClothSpriteData::lowerLeg);
  }
};

// The segment's picture with the clothing drawn over it, on a texture of its own, with the
// body's size, pivot and scale: what a dressed segment shows from then on (wounds included, since
// they are already in `body`). The two are lined up on their pivots; clothing outside the body's
// rectangle is cut off.
SpritePtr dressedSprite(const Sprite& body, const Sprite& cloth);

}  // namespace bb::game
