#include "engine/render/draw_list.h"

#include "engine/core/math.h"
#include "engine/render/software_polygon.h"
#include "engine/render/texture.h"

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>

namespace bb {

glm::vec2 View::worldToPixel(glm::vec2 world) const {
  const float r = rotation * kDegToRad, c = std::cos(r), s = std::sin(r);
  const glm::vec2 d = world - center;
  const float ppu = pixelsPerUnit();
  return {width * 0.5f + (d.x * c + d.y * s) * ppu, height * 0.5f - (-d.x * s + d.y * c) * ppu};
}

glm::vec2 View::pixelToWorld(glm::vec2 pixel) const {
  const float r = rotation * kDegToRad, c = std::cos(r), s = std::sin(r);
  const float ppu = pixelsPerUnit();
  const glm::vec2 v{(pixel.x - width * 0.5f) / ppu, (height * 0.5f - pixel.y) / ppu};
  return center + glm::vec2(v.x * c - v.y * s, v.x * s + v.y * c);
}

glm::vec2 View::worldHalfExtents() const {
  const float hw = halfHeight * static_cast<float>(width) / static_cast<float>(height), hh = halfHeight;
  const float r = rotation * kDegToRad, c = std::abs(std::cos(r)), s = std::abs(std::sin(r));
  return {hw * c + hh * s, hw * s + hh * c};
}

namespace {

// Where the whole texture's corners (bottom-left, bottom-right, top-right, top-left, as a
// sprite's quad lists them) would be drawn, snapped as SDL snaps them, found from the polygon's own pixel-to-texel map.
bool wholeTextureFrame(const glm::vec2* pixel, const glm::vec2* texel, int count, int tw, int th, TexelFrame& frame) {
  double best = 0;
  int bi = 1;
  for (int i = 1; i + 1 < count; ++i) {
    const glm::dvec2 e1 = glm::dvec2(texel[i]) - glm::dvec2(texel[0]),
                     e2 = glm::dvec2(texel[i + 1]) - glm::dvec2(texel[0]);
    const double area = std::abs(e1.x * e2.y - e1.y * e2.x);
    if (area > best) best = area, bi = i;
  }
  if (!(best > 1e-9)) return false;
  const glm::dvec2 t0(texel[0]), e1 = glm::dvec2(texel[bi]) - t0, e2 = glm::dvec2(texel[bi + 1]) - t0;
  const glm::dvec2 p0(pixel[0]), d1 = glm::dvec2(pixel[bi]) - p0, d2 = glm::dvec2(pixel[bi + 1]) - p0;
  const double det = e1.x * e2.y - e1.y * e2.x;
  const glm::dvec2 corners[4] = {{0, th}, {tw, th}, {tw, 0}, {0, 0}};
  for (int k = 0; k < 4; ++k) {
    // The corner in the texel triangle's own coordinates, then in pixels.
    const glm::dvec2 q = corners[k] - t0;
    const double a = (q.x * e2.y - q.y * e2.x) / det, b = (e1.x * q.y - e1.y * q.x) / det;
    const glm::dvec2 p = p0 + a * d1 + b * d2;
    if (!(std::abs(p.x) < 1e8 && std::abs(p.y) < 1e8)) return false;
    frame.pixel[k] = {std::trunc(static_cast<float>(p.x)), std::trunc(static_cast<float>(p.y))};
    frame.texel[k] = corners[k];
  }
  frame.corners = 4;
  return true;
}

}  // namespace

void DrawList::begin(SDL_Renderer* renderer, const View& view, SDL_Surface* surface) {
  renderer_ = renderer;
  SDL_RendererInfo info{};
  software_ = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  surface_ = nullptr;
  if (software_ && canFillDirectly(surface) && surface->w == view.width && surface->h == view.height) {
    // Only an unscaled, unclipped renderer draws where our own filler would.
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer, &sx, &sy);
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer, &viewport);
    if (sx == 1 && sy == 1 && SDL_RenderIsClipEnabled(renderer) == SDL_FALSE && viewport.x == 0 && viewport.y == 0 &&
        viewport.w == surface->w && viewport.h == surface->h)
      surface_ = surface;
  }
  view_ = view;
  ppu_ = view.pixelsPerUnit();
  const float r = view.rotation * kDegToRad;
  cos_ = std::cos(r);
  sin_ = std::sin(r);
  halfW_ = view.width * 0.5f;
  halfH_ = view.height * 0.5f;
  texture_ = nullptr;
  sdlTexture_ = nullptr;
  vertices_.clear();
  indices_.clear();
  drawCalls_ = 0;
  triangles_ = 0;
}

