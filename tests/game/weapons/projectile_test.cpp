// What projectiles do to what they hit: counts, puffs, bounces, pellets, paint, bolts, rockets
// and arrows, and that no speed a gun gives takes a bullet through a thin wall.
#include "engine/physics/joint.h"
#include "engine/render/particle_emitter.h"
#include "game/body/game_stats.h"
#include "tests/game/weapons/weapon_fixture.h"

namespace bb::game {
namespace {

using testing::WeaponFixture;

struct ProjectileTest : WeaponFixture {
  // The middle of the head, above the shoulders.
  glm::vec2 headOf(RagdollController& m) { return part(m, "Head").getComponent<Collider>()->bounds().center(); }
};

// Each hit counts against the bullet; at 0 it is spent without a puff of its own.
TEST_F(ProjectileTest, ABulletHurtsAsManyCharactersAsItsGunAllows) {
  struct Case {
    int maxTarget;
    int hurt;  // heads hurt of four in a row
  } cases[] = {{1, 1}, {3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxTarget);
    std::vector<RagdollController*> men;
    for (int i = 0; i < 4; ++i) men.push_back(&spawn("man", {2.0f + 1.5f * static_cast<float>(i), 0}));
    shot("bullet", {0, headOf(*men[0]).y}, {40, 0}, c.maxTarget, 20);
    frames(30);
    int hurt = 0;
    for (RagdollController* m : men) hurt += health(part(*m, "Head")) == 80;
    EXPECT_EQ(hurt, c.hurt);
    EXPECT_EQ(count("Bullet"), 0);
    EXPECT_EQ(count("Bullet hit"), c.hurt) << "one effect per hit, no puff for the spent bullet";
    for (RagdollController* m : men) engine.destroy(m->object());
    frames(130);  // effects gone
  }
}

TEST_F(ProjectileTest, AnExpiredBulletLeavesAPuffWhereItVanished) {
  shot("bullet", {0, 0}, {5, 0});
  frames(80);
  EXPECT_EQ(count("Bullet"), 1);
  frames(15);  // past its 1.5 s
  EXPECT_EQ(count("Bullet"), 0);
  ASSERT_EQ(count("Bullet hit"), 1);
  for (SceneObject* o : engine.roots()) {
    if (o->name() == "Bullet hit") {
      EXPECT_NEAR(o->transform().position2().x, 7.5f, 0.3f);
    }
  }
}

TEST_F(ProjectileTest, ABouncingBulletHittingAWallHeadOnFliesStraightBackAt60) {
  wall({3, 0}, {0.5f, 4});
  Bullet& b = shot("bullet", {0, 0}, {30, 0}, 5);
  b.useReflect = true;
  frames(8);
  ASSERT_EQ(count("Bullet"), 1);
  EXPECT_NEAR(b.rb->velocity().x, -60, 0.5f);
  EXPECT_NEAR(b.rb->velocity().y, 0, 0.5f);
}

// At the fastest speed any gun gives (the sniper at three times its speed, and beyond), at 30
// and at 60 frames a second, a bullet ends at a 0.1-unit wall.
TEST_F(ProjectileTest, NoBulletPassesAThinWall) {
  struct Case {
    float fps;
    float speed;
  } cases[] = {{60, 20}, {60, 270}, {30, 270}, {60, 1000}, {30, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.fps) + " fps at " + ::testing::PrintToString(c.speed));
    SceneObject& w = wall({5, 0}, {0.1f, 3});
    shot("sniper_bullet", {0, 0.3f}, {c.speed, 0}, 3);
    for (int i = 0; i < 60; ++i) {
      frames(1, 1.0f / c.fps);
      for (Bullet* b : engine.findObjectsOfType<Bullet>()) {
        ASSERT_LT(b->transform().position2().x, 5.06f);
      }
    }
    EXPECT_EQ(count("Sniper bullet"), 0);
    engine.destroy(w);
    frames(1);
  }
}

// Five pellets into one limb take five times the shotgun's damage; pellets that strike a wall
// only leave hit effects.
TEST_F(ProjectileTest, PelletsHurtLimbsByTheirFullDamageAndOnlyMarkWalls) {
  RagdollController& man = spawn("man", {2, 0});
  Shotgun& s = gun<Shotgun>("shotgun", {0, headOf(man).y});
  s.damage = 12;
  s.initialize();
  s.bulletParticle->shapeAngle = 0;
  s.bulletParticle->emit(5);
  frames(20);
  EXPECT_EQ(health(part(man, "Head")), 100 - 5 * 12);
  EXPECT_EQ(s.bulletParticle->particleCount(), 0u) << "every pellet that hit is removed";

  wall({-3, 0}, {0.5f, 4});
  Shotgun& back = gun<Shotgun>("shotgun", {-1, 0}, 180);
  back.bulletParticle->emit(5);
  frames(20);
  EXPECT_EQ(count("Bullet hit"), 5);
}

TEST_F(ProjectileTest, APaintballPaintsALimbAndLeavesNoWound) {
  RagdollController& man = spawn("man", {2, 0});
  BodyPart& head = part(man, "Head");
  shot("paint_bullet", {0, headOf(man).y}, {20, 0});
  frames(20);
  EXPECT_EQ(health(head), 100);
  EXPECT_FALSE(head.hurt);
  EXPECT_EQ(count("Paint ball"), 0);
}

TEST_F(ProjectileTest, ASlowBlasterBoltBursts) {
  shot("blaster_bolt", {0, 0}, {30, 0});
  shot("blaster_bolt", {0, 2}, {5, 0});
  frames(2);
  EXPECT_EQ(count("Blaster bolt"), 1) << "only the slow one burst";
  EXPECT_GE(count("Blaster burst"), 1);
}

TEST_F(ProjectileTest, ARocketGoesOffOnlyOnItsHitLayers) {
  SceneObject& gate = wall({2, 0}, {0.3f, 3}, "Gate");
  gate.setLayer(2);  // Ignore Raycast: not a hit layer of the rocket
  wall({5, 0}, {0.3f, 3});
  SceneObject* rocket = engine.instantiate(TemplateRef{"templates/effects/rocket.json"}, {0, 0}, 0);
  rocket->getComponent<Rigidbody2D>()->setVelocity({20, 0});
  frames(12);  // past the gate
  EXPECT_EQ(count("Rocket"), 1);
  EXPECT_EQ(GameStats::of(engine).counters().explosions, 0);
  frames(12);
  EXPECT_EQ(count("Rocket"), 0);
  EXPECT_EQ(GameStats::of(engine).counters().explosions, 1) << "its blast went off at the wall";
}

// The bow's arrow sticks in the limb it hits, moves with it, and is removed 5 s after the shot.
TEST_F(ProjectileTest, AnArrowStaysStuckInTheLimbUntilItsTimeRunsOut) {
  RagdollController& man = spawn("man", {3, 0});
  BodyPart& head = part(man, "Head");
  Bow& bow = gun<Bow>("bow", {0, headOf(man).y});
  bow.singleShoot();
  frames(40);
  ASSERT_EQ(count("Arrow"), 1);
  SceneObject* arrow = nullptr;
  for (SceneObject* o : engine.roots())
    if (o->name() == "Arrow") arrow = o;
  auto* joint = arrow->getComponent<FixedJoint2D>();
  ASSERT_NE(joint, nullptr);
  EXPECT_EQ(joint->connectedBody.get(), head.getComponent<Rigidbody2D>());
  EXPECT_LT(health(head), 100);
  EXPECT_EQ(arrow->getComponent<BowArrow>(), nullptr) << "stuck: it hits nothing more";
  head.getComponent<Rigidbody2D>()->setVelocity({0, 3});
  frames(200);
  EXPECT_EQ(count("Arrow"), 1) << "still there 4 s on";
  EXPECT_LT(glm::distance(arrow->transform().position2(), head.transform().position2()), 1.0f) << "moved with it";
  frames(80);
  EXPECT_EQ(count("Arrow"), 0);
}

// A bullet stops at a breakable object and cuts it when its force beats the object's break
// impulse (a crate's is 30).
TEST_F(ProjectileTest, ABulletCutsAnObjectBodyWhenItsForceBeatsTheBreakImpulse) {
  struct Case {
    float force;
    bool breaks;
  } cases[] = {{60, true}, {20, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.force);
    const int64_t before = GameStats::of(engine).counters().objectsDestroyed;
    SceneObject* crate = engine.instantiate(TemplateRef{"templates/items/wood_crate.json"}, {3, 0}, 0);
    ASSERT_NE(crate, nullptr);
    frames(2);
    Bullet& b = shot("bullet", {0, 0}, {40, 0});
    b.bulletForce = c.force;
    frames(20);
    EXPECT_EQ(count("Bullet"), 0) << "stopped by the crate";
    EXPECT_EQ(GameStats::of(engine).counters().objectsDestroyed - before, c.breaks ? 1 : 0);
    // The crate may be gone (cut into pieces of its name): clear the field by name.
    for (SceneObject* o : engine.roots())
      if (o->name() == "Wood Crate") engine.destroy(*o);
    frames(2);
  }
}

// Hundreds of bullets in flight, each gone after its lifetime.
TEST_F(ProjectileTest, HundredsOfBulletsAllExpire) {
  for (int i = 0; i < 300; ++i) {
    const float a = static_cast<float>(i) * 0.021f;
    shot("bullet", {0, 0}, {20 * std::cos(a), 20 * std::sin(a)});
  }
  frames(60);
  EXPECT_EQ(count("Bullet"), 300);
  frames(40);
  EXPECT_EQ(count("Bullet"), 0);
}

}  // namespace
}  // namespace bb::game
