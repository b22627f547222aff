// The spiked wall turns its spikes away from the nearer side wall of whichever map it appears on.
#include "engine/physics/rigid_body_2d.h"
#include "game/interaction/item_bar_controller.h"
#include "tests/game/sandbox_fixture.h"

#include <cmath>

namespace bb::game {
namespace {

struct SpikedWall : testing::SandboxFixture {};

TEST_F(SpikedWall, ItsSpikesFaceTheOpenMapWhereverItAppears) {
  struct Case {
    int map;
    float x;
    float facing;  // +1 the spikes point right, -1 left
  } cases[] = {{0, -6, 1}, {0, -1, 1}, {0, 1, -1}, {0, 6.5f, -1}, {1, -30, 1}, {1, 31, -1}, {2, -36, 1}, {2, 36, -1}};
  for (const Case& c : cases) {
    loadSandbox(c.map);
    SceneObject* wall = engine.instantiate(TemplateRef{"templates/items/spiked_wall.json"}, {c.x, 1.2f}, 0);
    ASSERT_NE(wall, nullptr);
    Ref<SceneObject> ref(wall);
    frames(90);  // it lands and settles as it appears
    ASSERT_TRUE(ref);
    const float angle = wall->getComponent<Rigidbody2D>()->rotation() * 3.14159265f / 180;
    EXPECT_GT(std::cos(angle) * c.facing, 0.9f) << "map " << c.map << " at x = " << c.x;
  }
}

}  // namespace
}  // namespace bb::game
