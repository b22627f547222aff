#include "engine/render/renderer.h"

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/drawable.h"
#include "engine/render/texture.h"

#include <SDL.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace bb {

Renderer::Renderer(Engine& engine) : engine_(engine) {}

Renderer::~Renderer() {
  if (sdl_) Texture::releaseAll(sdl_);
  // Components outlive nothing here: the engine destroys objects before systems, so both lists
  // are empty by now; clearing the back-pointers keeps a stray late unregister harmless.
  for (Drawable* d : drawables_) d->drawIndex_ = SIZE_MAX;
}

void Renderer::attach(SDL_Renderer* renderer, int width, int height) {
  if (sdl_ && sdl_ != renderer) Texture::releaseAll(sdl_);
  sdl_ = renderer;
  surface_ = nullptr;
  frameKept_ = false;
  lastFrame_ = {};
  resize(width, height);
  if (sdl_) {
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  }
}

void Renderer::resize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  // SDL's drawing area follows the window only when SDL sees the size event itself; drawing
  // covers the whole output from now on, whoever noticed the change.
  if (sdl_) SDL_RenderSetViewport(sdl_, nullptr);
}

// ---------------------------------------------------------------- registration

void Renderer::add(Drawable& d) {
  if (d.drawIndex_ != SIZE_MAX) return;
  d.drawIndex_ = drawables_.size();
  drawables_.push_back(&d);
}

void Renderer::remove(Drawable& d) {
  const std::size_t i = d.drawIndex_;
  if (i == SIZE_MAX || i >= drawables_.size() || drawables_[i] != &d) return;
  drawables_[i] = drawables_.back();
  drawables_[i]->drawIndex_ = i;
  drawables_.pop_back();
  d.drawIndex_ = SIZE_MAX;
}

void Renderer::addCamera(Camera& c) {
  if (std::find(cameras_.begin(), cameras_.end(), &c) != cameras_.end()) return;
  auto at =
      std::find_if(cameras_.begin(), cameras_.end(), [&](Camera* o) { return o->creationOrder() > c.creationOrder(); });
  cameras_.insert(at, &c);
}

void Renderer::removeCamera(Camera& c) { std::erase(cameras_, &c); }

// ---------------------------------------------------------------- frame

void Renderer::draw() {
  stats_ = {};
  frameKept_ = false;
  if (!sdl_) return;
  SDL_RenderSetClipRect(sdl_, nullptr);
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
  Camera* camera = mainCamera();
  const SDL_Color bg = camera ? toSdlColor(camera->backgroundColor) : SDL_Color{0, 0, 0, 255};
  SDL_SetRenderDrawColor(sdl_, bg.r, bg.g, bg.b, bg.a);
  SDL_RenderClear(sdl_);
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  if (!camera) return;

  View view = camera->view();
  view.width = width_;
  view.height = height_;
  list_.begin(sdl_, view, directPolygons_ ? surface_ : nullptr);

  // Sorted by keys copied side by side: comparing through the pointers would visit thousands of
  // drawables scattered in memory a dozen times each, a piece of everything that broke included.
  sorted_.clear();
  sorted_.reserve(drawables_.size());
  for (Drawable* d : drawables_) sorted_.push_back({d->sortingLayer.value, d->sortingOrder, d->drawSeq_, d});
  std::sort(sorted_.begin(), sorted_.end(), [](const SortKey& a, const SortKey& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.seq < b.seq;
  });
  for (const SortKey& key : sorted_) {
    Drawable* d = key.drawable;
    if (!d->isActiveAndEnabled()) continue;
    try {
      d->draw(list_);
    } catch (const std::exception& e) {
      // One faulty drawable must not blank the frame.
      log::error("{}.draw on '{}' failed: {}", d->classInfo().name, d->object().name(), e.what());
    }
    ++stats_.drawables;
  }
  if (drawPhysics_) drawPhysics(list_);
  list_.flush();
  // SDL may hold drawing commands back and run them with whatever is drawn next; running them
  // here keeps the world's cost in the world's draw, not in the UI's that follows.
  SDL_RenderFlush(sdl_);
  stats_.drawCalls = list_.drawCalls();
  stats_.triangles = list_.triangleCount();
}

void Renderer::endFrame() {
  if (!sdl_) return;
  if (keepLastFrame_) {
    lastFrame_ = readNow();
    frameKept_ = true;
  }
  if (present_) SDL_RenderPresent(sdl_);
}

PixelImage Renderer::readNow() const {
  PixelImage img;
  if (!sdl_) return img;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(sdl_, &w, &h) != 0 || w <= 0 || h <= 0) return img;
  std::vector<Color32> top(static_cast<size_t>(w) * h);
  // Never more than the buffer holds: without a rectangle SDL reads its drawing area, which lags
  // behind the window until the resize event has gone through (and is larger after a shrink).
  const SDL_Rect all{0, 0, w, h};
  if (SDL_RenderReadPixels(sdl_, &all, SDL_PIXELFORMAT_RGBA32, top.data(), w * 4) != 0) {
    log::warn("cannot read the frame back: {}", SDL_GetError());
    return img;
  }
  img.width = w;
  img.height = h;
  img.pixels.resize(top.size());
  for (int y = 0; y < h; ++y)
    std::copy_n(&top[static_cast<size_t>(h - 1 - y) * w], w, &img.pixels[static_cast<size_t>(y) * w]);
  return img;
}

PixelImage Renderer::readPixels() const { return frameKept_ ? lastFrame_ : readNow(); }

bool Renderer::savePng(const std::string& path, std::string* error) const {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  PixelImage img = readPixels();
  if (img.width == 0) return fail("there is no frame to save (no renderer attached)");
  // PNG rows go top first.
  std::vector<Color32> top(img.pixels.size());
  for (int y = 0; y < img.height; ++y)
    std::copy_n(&img.pixels[static_cast<size_t>(img.height - 1 - y) * img.width], img.width,
                &top[static_cast<size_t>(y) * img.width]);
  errno = 0;
  if (!stbi_write_png(path.c_str(), img.width, img.height, 4, top.data(), img.width * 4)) {
    const int err = errno;
    return fail("cannot write " + path + (err ? std::string(": ") + std::strerror(err) : std::string()));
  }
  return true;
}

void Renderer::drawPhysics(DrawList& list) {
  PhysicsWorld* world = engine_.findSystem<PhysicsWorld>();
  if (!world) return;
  // One-pixel lines whatever the zoom: the debug view outlines, it does not cover.
  const float half = 0.75f / list.pixelsPerUnit();
  const glm::vec2 uv[4] = {};
  for (const DebugPolyline& line : world->debugShapes()) {
    const std::size_t n = line.points.size();
    const SDL_Color c = toSdlColor(line.color);
    for (std::size_t i = 0; i + 1 < n + (line.closed && n > 2 ? 1 : 0); ++i) {
      const glm::vec2 a = line.points[i], b = line.points[(i + 1) % n];
      const glm::vec2 d = b - a;
      const float len = std::sqrt(d.x * d.x + d.y * d.y);
      if (!(len > 1e-7f)) continue;
      const glm::vec2 u = d / len, nrm(-u.y * half, u.x * half);
      const glm::vec2 w[4] = {a - u * half - nrm, b + u * half - nrm, b + u * half + nrm, a - u * half + nrm};
      list.quad(nullptr, w, uv, c);
    }
  }
}

}  // namespace bb