void DrawList::flush() {
  if (!indices_.empty() && renderer_) {
    if (software_) {
      // SDL's software renderer turns two indexed triangles sharing an edge into a rectangle copy
      // whose texture mapping differs from its triangle filler's (and mishandles turned quads);
      // unshared vertices keep every triangle on the one consistent path.
      // Its textured triangle filler also has a shortcut for right triangles with axis-aligned
      // edges that ignores a quarter-turned texture; nudging the vertices by a few hundredths of
      // a pixel keeps such triangles (sprites turned by 90 degrees) on the general path.
      flat_.clear();
      flat_.reserve(indices_.size());
      int k = 0;
      for (int i : indices_) {
        SDL_Vertex v = vertices_[static_cast<std::size_t>(i)];
        if (sdlTexture_) {
          v.position.x += 0.01f * static_cast<float>(k % 3);
          v.position.y += 0.007f * static_cast<float>((k + 1) % 3);
        }
        flat_.push_back(v);
        ++k;
      }
      SDL_RenderGeometry(renderer_, sdlTexture_, flat_.data(), static_cast<int>(flat_.size()), nullptr, 0);
    } else {
      SDL_RenderGeometry(renderer_, sdlTexture_, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                         static_cast<int>(indices_.size()));
    }
    ++drawCalls_;
    triangles_ += static_cast<int>(indices_.size() / 3);
  }
  vertices_.clear();
  indices_.clear();
}

void DrawList::use(Texture* texture, std::size_t extraVertices) {
  if (texture != texture_) {
    flush();
    texture_ = texture;
    sdlTexture_ = texture ? texture->sdlTexture(renderer_) : nullptr;
  } else if (vertices_.size() + extraVertices > kMaxBatchVertices) {
    flush();
  }
}

