/*
 * Owns an SDL surface and the software renderer that draws on it, and lends that renderer to a
 * Renderer. open() always starts from close(), so a failed open leaves the target closed, with the
 * reason in error_. attachTo() keeps a plain pointer to the Renderer together with a weak token,
 * and the token is checked before the pointer is used again.
 */
#include "engine/render/offscreen_target.h"

#include "engine/render/renderer.h"
#include "engine/render/texture.h"

#include <SDL.h>

namespace bb {

namespace {
constexpr int kMaxSide = 16384;
}

bool OffscreenTarget::open(int width, int height) {
  close();
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
    error_ = "off-screen size " + std::to_string(width) + " x " + std::to_string(height) + " is outside 1.." +
             std::to_string(kMaxSide);
    return false;
  }
  // Nearest sampling everywhere: pixel art must stay sharp when scaled.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface_) {
    error_ = std::string("cannot create an off-screen surface: ") + SDL_GetError();
    return false;
  }
  renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) {
    error_ = std::string("cannot create the software renderer: ") + SDL_GetError();
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
    return false;
  }
  width_ = width;
  height_ = height;
  error_.clear();
  return true;
}

// Order matters: detach the Renderer, release the textures made for this SDL renderer, destroy it,
// and only then free the surface it draws on. The sdl() comparison leaves a Renderer alone if it
// has since been attached to another target.
void OffscreenTarget::close() {
  // The rendering system may already be gone with its engine; the token tells.
  if (attached_ && !attachedAlive_.expired() && attached_->sdl() == renderer_) attached_->detach();
  attached_ = nullptr;
  attachedAlive_.reset();
  if (renderer_) {
    Texture::releaseAll(renderer_);
    SDL_DestroyRenderer(renderer_);
  }
  if (surface_) SDL_FreeSurface(surface_);
  renderer_ = nullptr;
  surface_ = nullptr;
}

bool OffscreenTarget::attachTo(Renderer& renderer) {
  if (!renderer_ && !open(renderer.width(), renderer.height())) return false;
  renderer.attach(renderer_, width_, height_);
  renderer.setSoftwareSurface(surface_);
  renderer.setPresent(false);
  attached_ = &renderer;
  attachedAlive_ = renderer.lifeToken();
  return true;
}

bool OffscreenTarget::resize(int width, int height) {
  // Read before open(), because open() calls close(), which forgets the attachment.
  Renderer* r = attachedAlive_.expired() ? nullptr : attached_;
  if (!open(width, height)) return false;
  if (r) attachTo(*r);
  return true;
}

}  // namespace bb
