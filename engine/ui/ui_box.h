#pragma once
// Rounded boxes drawn in few, cheap pieces. A box is a stack of layers (a drop shadow's two
// layers, the body, a border band), each a rounded rectangle placed relative to the box.
//
// Drawn one over the other, the layers would fill the whole box three or four times, and a
// rounded rectangle reaches the renderer as a fan of triangles spanning all of it: SDL's software
// renderer fills such triangles an order of magnitude slower than flat rectangles. So the stack
// is composited once per look (sizes, radii, colours) into a small texture holding the four
// corners with one interior row and column between them. A frame then draws the corners as 1:1
// copies and the straight parts and the middle as flat rectangles of the composited colours:
// every pixel is covered once, and it reads exactly as the layers drawn in turn (a translucent
// panel still shows its own shadow through it).
//
// Coordinates are Dear ImGui's: pixels, y down. Corners are copied to whole pixels without
// scaling; where inside its pixel each edge falls is part of the look, so soft edges land as
// they would have.
#include <imgui.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;

namespace bb {

class Texture;

struct BoxLayer {
  // The layer's edges relative to the box's, in pixels: negative left/top and positive
  // right/bottom reach outside the box.
  float left = 0, top = 0, right = 0, bottom = 0;
  float radius = 0;
  ImDrawFlags corners = ImDrawFlags_RoundCornersAll;  // which corners are rounded
  float band = 0;                                     // > 0: only a band this wide inside the edge (a border)
  ImU32 color = 0;                                    // straight alpha, as ImGui packs it
  // Square and without soft edges, on whole pixels as the renderer fills a plain rectangle
  // (Dear ImGui sends an unrounded filled rectangle as one, without anti-aliasing).
  bool hard = false;
};

class UiBoxPainter {
 public:
  UiBoxPainter();
  ~UiBoxPainter();

  // Draws the layers (bottom first) for the box [min, max]. False, with nothing drawn, when the
  // box is too small for its corners to be drawn apart (the caller draws the layers itself).
  bool draw(ImDrawList& list, SDL_Renderer* renderer, ImVec2 min, ImVec2 max, const BoxLayer* layers, int count);

  // Called before each frame is drawn: looks dropped in the last frame may go now that nothing
  // drawn refers to their textures any more.
  void newFrame();

  // The most looks kept; past it the cache starts again (a fading panel makes one per alpha).
  static constexpr std::size_t kMaxLooks = 256;

 private:
  struct Look;
  Look& look(const std::vector<BoxLayer>& layers, float fx0, float fy0, float fx1, float fy1);

  std::unordered_map<std::string, std::unique_ptr<Look>> looks_;
  std::vector<std::unique_ptr<Look>> retired_;  // dropped this frame, still drawn from
  std::vector<BoxLayer> scratch_;
};

}  // namespace bb
