// Guns as the player fires them: taps, the two-finger aim with its fire timer, the settings, and
// each kind's own shot.
#include "engine/physics/joint.h"
#include "engine/render/line_renderer.h"
#include "tests/game/weapons/weapon_fixture.h"

#include <cmath>

namespace bb::game {
namespace {

using testing::WeaponFixture;

struct FirearmTest : WeaponFixture {
  // Holds the gun (after it has lain idle for `idle` frames) and puts both fingers down.
  void aim(RangedWeapon& g, glm::vec2 first, glm::vec2 second, int idle = 70) {
    frames(idle);
    grip->held = g.rb.get();
    grip->first = first;
    grip->second = second;
    g.onFirstPointDown(first);
    g.onSecondPointDown(second);
  }
};

// Every kind fires once on a tap, counted under its own name.
TEST_F(FirearmTest, ATapFiresEveryKindOnce) {
  const std::pair<const char*, const char*> kinds[] = {{"pistol", "Pistol"},
                                                       {"rifle", "Rifle"},
                                                       {"sniper", "Sniper"},
                                                       {"shotgun", "Shotgun"},
                                                       {"machine_gun", "MachineGun"},
                                                       {"blaster", "BlasterGun"},
                                                       {"laser_gun", "LaserGun"},
                                                       {"crossbow", "Crossbow"},
                                                       {"rocket_launcher", "RocketLauncher"},
                                                       {"bow", "Bow"}};
  float y = 0;
  for (auto [file, kind] : kinds) {
    SCOPED_TRACE(kind);
    RangedWeapon& g = gun(file, {0, y += 3});
    g.onClick({0, 0});
    frames(20);  // the bow's draw takes 0.2 s
    EXPECT_EQ(shots(kind), 1);
  }
  EXPECT_EQ(GameStats::of(engine).counters().shots, 10);
}

// Held fire shoots on the first aiming frame, then at shootDuration / rate factor.
TEST_F(FirearmTest, HeldFireFollowsTheFireRateSetting) {
  struct Case {
    float percent;
    int shots;  // in 100 frames (1.67 s)
  } cases[] = {{100, 4}, {200, 7}, {50, 2}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    Pistol& p = gun<Pistol>("pistol", {0, 0});
    p.shootDuration = 0.5f;
    p.setShootDuration(c.percent);
    const int64_t before = shots("Pistol");
    aim(p, {0, 0}, {5, 0});
    frames(100);
    EXPECT_EQ(shots("Pistol") - before, c.shots);
    if (c.shots > 0) {
      EXPECT_TRUE(grip->kept) << "firing keeps the gun held";
      EXPECT_GT(grip->deselected, 0) << "firing deselects the item bar";
    }
    engine.destroy(p.object());
    frames(1);
  }
}

TEST_F(FirearmTest, NotDelayFiresOnEveryAimingFrame) {
  Pistol& p = gun<Pistol>("pistol");
  p.notDelay = true;
  aim(p, {0, 0}, {5, 0});
  frames(10);
  EXPECT_EQ(shots("Pistol"), 10);
}

// The gun turns from the first finger to the second; aimed left it flips so it is not upside
// down; lifting the aiming finger stops fire and keeps the angle for 3 s.
TEST_F(FirearmTest, AimingTurnsFlipsAndHoldsTheAngleAfterTheFingerLifts) {
  Rifle& r = gun<Rifle>("rifle");
  aim(r, {0, 0}, {-3, 3});
  frames(3);
  EXPECT_NEAR(std::remainder(r.rb->rotation(), 360.0f), 135, 0.5f);
  EXPECT_LT(r.transform().localScale().y, 0) << "aimed left: flipped";
  grip->second = {3, 3};
  frames(2);
  EXPECT_NEAR(std::remainder(r.rb->rotation(), 360.0f), 45, 0.5f);
  EXPECT_GT(r.transform().localScale().y, 0);

  const int64_t fired = shots("Rifle");
  r.onSecondPointUp({3, 3});
  EXPECT_FALSE(r.isShooting);
  frames(60);
  EXPECT_EQ(shots("Rifle"), fired) << "no fire without the aiming finger";
  EXPECT_EQ(r.rb->constraints, RigidbodyConstraints::FreezeRotation) << "the angle is kept for 3 s";
  frames(150);
  EXPECT_EQ(r.rb->constraints, RigidbodyConstraints::None);
  EXPECT_TRUE(r.isFreeTransform);
}

// Lifting the first finger while firing keeps the gun firing, aimed from where that finger lifted
// at the remaining finger (reported as the first).
TEST_F(FirearmTest, LiftingTheFirstFingerKeepsFiringAboutWhereItLifted) {
  Rifle& r = gun<Rifle>("rifle");
  aim(r, {0, 0}, {4, 0});
  frames(2);
  r.onFirstPointUp({0, 0});
  grip->first = {0, -4};  // the remaining finger
  const int64_t fired = shots("Rifle");
  frames(60);
  EXPECT_GT(shots("Rifle"), fired);
  EXPECT_NEAR(std::remainder(r.rb->rotation(), 360.0f), -90, 0.5f);
}

TEST_F(FirearmTest, SpeedAndSizeSettingsScaleTheShot) {
  Pistol& p = gun<Pistol>("pistol");
  p.muzzleSpeed = 20;
  p.setBulletSpeed(50);
  p.setBulletSize(150);
  EXPECT_FLOAT_EQ(p.bulletSpeed(), 0.5f);
  EXPECT_FLOAT_EQ(p.bulletSize(), 1.5f);
  p.singleShoot();
  Bullet* b = engine.findObjectOfType<Bullet>();
  ASSERT_NE(b, nullptr);
  frames(1);
  EXPECT_NEAR(glm::length(b->rb->velocity()), 10, 1e-3);
  EXPECT_FLOAT_EQ(b->transform().localScale().x, 1.5f);
}

TEST_F(FirearmTest, TheCrossbowShowsItsBoltAgainAfterTheReload) {
  Crossbow& c = gun<Crossbow>("crossbow");
  c.shootDuration = 0.5f;
  c.singleShoot();
  frames(1);
  EXPECT_FALSE(c.bulletVisible->activeSelf());
  frames(20);  // 0.35 s
  EXPECT_FALSE(c.bulletVisible->activeSelf());
  frames(6);  // past 0.4 s
  EXPECT_TRUE(c.bulletVisible->activeSelf());
  frames(100);
  EXPECT_EQ(count("Crossbow bolt"), 0) << "the bolt is removed 2 s after the shot";
}

TEST_F(FirearmTest, ATapOnTheBowDrawsTheArrowBeforeItFlies) {
  Bow& b = gun<Bow>("bow");
  b.singleShoot();
  frames(2);
  EXPECT_TRUE(b.processing);
  EXPECT_TRUE(b.visibleArrow->activeSelf());
  const glm::vec2 rest = b.coincide->transform().position2();
  EXPECT_GT(glm::distance(b.visibleArrow->transform().position2(), rest), 0.01f) << "still travelling";
  EXPECT_EQ(count("Arrow"), 0);
  frames(12);
  EXPECT_FALSE(b.processing);
  EXPECT_FALSE(b.isShooting);
  EXPECT_EQ(count("Arrow"), 1);
}

// A laser shot across three characters cuts a limb of each; its beam ends at the farthest hit.
TEST_F(FirearmTest, ALaserCutsALimbOfEachCharacterOnItsLine) {
  RagdollController* men[3];
  for (int i = 0; i < 3; ++i) men[i] = &spawn("man", {2.0f + 2.0f * static_cast<float>(i), 0});
  const glm::vec2 head = part(*men[0], "Head").getComponent<Collider>()->bounds().center();
  LaserGun& l = gun<LaserGun>("laser_gun", {-1, head.y});
  l.singleShoot();
  frames(2);
  for (RagdollController* m : men) {
    EXPECT_EQ(part(*m, "Head").getComponent<HingeJoint2D>(), nullptr);
  }
  ASSERT_EQ(l.lineRenderer->points.size(), 2u);
  EXPECT_GT(l.lineRenderer->points[1].x, part(*men[2], "Head").transform().position2().x - 0.5f);
  frames(6);
  EXPECT_FALSE(l.lineRenderer->enabled()) << "the beam shows for 0.05 s";
}

// A gun removed while its bullets fly leaves them flying and ending as their own lifetimes say.
TEST_F(FirearmTest, BulletsOutliveTheirErasedGun) {
  MachineGun& m = gun<MachineGun>("machine_gun");
  for (int i = 0; i < 5; ++i) m.singleShoot();
  engine.destroy(m.object());
  frames(10);
  EXPECT_EQ(count("Bullet"), 5);
  frames(100);
  EXPECT_EQ(count("Bullet"), 0);
}

// Fired from inside a wall, the bullet is spent there and never comes out the other side.
TEST_F(FirearmTest, APointBlankShotInsideAWallStaysInIt) {
  wall({0, 0}, {2, 2});
  Sniper& s = gun<Sniper>("sniper", {0, 0});
  s.singleShoot();
  for (int i = 0; i < 30; ++i) {
    frames(1);
    for (Bullet* b : engine.findObjectsOfType<Bullet>()) {
      EXPECT_LT(b->transform().position2().x, 1.01f);
    }
  }
  EXPECT_EQ(engine.findObjectsOfType<Bullet>().size(), 0u);
}

}  // namespace
}  // namespace bb::game
