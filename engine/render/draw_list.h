#pragma once
// What a drawable component sees while the frame is drawn: the camera's view (world to pixels)
// and a batched triangle sink. Consecutive submissions with the same texture (or none) become one
// SDL_RenderGeometry call. On SDL's software renderer (headless) upright textured quads are drawn
// as scaled copies and flat pixel squares as filled rectangles instead, which it does several
// times faster than it fills triangles; the pixels are the same. When the host also hands over the
// surface that renderer draws on (an off-screen target does), turned textured quads and convex
// polygons are filled straight into it by our own scanline filler (software_polygon.h), again
// several times faster than SDL's triangle filler; the window path keeps SDL's geometry.
#include "engine/core/color.h"

#include <SDL.h>
#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace bb {

class Texture;

inline SDL_Color toSdlColor(const Color& c) {
  auto ch = [](float v) { return static_cast<uint8_t>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

// An orthographic view: the camera's centre and rotation, the half height it shows, and the
// output size in pixels. Pixel coordinates here are SDL's: origin at the top-left, y down.
struct View {
  glm::vec2 center{0, 0};
  float rotation = 0;  // degrees
  float halfHeight = 5;
  int width = 1, height = 1;

  float pixelsPerUnit() const { return static_cast<float>(height) / (2 * halfHeight); }
  glm::vec2 worldToPixel(glm::vec2 world) const;
  glm::vec2 pixelToWorld(glm::vec2 pixel) const;
  // The world rectangle's half extents (the bounding box when the camera is rotated).
  glm::vec2 worldHalfExtents() const;
};

class DrawList {
 public:
  // Largest batch sent at once; keeps one call's memory bounded.
  static constexpr std::size_t kMaxBatchVertices = 1 << 16;

  // `surface`, when given, is the ARGB8888 surface a software `renderer` draws on: textured
  // polygons are then filled into it directly.
  void begin(SDL_Renderer* renderer, const View& view, SDL_Surface* surface = nullptr);
  // Sends what is batched. Called automatically on a texture change and at the end.
  void flush();

  const View& view() const { return view_; }
  glm::vec2 toPixel(glm::vec2 world) const { return fast(world); }
  float pixelsPerUnit() const { return ppu_; }
  // True when a pixel-space box overlaps the output (with a margin); used to skip off-screen work.
  bool visiblePixels(glm::vec2 min, glm::vec2 max) const {
    return max.x >= -2 && max.y >= -2 && min.x <= view_.width + 2 && min.y <= view_.height + 2;
  }

  // A textured quad: corners in world units in order (bottom-left, bottom-right, top-right,
  // top-left) of the texture region, with texture coordinates y-up in 0..1. Skipped when off
  // screen. texture nullptr draws a flat colour.
  void quad(Texture* texture, const glm::vec2 (&world)[4], const glm::vec2 (&uv)[4], SDL_Color color);
  // Triangles in world units. uv (y-up, 0..1) may be null for untextured ones; colors holds one
  // colour per vertex or, when oneColor, a single colour for all.
  void triangles(Texture* texture, const glm::vec2* world, const glm::vec2* uv, const SDL_Color* colors, bool oneColor,
                 int vertexCount, const int* indices, int indexCount);
  // A textured convex polygon (either winding) in world units, texture coordinates y-up in 0..1;
  // texture nullptr draws a flat colour. What sliced pieces are drawn with.
  void convexPolygon(Texture* texture, const glm::vec2* world, const glm::vec2* uv, int count, SDL_Color color);
  // An axis-aligned flat rectangle in SDL pixel coordinates (particles, pixel squares).
  void pixelRect(glm::vec2 min, glm::vec2 max, SDL_Color color);

  // Counters of the frame (reset by begin).
  int drawCalls() const { return drawCalls_; }
  int triangleCount() const { return triangles_; }

 private:
  glm::vec2 fast(glm::vec2 w) const {
    const glm::vec2 d = w - view_.center;
    return {halfW_ + (d.x * cos_ + d.y * sin_) * ppu_, halfH_ - (-d.x * sin_ + d.y * cos_) * ppu_};
  }
  void use(Texture* texture, std::size_t extraVertices);
  // Software renderer only: an upright textured quad as one scaled copy, many times faster than
  // its triangle filler. False when the quad is turned (it is then filled directly or batched).
  bool copyUpright(Texture& texture, const glm::vec2 (&p)[4], const glm::vec2 (&uv)[4], SDL_Color color);

  // Direct filling only: a textured convex polygon already in pixels, drawn now (after what is
  // batched). False when the texture has no software copy to sample. With `wholeTextureMap` the
  // texels follow the map the whole texture's quad would be drawn with at the same place, so a
  // polygon cut from a picture shows exactly the pixels the uncut picture did.
  bool fillDirect(Texture& texture, const glm::vec2* pixel, const glm::vec2* uv, int count, SDL_Color color,
                  bool wholeTextureMap);

  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // set only when direct filling is possible
  std::vector<glm::vec2> pixelScratch_, snapScratch_, texelScratch_;
  std::vector<int> fanScratch_;
  View view_;
  float ppu_ = 1, cos_ = 1, sin_ = 0, halfW_ = 0, halfH_ = 0;
  Texture* texture_ = nullptr;
  SDL_Texture* sdlTexture_ = nullptr;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  std::vector<SDL_Vertex> flat_;
  bool software_ = false;
  int drawCalls_ = 0;
  int triangles_ = 0;
};

}  // namespace bb
