#pragma once
// Textured convex polygons blended straight into an ARGB8888 surface: what the headless output
// draws turned sprites and sliced pieces with. SDL's software renderer fills such triangles
// through a general per-pixel blitter that costs many times more than the work itself; this
// scanline filler samples the nearest texel at each pixel centre and blends it with the same
// arithmetic as SDL's blend mode (colour and alpha modulation, then source-over with 8-bit
// products divided by 255).
//
// Coverage follows the usual pixel-centre rule: a pixel is drawn when its centre lies inside
// the polygon, centres exactly on a left or top edge count, on a right or bottom edge do not,
// so polygons sharing an edge (the pieces of one sliced object) cover each pixel exactly once.
// Given corners on whole pixels, as SDL's filler puts them (DrawList snaps them so), and a quad's
// two triangle maps, it draws SDL's pixels exactly; a centre exactly on a texel boundary takes
// the texel after it, as SDL's integer arithmetic does.
#include <SDL.h>
#include <glm/vec2.hpp>

#include <cstdint>

namespace bb {

// Texels as the filler reads them: ARGB8888, top row first, `width` per row.
struct SoftwareTexels {
  const uint32_t* pixels = nullptr;
  int width = 0, height = 0;
};

// Whether fillTexturedPolygon can draw into this surface (ARGB8888, no locking needed).
bool canFillDirectly(const SDL_Surface* surface);

// The corners that fix how pixels map to texels, when that map should not be read from the
// polygon's own corners (a piece drawn with its whole sprite's map). Three corners give one
// affine map; four (a quad, in order) give two, one for each triangle either side of the
// diagonal from corner 0 to corner 2, as a quad split into two triangles is textured.
struct TexelFrame {
  glm::vec2 pixel[4];
  glm::vec2 texel[4];
  int corners = 3;
};

// Draws the convex polygon `pixel[0..count)` (SDL pixel coordinates, either winding) with
// texture coordinates `texel` (in texels, top row first: texel (0, 0) is the top-left corner of
// the texture), point sampled and clamped to the texture, modulated by `color`, clipped to the
// surface's clip rectangle. The texel map is the affine one through the corners, or through
// `frame` when given. Degenerate or non-finite polygons draw nothing.
void fillTexturedPolygon(SDL_Surface* surface, const SoftwareTexels& texture, const glm::vec2* pixel,
                         const glm::vec2* texel, int count, SDL_Color color, const TexelFrame* frame = nullptr);

}  // namespace bb
