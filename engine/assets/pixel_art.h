#pragma once
// Pixel art authored as text: a JSON sheet (comments allowed) with one shared palette and a set of
// named sprites, turned into colour arrays at load time. Art lives in the repository as readable
// text, so every sprite is ours, diffs review like code, and the renderer can build point-filtered
// textures that stay sharp at any zoom.
//
//   {
//     // One character per colour. "transparent" or "#rgb", "#rgba", "#rrggbb", "#rrggbbaa".
//     "palette": { ".": "transparent", "k": "#1b1b1b", "s": "#e0ac84" },
//     "sprites": {
//       "knife": {
//         "pivot": [0.5, 0.5],      // optional; fraction of width and height from the bottom-left
//         "ppu": 32,                // optional; pixels per world unit, default 32
//         "palette": { "s": "#c0c0c0" },   // optional; overrides or adds characters for this sprite
//         "rows": [ "..kk..",       // one character per pixel, rows top to bottom,
//                   ".ksk.." ]      // every row the same length
//       },
//       "ball": {
//         "size": [16, 16],         // width, height in pixels
//         "fill": ".",              // optional background character; default transparent
//         "draw": [                 // drawn in order, later over earlier; clipped to the size
//           { "circle": [8, 8, 8],  "c": "k" },        // filled disc: centre x, y and radius
//           { "ring":   [8, 8, 8],  "c": "k" },        // the disc's one-pixel outline
//           { "rect":   [2, 3, 4, 2], "c": "s" },      // filled: x, y, width, height
//           { "frame":  [0, 0, 16, 16], "c": "k" },    // the rectangle's one-pixel border
//           { "line":   [0, 0, 15, 15], "c": "k" },    // from pixel x0, y0 to x1, y1 inclusive
//           { "points": [[3, 4], [5, 6]], "c": "s" }   // single pixels
//         ]
//       }
//     }
//   }
//
// Drawing coordinates read like the rows: x to the right, y DOWN from the top-left pixel, pixel
// (x, y) covering [x, x+1) x [y, y+1), so a disc [8, 8, 8] exactly fills a 16 x 16 canvas. The loaded
// image is stored the other way up (row 0 at the bottom) because textures are addressed y-up like
// the world. Every fault (unknown key or palette character, ragged rows, a bad colour, a size out of
// range) is an AssetError naming the file and the key path, e.g. "art.json: sprites.knife.rows[3]:
// ...". Nothing in a sheet can crash the loader or make it allocate without bound.
#include "engine/assets/asset_error.h"
#include "engine/assets/color32.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace bb {

struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<Color32> pixels;  // width * height, row 0 = BOTTOM row (y up, like the world)
  float pivotX = 0.5f;          // fraction of the width from the left edge
  float pivotY = 0.5f;          // fraction of the height from the bottom edge
  float pixelsPerUnit = 32.0f;

  // Pixel at column x, row y counted from the bottom. Out of range reads as transparent.
  Color32 at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color32::transparent();
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
  float widthUnits() const { return static_cast<float>(width) / pixelsPerUnit; }
  float heightUnits() const { return static_cast<float>(height) / pixelsPerUnit; }
};

struct PixelArtSheet {
  std::string file;  // the name errors were reported under
  std::map<std::string, PixelImage, std::less<>> sprites;

  // nullptr when the sheet has no such sprite.
  const PixelImage* find(std::string_view name) const;
  // The sprite, or AssetError(file, "sprites.NAME", "no such sprite") so a template naming a sprite
  // that was never drawn fails loudly.
  const PixelImage& get(std::string_view name) const;
};

// Largest accepted sprite side, in pixels. Larger is almost surely a typo in "size".
inline constexpr int kMaxPixelArtSide = 2048;
// Largest accepted sheet, in pixels over all its sprites (64 MB of colour), for the same reason.
inline constexpr size_t kMaxPixelArtSheetPixels = size_t{1} << 24;

// Reads and parses one sheet; AssetError on any fault, with `path` as the file name.
PixelArtSheet loadPixelArt(const std::string& path);
// Parses sheet text; nameForErrors is the file name used in error messages.
PixelArtSheet parsePixelArt(std::string_view text, const std::string& nameForErrors);

}  // namespace bb
