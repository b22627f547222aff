// The three maps as the player sees them: where things rest against where the ground is drawn,
// at every zoom.
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/offscreen_target.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "game/app/scene_controller.h"
#include "game/interaction/camera_drag.h"
#include "tests/game/sandbox_fixture.h"

#include <cmath>

namespace bb::game {
namespace {

struct MapCase {
  int map;
  const char* ground;  // the object whose collider things rest on
};
const MapCase kMaps[] = {{0, "Floor"}, {1, "Ground"}, {2, "Ground"}};

struct MapView : testing::SandboxFixture {
  SceneObject* mapRoot(int map) { return SceneController::instance->totalMaps[static_cast<std::size_t>(map)].get(); }
  SceneObject* groundOf(const MapCase& c) {
    return mapRoot(c.map)->find(c.ground);
  }
};

// The world height of the top edge of the first row of the ground's art that is opaque all the
// way across: the surface a foot should stand on (grass tufts and moon dust above it are see-through
// in places and do not count).
float solidTopOf(const SpriteRenderer& r) {
  const Sprite& s = *r.sprite;
  const Texture& t = *s.texture;
  for (int row = s.rect.h - 1; row >= 0; --row) {
    bool solid = true;
    for (int x = 0; x < s.rect.w && solid; ++x) solid = t.getPixel(s.rect.x + x, s.rect.y + row).a == 255;
    if (!solid) continue;
    const int tiles = std::max(1, r.tilesY);
    const float blockBottom = r.transform().position().y - s.pivot.y * s.size().y * static_cast<float>(tiles);
    // The top tile is the one the surface is in.
    return blockBottom + s.size().y * static_cast<float>(tiles - 1) + static_cast<float>(row + 1) / s.pixelsPerUnit;
  }
  return -1e9f;
}

TEST_F(MapView, TheGroundsColliderTopIsTheTopOfItsFirstSolidRowOfArt) {
  for (const MapCase& c : kMaps) {
    loadSandbox(c.map);
    SceneObject* ground = groundOf(c);
    ASSERT_NE(ground, nullptr) << c.map;
    auto* collider = ground->getComponent<Collider>();
    auto* art = ground->getComponent<SpriteRenderer>();
    ASSERT_TRUE(collider && art && art->sprite) << c.map;
    const float halfTexel = 0.5f / art->sprite->pixelsPerUnit;
    EXPECT_NEAR(collider->bounds().max.y, solidTopOf(*art), halfTexel) << "map " << c.map;
  }
}

// Drawn: at the closest, the default and the widest zoom, the ground's art covers every column of
// the screen row just below its collider's top (hiding the ground changes that row everywhere
// between the room's walls).
TEST_F(MapView, TheGroundIsDrawnRightUpToItsColliderAtEveryZoom) {
  OffscreenTarget target;
  Renderer& renderer = engine.system<Renderer>();
  ASSERT_TRUE(target.open(320, 180)) << target.error();
  for (const MapCase& c : kMaps) {
    loadSandbox(c.map);
    ASSERT_TRUE(target.attachTo(renderer));
    if (SceneObject* hud = engine.find("HUD")) hud->setActive(false);
    CameraDrag* drag = engine.findObjectOfType<CameraDrag>();
    drag->setEnabled(false);  // the camera is put where the ground crosses the screen's middle
    Camera* cam = Camera::main(engine);
    SceneObject* ground = groundOf(c);
    auto* art = ground->getComponent<SpriteRenderer>();
    const float top = ground->getComponent<Collider>()->bounds().max.y;
    for (float size : {drag->minZoom, 4.0f, drag->maxZoom}) {
      cam->orthographicSize = size;
      cam->transform().setPosition(glm::vec3(0.3f, top, Camera::kDefaultZ));
      // The screen row whose centre is just below the top (screen rows are y-up like the image).
      const int row = static_cast<int>(std::floor(cam->worldToScreenPoint({0, top}).y - 0.5f));
      art->setEnabled(true);
      frames(1);
      const PixelImage with = renderer.readPixels();
      art->setEnabled(false);
      frames(1);
      const PixelImage without = renderer.readPixels();
      art->setEnabled(true);
      int uncovered = 0;
      // Between the room's side walls, which stand in front of the floor's ends.
      const int left = std::max(0, static_cast<int>(cam->worldToScreenPoint({-7, top}).x));
      const int right = std::min(with.width, static_cast<int>(cam->worldToScreenPoint({7, top}).x));
      for (int x = left; x < right; ++x) {
        const Color32 a = with.at(x, row), b = without.at(x, row);
        uncovered += a.r == b.r && a.g == b.g && a.b == b.b;
      }
      EXPECT_EQ(uncovered, 0) << "map " << c.map << " size " << size << " row " << row << ": background shows below the collider's top";
    }
    renderer.detach();
  }
}

}  // namespace
}  // namespace bb::game
