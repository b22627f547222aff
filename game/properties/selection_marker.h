#pragma once
// The selection marker: a frame one texel wide in the selection colour around a sprite's
// rectangle, drawn over the object on a child of the sprite's own object so that it moves,
// turns, scales and flips with it. The frame is a sprite of its own ((w + 2) x (h + 2) texels,
// only the border filled, point filtered, the marked sprite's pixels per unit and pivot); the
// same rectangle is also traced with a line a couple of screen pixels wide, so that the marker
// stays visible when the camera is zoomed far out and a texel is smaller than a pixel.
#include "engine/core/color.h"
#include "engine/core/engine.h"
#include "engine/render/sprite.h"

namespace bb {
class SpriteRenderer;
}

namespace bb::game {

// The frame sprite for a marked sprite.
SpritePtr selectionFrameSprite(const Sprite& marked, Color color);

// A new marker object under the renderer's object (active). Null when the renderer has no sprite.
SceneObject* createSelectionMarker(SpriteRenderer& marked, Color color);

}  // namespace bb::game
