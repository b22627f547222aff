#include "engine/render/texture.h"

#include "engine/core/log.h"

#include <SDL.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <unordered_set>

namespace bb {
namespace {

// Every live texture, so that a renderer going away can free the GPU copies made for it. Never
// destroyed: a texture held by a static may be released after every other static is gone.
std::unordered_set<Texture*>& liveTextures() {
  static auto* set = new std::unordered_set<Texture*>;
  return *set;
}

void checkSize(int w, int h) {
  if (w < 1 || h < 1 || w > Texture::kMaxSide || h > Texture::kMaxSide)
    throw std::invalid_argument("texture size " + std::to_string(w) + " x " + std::to_string(h) + " is outside 1.." +
                                std::to_string(Texture::kMaxSide));
}

// ARGB8888 is the format SDL's software blitters are fastest with, and every GPU renderer has it.
uint32_t packArgb(Color32 c) {
  return (uint32_t(c.a) << 24) | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | uint32_t(c.b);
}

}  // namespace

std::shared_ptr<Texture> Texture::create(int width, int height, Color32 fill) {
  return std::make_shared<Texture>(width, height, fill);
}

std::shared_ptr<Texture> Texture::fromImage(const PixelImage& image) {
  auto t = create(image.width, image.height);
  t->setPixels(image.pixels);
  return t;
}

Texture::Texture(int width, int height, Color32 fill) : width_(width), height_(height) {
  checkSize(width, height);
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
  liveTextures().insert(this);
}

Texture::~Texture() {
  releaseGpu();
  liveTextures().erase(this);
}

Color32 Texture::getPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color32::transparent();
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Texture::markDirty(int x0, int y0, int x1, int y1) {
  if (!dirty_) {
    dirty_ = true;
    dirtyX0_ = x0, dirtyY0_ = y0, dirtyX1_ = x1, dirtyY1_ = y1;
    return;
  }
  dirtyX0_ = std::min(dirtyX0_, x0);
  dirtyY0_ = std::min(dirtyY0_, y0);
  dirtyX1_ = std::max(dirtyX1_, x1);
  dirtyY1_ = std::max(dirtyY1_, y1);
}

void Texture::setPixel(int x, int y, Color32 c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = c;
  markDirty(x, y, x + 1, y + 1);
}

void Texture::setPixels(const std::vector<Color32>& pixels) {
  if (pixels.size() != pixels_.size())
    throw std::invalid_argument("setPixels: " + std::to_string(pixels.size()) + " colours for a " +
                                std::to_string(width_) + " x " + std::to_string(height_) + " texture");
  pixels_ = pixels;
  markDirty(0, 0, width_, height_);
}

void Texture::setPixels(int x, int y, int w, int h, const std::vector<Color32>& block) {
  if (w < 0 || h < 0 || block.size() != static_cast<size_t>(w) * static_cast<size_t>(h))
    throw std::invalid_argument("setPixels: block of " + std::to_string(block.size()) + " colours is not " +
                                std::to_string(w) + " x " + std::to_string(h));
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, width_), y1 = std::min(y + h, height_);
  if (x0 >= x1 || y0 >= y1) return;
  for (int yy = y0; yy < y1; ++yy)
    for (int xx = x0; xx < x1; ++xx)
      pixels_[static_cast<size_t>(yy) * width_ + xx] = block[static_cast<size_t>(yy - y) * w + (xx - x)];
  markDirty(x0, y0, x1, y1);
}

void Texture::fill(Color32 c) {
  std::fill(pixels_.begin(), pixels_.end(), c);
  markDirty(0, 0, width_, height_);
}

void Texture::apply() {
  if (!dirty_) return;
  if (gpu_) upload(dirtyX0_, dirtyY0_, dirtyX1_ - dirtyX0_, dirtyY1_ - dirtyY0_);
  dirty_ = false;
  ++version_;
}

std::shared_ptr<Texture> Texture::clone() const {
  auto t = create(width_, height_);
  t->pixels_ = pixels_;
  return t;
}

void Texture::upload(int x, int y, int w, int h) {
  // The GPU copy is stored top row first (SDL's order); the CPU copy bottom row first. A padded
  // copy repeats the right column and the bottom row once more (see sdlTexture).
  int sx0 = x, sx1 = x + w;
  int sy0 = height_ - (y + h), sy1 = height_ - y;
  if (gpuPadded_) {
    if (sx1 == width_) ++sx1;
    if (sy1 == height_) ++sy1;
  }
  const int gw = sx1 - sx0, gh = sy1 - sy0;
  scratch_.resize(static_cast<size_t>(gw) * gh);
  for (int row = 0; row < gh; ++row) {
    const int srcY = std::max(0, height_ - 1 - (sy0 + row));
    uint32_t* dst = &scratch_[static_cast<size_t>(row) * gw];
    for (int i = 0; i < gw; ++i)
      dst[i] = packArgb(pixels_[static_cast<size_t>(srcY) * width_ + std::min(sx0 + i, width_ - 1)]);
  }
  if (gpuPadded_) {
    shown_.resize(static_cast<size_t>(width_) * height_);
    for (int row = sy0; row < std::min(sy1, height_); ++row)
      std::copy_n(&scratch_[static_cast<size_t>(row - sy0) * gw], std::min(sx1, width_) - sx0,
                  &shown_[static_cast<size_t>(row) * width_ + sx0]);
  }
  SDL_Rect r{sx0, sy0, gw, gh};
  if (SDL_UpdateTexture(gpu_, &r, scratch_.data(), gw * 4) != 0) log::warn("texture upload failed: {}", SDL_GetError());
}

SDL_Texture* Texture::sdlTexture(SDL_Renderer* renderer) {
  if (!renderer) return nullptr;
  if (gpu_ && gpuOwner_ == renderer) return gpu_;
  releaseGpu();
  // SDL's software triangle filler maps texture coordinates 0..1 onto texels 0..size-1 (one
  // short), so there the GPU copy gets one extra column and row, repeating the edge: coordinates
  // then land on the right texels, exactly as a GPU samples the unpadded texture.
  SDL_RendererInfo info{};
  gpuPadded_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  const int pad = gpuPadded_ ? 1 : 0;
  gpu_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width_ + pad, height_ + pad);
  if (!gpu_) {
    log::warn("cannot create a {} x {} texture: {}", width_, height_, SDL_GetError());
    return nullptr;
  }
  ++gpuCreations_;
  gpuOwner_ = renderer;
  SDL_SetTextureBlendMode(gpu_, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(gpu_, SDL_ScaleModeNearest);
  upload(0, 0, width_, height_);
  return gpu_;
}

void Texture::releaseGpu() {
  if (gpu_) SDL_DestroyTexture(gpu_);
  shown_.clear();
  gpu_ = nullptr;
  gpuOwner_ = nullptr;
}

void Texture::releaseAll(SDL_Renderer* renderer) {
  for (Texture* t : liveTextures())
    if (t->gpuOwner_ == renderer) t->releaseGpu();
}

}  // namespace bb
