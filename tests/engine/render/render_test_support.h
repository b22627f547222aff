#pragma once
// A headless world to draw in: an engine, an off-screen target attached to its renderer and a
// camera, plus solid-colour sprites and pixel reading in screen points (origin lower-left).
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/offscreen_target.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>

namespace bb::test {

inline constexpr Color32 kRed{255, 0, 0, 255};
inline constexpr Color32 kGreen{0, 255, 0, 255};
inline constexpr Color32 kBlue{0, 0, 255, 255};
inline constexpr Color32 kBackground{10, 20, 30, 255};

inline std::string str(Color32 c) { return fmt::format("({},{},{},{})", c.r, c.g, c.b, c.a); }

// A w x h sprite of one colour, at `ppu` pixels per unit, pivot in the middle.
inline SpritePtr solidSprite(Color32 c, int w = 8, int h = 8, float ppu = 8) {
  return Sprite::create(Texture::create(w, h, c), {0.5f, 0.5f}, ppu);
}

// 200 x 100 pixels showing 10 x 5 world units: 20 screen pixels per unit, the origin at (100, 50).
struct DrawFixture : ::testing::Test {
  Engine engine;
  OffscreenTarget target;
  Camera* camera = nullptr;

  DrawFixture() {
    Renderer& r = engine.system<Renderer>();
    if (!target.open(200, 100) || !target.attachTo(r)) ADD_FAILURE() << target.error();
    auto& cam = engine.createObject("Camera");
    camera = &cam.addComponent<Camera>();
    camera->orthographicSize = 2.5f;
    camera->backgroundColor = Color::rgba8(kBackground.r, kBackground.g, kBackground.b);
  }

  SpriteRenderer& sprite(const std::string& name, SpritePtr s, glm::vec2 pos = {0, 0}) {
    auto& o = engine.createObject(name);
    o.transform().setPosition(pos);
    auto& sr = o.addComponent<SpriteRenderer>();
    sr.sprite = std::move(s);
    return sr;
  }

  PixelImage frame() {
    engine.runFrame(1 / 60.0f);
    return engine.system<Renderer>().readPixels();
  }

  // The pixel whose centre is nearest the world point.
  static Color32 at(const PixelImage& img, const Camera& cam, glm::vec2 world) {
    glm::vec2 s = cam.worldToScreenPoint(world);
    return img.at(static_cast<int>(s.x), static_cast<int>(s.y));
  }
};

}  // namespace bb::test
