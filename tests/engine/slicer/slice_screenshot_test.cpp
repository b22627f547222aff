// The real crate and plank art, broken and drawn headless: the frame right after the break must
// be the frame before it, pixel for pixel, and the pieces drifting apart are written as PNGs (to
// the test run's folder, or $BONEBOX_SHOTS to keep them) for a look.
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/camera.h"
#include "engine/render/offscreen_target.h"
#include "engine/render/polygon_piece_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/slicer/sprite_slicer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <cstdlib>
#include <filesystem>

namespace bb {
namespace {

struct Shots : ::testing::Test {
  Engine engine{21};
  OffscreenTarget target;
  Renderer& renderer = engine.system<Renderer>();
  std::filesystem::path dir;

  Shots() {
    dir = test::shotsDir("slicer");
    if (!target.open(800, 450) || !target.attachTo(renderer)) ADD_FAILURE() << target.error();
    engine.system<PhysicsWorld>().setGravity({0, 0});
    auto& cam = engine.createObject("Camera");
    cam.transform().setPosition(glm::vec3(0, 0, -10));
    auto& c = cam.addComponent<Camera>();
    c.orthographicSize = 450.0f / 256;  // 128 screen pixels per unit: two per texel
    c.backgroundColor = Color::rgba8(120, 170, 220);
  }

  SceneObject& item(const char* sprite, glm::vec2 at, float rotation, glm::vec2 box) {
    SpritePtr s = Sprites::get(engine, std::string("art/items.json#") + sprite);
    EXPECT_NE(s, nullptr) << sprite;
    SceneObject& o = engine.createObject(sprite);
    o.setActive(false);
    o.transform().setPosition(at);
    o.transform().setRotation(rotation);
    o.addComponent<Rigidbody2D>().mass = 2;
    o.addComponent<BoxCollider2D>().size = box;
    o.addComponent<SpriteRenderer>().sprite = s;
    o.setActive(true);
    return o;
  }

  PixelImage shot(const std::string& name) {
    engine.runFrame(1 / 60.0f);
    const std::string path = (dir / name).string();
    std::string error;
    EXPECT_TRUE(renderer.savePng(path, &error)) << error;
    std::printf("  wrote %s\n", path.c_str());
    return renderer.readPixels();
  }
};

int differing(const PixelImage& a, const PixelImage& b) {
  int n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) n += !(a.at(x, y) == b.at(x, y));
  return n;
}

TEST_F(Shots, AShatteredCrateAndACutPlankShowTheirArtExactly) {
  engine.system<PhysicsWorld>().setSimulationMode(SimulationMode::Manual);
  SceneObject& crate = item("wood_crate", {-1.5f, 0.2f}, 0, {1, 1});
  SceneObject& plank = item("wood_plank", {1.25f, 0.3f}, 0, {2, 0.25f});
  const PixelImage whole = shot("slice_0_whole.png");

  SpriteSlicer& slicer = SpriteSlicer::of(engine);
  auto shattered = slicer.explode(crate, 14, 0);
  auto cut = slicer.slice(plank, {0.9f, -1}, {1.6f, 1.5f});
  ASSERT_EQ(shattered.size(), 1u);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_GE(shattered[0].pieces.size(), 15u);
  EXPECT_EQ(cut[0].pieces.size(), 2u);
  const PixelImage broken = shot("slice_1_broken_in_place.png");
  EXPECT_EQ(differing(whole, broken), 0) << "the pieces, still in place, must draw the very same frame";

  // Let the pieces drift apart (and turn a little) to look at each one.
  std::vector<Ref<SceneObject>> all = shattered[0].pieces;
  all.insert(all.end(), cut[0].pieces.begin(), cut[0].pieces.end());
  for (auto& p : all) {
    auto* rb = p->getComponent<Rigidbody2D>();
    const glm::vec2 from =
        p->transform().position2() - (p->name() == "wood_crate" ? glm::vec2(-1.5f, 0.2f) : glm::vec2(1.25f, 0.3f));
    rb->setVelocity(from * 1.2f);
    rb->setAngularVelocity(glm::length(from) * 40);
  }
  engine.system<PhysicsWorld>().setSimulationMode(SimulationMode::Automatic);
  // Apart, they do not collide with one another here: only the look matters.
  for (int i = 0; i < 20; ++i) engine.runFrame(1 / 60.0f);
  const PixelImage apart = shot("slice_2_apart.png");
  EXPECT_GT(differing(whole, apart), 1000);
}

}  // namespace
}  // namespace bb
