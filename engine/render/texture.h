#pragma once
// A texture built from colour arrays at run time. The CPU copy is the truth: game code paints
// into it (wounds, holes, stains) and apply() sends the changed rectangle to the GPU copy in
// place, without reallocating, because ragdolls repaint their limbs many times a second.
//
// Pixels are addressed y-up like the world and like PixelImage: (0, 0) is the bottom-left pixel,
// pixels() holds row 0 first. Sampling is always nearest (point filtering) so pixel art stays
// sharp at any zoom.
//
// The GPU copy is made lazily, the first time a renderer draws the texture, so textures can be
// created in pure logic tests or before the window exists. Renderer::detach releases every GPU
// copy that belongs to the SDL renderer going away.
#include "engine/assets/color32.h"
#include "engine/assets/pixel_art.h"

#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace bb {

class Texture {
 public:
  // Largest side accepted; textures are pixel art, far smaller than this.
  static constexpr int kMaxSide = 4096;

  // A w x h texture filled with one colour. Sides outside 1..kMaxSide throw std::invalid_argument.
  static std::shared_ptr<Texture> create(int width, int height, Color32 fill = Color32::transparent());
  static std::shared_ptr<Texture> fromImage(const PixelImage& image);

  Texture(int width, int height, Color32 fill);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }

  // Reads the CPU copy; out of range reads as transparent.
  Color32 getPixel(int x, int y) const;
  const std::vector<Color32>& pixels() const { return pixels_; }

  // Writes go to the CPU copy; apply() makes them visible. Writes out of range are ignored, so a
  // wound stamp at a limb's edge just clips.
  void setPixel(int x, int y, Color32 c);
  // The whole texture, row 0 at the bottom; a size other than width*height throws
  // std::invalid_argument (a silent partial copy would paint garbage).
  void setPixels(const std::vector<Color32>& pixels);
  // A w x h block at (x, y), clipped to the texture.
  void setPixels(int x, int y, int w, int h, const std::vector<Color32>& block);
  void fill(Color32 c);

  // Uploads what changed since the last apply (the bounding rectangle of the writes) into the
  // existing GPU texture. Cheap when nothing changed.
  void apply();
  // Bumped by every apply() that had changes; caches built from this texture compare it.
  uint64_t version() const { return version_; }
  bool hasPendingChanges() const { return dirty_; }

  // An independent copy (its own CPU and GPU storage): what a spawned ragdoll paints into, so
  // one body's wounds do not show on every body sharing the art.
  std::shared_ptr<Texture> clone() const;

  // The GPU copy for this SDL renderer, created on first use; nullptr if SDL refuses. Pending
  // writes are uploaded at creation time only; later ones wait for apply().
  SDL_Texture* sdlTexture(SDL_Renderer* renderer);
  // On a software renderer, the texels its copy holds (ARGB8888, top row first, width() per row),
  // so the headless output can sample exactly what SDL would without asking it; empty until
  // sdlTexture() made a copy for a software renderer.
  const std::vector<uint32_t>& softwareTexels() const { return shown_; }
  // How many times a GPU texture was created for this texture (tests check apply() reuses it).
  int gpuCreations() const { return gpuCreations_; }

  // Frees every texture's GPU copy belonging to this renderer (before it is destroyed).
  static void releaseAll(SDL_Renderer* renderer);

 private:
  void releaseGpu();
  void upload(int x, int y, int w, int h);
  void markDirty(int x0, int y0, int x1, int y1);

  int width_;
  int height_;
  std::vector<Color32> pixels_;
  bool dirty_ = false;
  int dirtyX0_ = 0, dirtyY0_ = 0, dirtyX1_ = 0, dirtyY1_ = 0;  // inclusive-exclusive
  uint64_t version_ = 1;
  SDL_Renderer* gpuOwner_ = nullptr;
  SDL_Texture* gpu_ = nullptr;
  bool gpuPadded_ = false;
  int gpuCreations_ = 0;
  std::vector<uint32_t> scratch_;
  std::vector<uint32_t> shown_;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace bb
