#pragma once
// Draws a convex polygon cut from a sprite, with its own texture coordinates: what a sliced
// object's pieces are drawn with. The points are in the object's local units; uvs are the
// matching texture coordinates (0..1, y-up) in the sprite's texture.
#include "engine/render/drawable.h"
#include "engine/render/sprite.h"

#include <vector>

namespace bb {

class PolygonPieceRenderer : public Drawable {
  BB_COMPONENT(PolygonPieceRenderer)

 public:
  SpritePtr sprite;  // supplies the texture; the uvs say which part of it
  Color color = Color::white();
  std::vector<glm::vec2> points;  // convex, in order (either winding)
  std::vector<glm::vec2> uvs;     // one per point

  static void declare(Fields& f);

  // Sets the polygon from points in the sprite's own local units (relative to its pivot, as a
  // SpriteRenderer draws it), texture coordinates following from the sprite. `origin` is where
  // this piece's object sits in those units: the stored points are relative to it, so a piece
  // whose object is placed at the cut's centre still shows exactly its part of the picture.
  void setFromSprite(SpritePtr source, const std::vector<glm::vec2>& spriteLocalPoints, glm::vec2 origin = {0, 0});

  void draw(DrawList& list) override;
};

}  // namespace bb
