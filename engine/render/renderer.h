#pragma once
// The rendering system: draws the world through the main camera onto the SDL_Renderer the host
// gives it, in sorting order, and keeps the finished frame for screenshots.
//
// It owns no window. The host attaches an SDL_Renderer (a window's, or a software renderer on an
// off-screen surface when headless: the same drawing code either way) and tells it the output
// size in pixels. With nothing attached, draw() does nothing, so logic tests stay fast; sizes
// still answer (1280 x 720 by default) so cameras convert points.
//
// In the frame: draw() (order 100) clears to the camera's background and draws every drawable;
// systems with a later order (the UI) draw over it; endFrame() keeps a copy of the frame when
// asked to and presents it.
#include "engine/assets/pixel_art.h"
#include "engine/core/engine.h"
#include "engine/render/draw_list.h"

#include <memory>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;

namespace bb {

class Camera;
class Drawable;

class Renderer : public EngineSystem {
 public:
  static constexpr int kOrder = 100;

  explicit Renderer(Engine& engine);
  ~Renderer() override;

  int order() const override { return kOrder; }

  // The SDL renderer to draw on and its output size in pixels. Attaching another (or nullptr)
  // releases the textures made for the previous one; detach before destroying an SDL renderer.
  void attach(SDL_Renderer* renderer, int width, int height);
  void detach() { attach(nullptr, width_, height_); }
  void resize(int width, int height);

  SDL_Renderer* sdl() const { return sdl_; }
  // The surface a software renderer draws into, when the attacher says which (an off-screen
  // target does): the UI fills flat rectangles there itself, faster than SDL's general blender.
  // Cleared by every attach.
  void setSoftwareSurface(SDL_Surface* surface) { surface_ = surface; }
  SDL_Surface* softwareSurface() const { return surface_; }
  // On that surface, turned sprites and sliced pieces are filled by our own polygon filler
  // instead of SDL's triangle filler (on by default; tests switch it off to compare the two).
  void setDirectPolygonFills(bool on) { directPolygons_ = on; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Presenting is the window's business; headless output has nothing to present to.
  void setPresent(bool present) { present_ = present; }
  // When on, endFrame copies each finished frame (UI included) before presenting, which is the
  // only moment a window's frame can be read. Headless surfaces can always be read.
  void setKeepLastFrame(bool keep) { keepLastFrame_ = keep; }

  // The last finished frame as RGBA8, row 0 at the BOTTOM like screen points and textures; an
  // empty image when nothing is attached.
  PixelImage readPixels() const;
  // Writes readPixels() as PNG; false (with the reason in error) when there is no frame or the
  // file cannot be written.
  bool savePng(const std::string& path, std::string* error = nullptr) const;

  // Debug: also draw the physics world's shapes over the scene.
  void setDrawPhysicsShapes(bool on) { drawPhysics_ = on; }
  bool drawPhysicsShapes() const { return drawPhysics_; }

  void draw() override;
  void endFrame() override;

  // Counters of the last drawn frame.
  struct Stats {
    int drawables = 0;  // drawn (before off-screen culling inside each)
    int drawCalls = 0;
    int triangles = 0;
  };
  const Stats& stats() const { return stats_; }

  // Registration (Drawable and Camera do this themselves).
  void add(Drawable& d);
  void remove(Drawable& d);
  void addCamera(Camera& c);
  void removeCamera(Camera& c);
  Camera* mainCamera() const { return cameras_.empty() ? nullptr : cameras_.front(); }
  std::size_t drawableCount() const { return drawables_.size(); }

  // Expires with this system, for holders that may outlive the engine (an off-screen target).
  const std::shared_ptr<char>& lifeToken() const { return alive_; }

 private:
  PixelImage readNow() const;
  void drawPhysics(DrawList& list);

  Engine& engine_;
  SDL_Renderer* sdl_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  int width_ = 1280;
  int height_ = 720;
  bool present_ = true;
  bool keepLastFrame_ = false;
  bool drawPhysics_ = false;
  bool directPolygons_ = true;
  bool frameKept_ = false;
  PixelImage lastFrame_;
  std::vector<Drawable*> drawables_;
  struct SortKey {
    int layer, order;
    uint64_t seq;
    Drawable* drawable;
  };
  std::vector<SortKey> sorted_;
  std::vector<Camera*> cameras_;
  DrawList list_;
  Stats stats_;
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace bb
