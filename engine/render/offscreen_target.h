#pragma once
// An off-screen drawing target: an RGBA surface with SDL's software renderer on it. Headless
// runs and tests draw through exactly the same Renderer code as a window, without any video
// driver.
#include <memory>
#include <string>

struct SDL_Surface;
struct SDL_Renderer;

namespace bb {

class Renderer;

class OffscreenTarget {
 public:
  OffscreenTarget() = default;
  ~OffscreenTarget() { close(); }
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;

  // Creates the surface and renderer; false with the reason in error() when SDL refuses (e.g. a
  // size outside 1..16384).
  bool open(int width, int height);
  // Releases the renderer's textures (through the attached Renderer, if any) and the surface.
  void close();
  // Opens (if needed) and attaches to the rendering system; false when opening fails.
  bool attachTo(Renderer& renderer);

  // A new size: the surface is recreated and the attached renderer told.
  bool resize(int width, int height);

  bool isOpen() const { return renderer_ != nullptr; }
  SDL_Renderer* sdl() const { return renderer_; }
  SDL_Surface* surface() const { return surface_; }
  int width() const { return width_; }
  int height() const { return height_; }
  const std::string& error() const { return error_; }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  Renderer* attached_ = nullptr;
  std::weak_ptr<char> attachedAlive_;
  int width_ = 0, height_ = 0;
  std::string error_;
};

}  // namespace bb
