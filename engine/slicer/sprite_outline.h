#pragma once
// The solid shape of a sprite: its opaque pixels traced into outlines and split into convex
// parts, which is what the slicer cuts. Transparent pixels around the art never become solid.
//
//  1. Pixels with alpha at or above the threshold are solid.
//  2. Two solid pixels that touch only at a corner get one of the two empty pixels beside them
//     filled, and enclosed holes are filled: each outline is then one simple loop. Both only
//     add solid, so every opaque pixel stays inside.
//  3. Each 4-connected group of solid pixels is traced along the pixel edges
//     (counter-clockwise, collinear points merged): its exact outline. Specks smaller than
//     minComponentPixels are dropped.
//  4. With a tolerance, the staircase is simplified (Douglas-Peucker) and every simplified edge
//     is then pushed outwards just far enough to keep all of the staircase inside, so no opaque
//     pixel is clipped at the silhouette; an outline that would not stay simple keeps its exact
//     form.
//  5. The outline is split into convex parts of at most 8 points (what a physics shape takes).
//
// Coordinates are sprite pixels relative to the sprite's rectangle, y-up: (0, 0) is the
// rectangle's bottom-left corner and (w, h) its top-right one.
#include "engine/render/sprite.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace bb::slicer {

struct OutlineOptions {
  uint8_t alphaThreshold = 16;  // translucent glass is solid, faint anti-aliasing is not
  float simplifyTolerance = 1;  // pixels; 0 keeps the exact pixel outline
  int minComponentPixels = 3;
};

struct SpriteOutline {
  int width = 0, height = 0;
  int opaquePixels = 0;                             // alpha at or above the threshold
  int solidPixels = 0;                              // opaque plus the corner and hole fills of step 2
  std::vector<std::vector<glm::vec2>> outlines;     // one loop per solid group, counter-clockwise
  std::vector<std::vector<glm::vec2>> convexParts;  // counter-clockwise, covering the outlines
};

// From a mask of w x h cells, row 0 at the bottom (nonzero: solid).
SpriteOutline traceMask(std::vector<uint8_t> solid, int width, int height, const OutlineOptions& options = {});
// From the sprite's rectangle of its texture.
SpriteOutline traceSprite(const Sprite& sprite, const OutlineOptions& options = {});

// Douglas-Peucker on a closed loop, then each kept edge moved outwards over the points it
// replaced. Returns the loop unchanged when the result would not be simple or not cover it.
std::vector<glm::vec2> simplifyCovering(const std::vector<glm::vec2>& loop, float tolerance);

// Whether a simple polygon (either winding) contains p; points on the boundary count as inside.
bool polygonContains(const std::vector<glm::vec2>& polygon, glm::vec2 p, float onEdge = 1e-4f);

}  // namespace bb::slicer
