#pragma once
// A sprite mask: an invisible shape, the opaque pixels of its sprite on its object. Renderers
// whose maskInteraction asks for it show only inside (or only outside) that shape, e.g. a stain
// decal clipped to the limb it landed on.
#include "engine/core/component.h"
#include "engine/render/sprite.h"

namespace bb {

class SpriteMask : public Component {
  BB_COMPONENT(SpriteMask)

 public:
  SpritePtr sprite;
  // A mask pixel counts as inside when its alpha is at least this (0..1).
  float alphaCutoff = 0.5f;

  static void declare(Fields& f) {
    f.field("sprite", &SpriteMask::sprite).field("alphaCutoff", &SpriteMask::alphaCutoff);
  }

  // Whether the point (in the mask sprite's local units, relative to its pivot) is inside.
  bool containsLocal(glm::vec2 local) const;
  // Whether the world point is inside, through this object's current transform.
  bool contains(glm::vec2 world) const;
};

}  // namespace bb
