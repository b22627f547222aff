// A gun in the real sandbox, held and aimed with two fingers through the touch manager and the
// interactor, as a player (or the mouse's left and right buttons) does it.
#include "engine/physics/rigid_body_2d.h"
#include "game/interaction/interactor_controller.h"
#include "game/weapons/ranged_weapon.h"
#include "game/weapons/shot_log.h"
#include "tests/game/sandbox_fixture.h"

#include <cmath>

namespace bb::game {
namespace {

using testing::SandboxFixture;

struct FirearmGripTest : SandboxFixture {
  int64_t rifleShots() {
    auto& m = ShotLog::of(engine).byKind();
    return m.count("Rifle") ? m.at("Rifle") : 0;
  }
};

TEST_F(FirearmGripTest, TwoFingersAimAndFireUntilTheAimingFingerLifts) {
  loadSandbox(1);
  choose("Rifle");
  tapWorld({0, 3});
  frames(90);  // it lands
  std::vector<SceneObject*> rifles = rootsNamed("Rifle");
  ASSERT_EQ(rifles.size(), 1u);
  Rifle& rifle = *rifles[0]->getComponent<Rifle>();
  const glm::vec2 at = rifle.rb->position();

  // A tap fires once.
  tapWorld(at);
  frames(2);
  EXPECT_EQ(rifleShots(), 1);

  // Hold with the first finger, aim with the second up and to the left.
  down(screenOf(at));
  frames(20);
  ASSERT_TRUE(rifle.isGrabbing());
  const glm::vec2 aimAt = at + glm::vec2(-3, 3);
  down(screenOf(aimAt), 1);
  frames(60);
  EXPECT_GE(rifleShots(), 4) << "held fire at its interval";
  EXPECT_TRUE(rifle.isShooting);
  EXPECT_EQ(ItemBarController::instance(engine)->selectedItem.name, "") << "firing deselects the item to spawn";
  EXPECT_LT(rifle.transform().localScale().y, 0) << "aimed left: flipped, not upside down";

  up(screenOf(aimAt), 1);
  const int64_t fired = rifleShots();
  frames(30);
  EXPECT_EQ(rifleShots(), fired);
  EXPECT_FALSE(rifle.isShooting);
  up(screenOf(at));
  frames(2);
  EXPECT_FALSE(rifle.isGrabbing());
}

}  // namespace
}  // namespace bb::game