void DrawList::quad(Texture* texture, const glm::vec2 (&world)[4], const glm::vec2 (&uv)[4], SDL_Color color) {
  glm::vec2 p[4];
  glm::vec2 lo(1e30f), hi(-1e30f);
  for (int i = 0; i < 4; ++i) {
    p[i] = fast(world[i]);
    lo = glm::min(lo, p[i]);
    hi = glm::max(hi, p[i]);
  }
  if (!visiblePixels(lo, hi) || color.a == 0) return;
  use(texture, 4);
  if (texture && !sdlTexture_) return;
  if (software_ && texture && copyUpright(*texture, p, uv, color)) return;
  if (surface_ && texture && fillDirect(*texture, p, uv, 4, color, false)) return;
  const int base = static_cast<int>(vertices_.size());
  for (int i = 0; i < 4; ++i) vertices_.push_back(SDL_Vertex{{p[i].x, p[i].y}, color, {uv[i].x, 1.0f - uv[i].y}});
  const int idx[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
  indices_.insert(indices_.end(), idx, idx + 6);
}

bool DrawList::copyUpright(Texture& texture, const glm::vec2 (&p)[4], const glm::vec2 (&uv)[4], SDL_Color color) {
  // Only quads whose edges run along the pixel axes the unturned way (flips allowed).
  if (p[0].y != p[1].y || p[2].y != p[3].y || p[1].x != p[2].x || p[0].x != p[3].x) return false;
  if (p[0].x == p[1].x || p[0].y == p[3].y) return true;  // no area: nothing to draw
  const float tw = static_cast<float>(texture.width()), th = static_cast<float>(texture.height());
  const glm::vec2 t0 = glm::min(uv[0], uv[2]) * glm::vec2(tw, th), t1 = glm::max(uv[0], uv[2]) * glm::vec2(tw, th);
  SDL_Rect src{static_cast<int>(std::lround(t0.x)), static_cast<int>(std::lround(th - t1.y)),
               static_cast<int>(std::lround(t1.x - t0.x)), static_cast<int>(std::lround(t1.y - t0.y))};
  if (src.w <= 0 || src.h <= 0) return false;
  // Pixels whose centres lie inside, as the triangle filler decides them.
  const float x0 = std::round(std::min(p[0].x, p[1].x)), x1 = std::round(std::max(p[0].x, p[1].x));
  const float y0 = std::round(std::min(p[0].y, p[3].y)), y1 = std::round(std::max(p[0].y, p[3].y));
  if (x1 <= x0 || y1 <= y0) return true;
  const SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
  int flip = SDL_FLIP_NONE;
  if ((p[1].x < p[0].x) != (uv[1].x < uv[0].x)) flip |= SDL_FLIP_HORIZONTAL;
  // Screen y runs down, texture v up: an upright quad has its top (p[3]) above, at smaller y.
  if ((p[3].y > p[0].y) != (uv[3].y < uv[0].y)) flip |= SDL_FLIP_VERTICAL;
  flush();
  SDL_SetTextureColorMod(sdlTexture_, color.r, color.g, color.b);
  SDL_SetTextureAlphaMod(sdlTexture_, color.a);
  SDL_RenderCopyExF(renderer_, sdlTexture_, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
  SDL_SetTextureColorMod(sdlTexture_, 255, 255, 255);
  SDL_SetTextureAlphaMod(sdlTexture_, 255);
  ++drawCalls_;
  triangles_ += 2;
  return true;
}

void DrawList::triangles(Texture* texture, const glm::vec2* world, const glm::vec2* uv, const SDL_Color* colors,
                         bool oneColor, int vertexCount, const int* indices, int indexCount) {
  if (vertexCount <= 0 || indexCount < 3) return;
  use(texture, static_cast<std::size_t>(vertexCount));
  if (texture && !sdlTexture_) return;
  const int base = static_cast<int>(vertices_.size());
  for (int i = 0; i < vertexCount; ++i) {
    const glm::vec2 p = fast(world[i]);
    const glm::vec2 t = uv ? glm::vec2(uv[i].x, 1.0f - uv[i].y) : glm::vec2(0);
    vertices_.push_back(SDL_Vertex{{p.x, p.y}, oneColor ? colors[0] : colors[i], {t.x, t.y}});
  }
  const int whole = indexCount - indexCount % 3;
  for (int i = 0; i < whole; ++i) {
    if (indices[i] < 0 || indices[i] >= vertexCount) {  // a bad index would read outside the batch
      vertices_.resize(static_cast<std::size_t>(base));
      indices_.resize(indices_.size() - static_cast<std::size_t>(i));
      return;
    }
    indices_.push_back(base + indices[i]);
  }
}

void DrawList::convexPolygon(Texture* texture, const glm::vec2* world, const glm::vec2* uv, int count,
                             SDL_Color color) {
  if (count < 3 || color.a == 0) return;
  pixelScratch_.resize(static_cast<std::size_t>(count));
  glm::vec2 lo(1e30f), hi(-1e30f);
  for (int i = 0; i < count; ++i) {
    const glm::vec2 p = fast(world[i]);
    pixelScratch_[static_cast<std::size_t>(i)] = p;
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  if (!visiblePixels(lo, hi)) return;
  if (surface_ && texture && uv) {
    use(texture, static_cast<std::size_t>(count));
    if (!sdlTexture_) return;
    if (fillDirect(*texture, pixelScratch_.data(), uv, count, color, true)) return;
  }
  // A fan from the first point covers a convex polygon exactly.
  fanScratch_.clear();
  for (int i = 1; i + 1 < count; ++i) {
    fanScratch_.push_back(0);
    fanScratch_.push_back(i);
    fanScratch_.push_back(i + 1);
  }
  triangles(texture, world, uv, &color, true, count, fanScratch_.data(), static_cast<int>(fanScratch_.size()));
}

bool DrawList::fillDirect(Texture& texture, const glm::vec2* pixel, const glm::vec2* uv, int count, SDL_Color color,
                          bool wholeTextureMap) {
  const std::vector<uint32_t>& texels = texture.softwareTexels();
  const int tw = texture.width(), th = texture.height();
  if (texels.size() != static_cast<std::size_t>(tw) * static_cast<std::size_t>(th)) return false;
  // What SDL still holds back must land first: it is beneath this polygon.
  flush();
  SDL_RenderFlush(renderer_);
  // SDL's triangle filler puts every corner on the whole pixel its coordinates truncate to; doing
  // the same keeps headless frames what they were and every piece's outline where SDL drew it.
  snapScratch_.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const glm::vec2 p = pixel[i];
    if (!(std::abs(p.x) < 1e8f && std::abs(p.y) < 1e8f)) return true;  // far outside (or not a number): not visible
    snapScratch_[static_cast<std::size_t>(i)] = {std::trunc(p.x), std::trunc(p.y)};
  }
  texelScratch_.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    texelScratch_[static_cast<std::size_t>(i)] = {uv[i].x * static_cast<float>(tw),
                                                  (1.0f - uv[i].y) * static_cast<float>(th)};
  TexelFrame frame;
  bool framed = false;
  if (wholeTextureMap) {
    framed = wholeTextureFrame(pixel, texelScratch_.data(), count, tw, th, frame);
  } else if (count == 4) {
    // A quad is textured as SDL textures its two triangles, each with its own map.
    for (int k = 0; k < 4; ++k) {
      frame.pixel[k] = snapScratch_[static_cast<std::size_t>(k)];
      frame.texel[k] = texelScratch_[static_cast<std::size_t>(k)];
    }
    frame.corners = 4;
    framed = true;
  }
  fillTexturedPolygon(surface_, SoftwareTexels{texels.data(), tw, th}, snapScratch_.data(), texelScratch_.data(), count,
                      color, framed ? &frame : nullptr);
  ++drawCalls_;
  triangles_ += count - 2;
  return true;
}

void DrawList::pixelRect(glm::vec2 min, glm::vec2 max, SDL_Color color) {
  if (!visiblePixels(min, max) || color.a == 0) return;
  use(nullptr, 4);
  if (software_) {
    // The software renderer fills rectangles far faster than it rasterises triangles.
    flush();
    const SDL_FRect r{std::round(min.x), std::round(min.y), std::round(max.x) - std::round(min.x),
                      std::round(max.y) - std::round(min.y)};
    if (r.w <= 0 || r.h <= 0) return;
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderFillRectF(renderer_, &r);
    ++drawCalls_;
    triangles_ += 2;
    return;
  }
  const int base = static_cast<int>(vertices_.size());
  vertices_.push_back(SDL_Vertex{{min.x, max.y}, color, {0, 0}});
  vertices_.push_back(SDL_Vertex{{max.x, max.y}, color, {0, 0}});
  vertices_.push_back(SDL_Vertex{{max.x, min.y}, color, {0, 0}});
  vertices_.push_back(SDL_Vertex{{min.x, min.y}, color, {0, 0}});
  const int idx[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
  indices_.insert(indices_.end(), idx, idx + 6);
}

}  // namespace bb
