// The three maps as the player sees them: where things rest against where the ground is drawn,
// at every zoom.
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/offscreen_target.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_canvas.h"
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
  SceneObject* mapRoot(int map) {
    return SceneController::instance(engine)->totalMaps[static_cast<std::size_t>(map)].get();
  }
  SceneObject* groundOf(const MapCase& c) { return mapRoot(c.map)->find(c.ground); }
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
      EXPECT_EQ(uncovered, 0) << "map " << c.map << " size " << size << " row " << row
                              << ": background shows below the collider's top";
    }
    renderer.detach();
  }
}

// Zoomed out all the way, every map shows its whole playable area above the open
// item row, on a wide screen and on a 4:3 one, and no pan can take part of it out of view.
TEST_F(MapView, TheWidestZoomShowsTheWholePlayableAreaOnWideAndSquarerScreens) {
  struct Case {
    int map;
    std::vector<const char*> bounds;  // the colliders around the playable area
  } cases[] = {{0, {"LeftWall", "RightWall", "Ceiling", "Floor"}},
               {1, {"LeftEdge", "RightEdge", "Ground"}},
               {2, {"LeftEdge", "RightEdge", "Ground"}}};
  for (glm::ivec2 screen : {glm::ivec2(1280, 720), glm::ivec2(960, 720)}) {
    engine.system<Renderer>().resize(screen.x, screen.y);
    for (const Case& c : cases) {
      loadSandbox(c.map);
      Camera* cam = Camera::main(engine);
      CameraDrag* drag = engine.findObjectOfType<CameraDrag>();
      cam->orthographicSize = 1000;  // past any limit: the camera takes its widest zoom
      frames(2);
      EXPECT_FLOAT_EQ(cam->orthographicSize, drag->maxZoom);
      // Where the open item row ends, from the HUD's own layout.
      SceneObject* row = engine.find("ItemPanel");
      ASSERT_NE(row, nullptr);
      const float scale = row->getComponentInParent<UiCanvas>()->scaleFor(glm::vec2(screen));
      const UiRect r = row->getComponent<RectTransform>()->computeRect({{0, 0}, glm::vec2(screen)}, scale);
      const float covered =
          r.min.y < static_cast<float>(screen.y) / 2 ? r.max.y : static_cast<float>(screen.y) - r.min.y;
      const glm::vec2 low = cam->screenToWorldPoint({0, covered});
      const glm::vec2 high = cam->screenToWorldPoint(glm::vec2(screen));
      for (const char* name : c.bounds) {
        SceneObject* o = mapRoot(c.map)->find(name);
        ASSERT_NE(o, nullptr) << name;
        const Bounds b = o->getComponent<Collider>()->bounds();
        const std::string where = "map " + std::to_string(c.map) + " at " + std::to_string(screen.x) + "x" +
                                  std::to_string(screen.y) + ": " + name;
        const std::string n(name);
        if (n == "LeftEdge") {
          EXPECT_GE(b.max.x, low.x - 0.01f) << where;  // its inner face is in view
        } else if (n == "RightEdge") {
          EXPECT_LE(b.min.x, high.x + 0.01f) << where;
        } else if (n == "Floor" || n == "Ground") {
          EXPECT_GE(b.max.y, low.y - 0.01f) << where << " (the floor is above the item row)";
          EXPECT_LE(b.max.y, high.y) << where;
        } else if (n == "Ceiling") {  // wider than the room: its underside and top count
          EXPECT_GE(b.min.y, low.y - 0.01f) << where;
          EXPECT_LE(b.max.y, high.y + 0.01f) << where;
        } else {  // the room's walls, from the floor (they reach below it) to their tops
          EXPECT_GE(b.min.x, low.x - 0.01f) << where;
          EXPECT_LE(b.max.x, high.x + 0.01f) << where;
          EXPECT_LE(b.max.y, high.y + 0.01f) << where;
        }
      }
    }
  }
  engine.system<Renderer>().resize(1280, 720);
}

}  // namespace
}  // namespace bb::game
