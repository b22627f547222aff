// A blast shakes the camera briefly, less the farther it is from the view, and the view comes
// back to exactly where it was.
#include "game/body/screen_shake.h"
#include "engine/render/camera.h"
#include "tests/game/sandbox_fixture.h"

#include <glm/geometric.hpp>

namespace bb::game {
namespace {

struct Shake : testing::SandboxFixture {};

TEST_F(Shake, ABlastShakesTheViewBrieflyLessFarAwayAndLeavesItWhereItWas) {
  struct Case {
    float away;  // the blast's distance from the view's centre, in blast radii
    bool shakes;
  } cases[] = {{0, true}, {1.5f, true}, {3.5f, false}};
  loadSandbox(1);
  Camera* cam = Camera::main(engine);
  ASSERT_NE(cam, nullptr);
  float previous = 1e9f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.away);
    const glm::vec3 steady = cam->transform().position();
    const float range = 10;
    ScreenShake::of(engine).blast(glm::vec2(steady) + glm::vec2(c.away * range, 0), range);
    float moved = 0;
    for (int i = 0; i < 10; ++i) {
      frames(1);
      moved = std::max(moved, glm::length(cam->transform().position() - steady));
    }
    EXPECT_EQ(moved > 0, c.shakes);
    if (c.shakes) {
      EXPECT_LT(moved, previous);
    }
    previous = moved;
    frames(30);  // past the shake's time
    EXPECT_EQ(cam->transform().position(), steady);
  }
}

}  // namespace
}  // namespace bb::game
