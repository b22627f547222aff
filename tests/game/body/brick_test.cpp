/*
 * Checks how a Brick loses hit points to contacts and shots, when it breaks in two, and which
 * particle puffs it leaves. Tests build a body through the fixture, hand it a prepared contact or
 * shot directly, then read hit points, pieces and emitters, mostly before any frame runs. The
 * strength is cut to a whole number and counts only above impulseDamage; at zero hit points or
 * fewer the brick splits. The last test sets the base class beside this: it ignores impacts and
 * splits only when sliced.
 */
#include "engine/render/particle_emitter.h"
#include "game/body/material_base.h"
#include "tests/game/body/body_test_support.h"

#include <glm/geometric.hpp>

#include <ostream>

namespace bb::game {
namespace {

using testing::BodyFixture;
using testing::objectHit;
using testing::push;

constexpr const char* kCrumbs = "templates/effects/brick_crumbs.json";

struct BrickFixture : BodyFixture {
  // Sets hitPoints but leaves maxHitPoints and impulseDamage at their defaults, which the expected
  // numbers below rely on. At 64 pixels to the unit the default brick measures 1 by 0.5 units.
  Brick& brick(int hp, int w = 64, int h = 32, glm::vec2 at = {0, 0}, float mass = 3) {
    Brick& b = breakable<Brick>(w, h, at, mass, "Brick");
    b.hitPoints = hp;
    b.hitEffect.path = kCrumbs;
    return b;
  }
  // Gathers every emitter found in the scene, not just those of one brick, so the counts hold only
  // while nothing else in a test emits particles.
  std::vector<SceneObject*> crumbs() {
    std::vector<SceneObject*> out;
    for (auto* e : engine.findObjectsOfType<ParticleEmitter>()) out.push_back(&e->object());
    return out;
  }
};

struct HitCase {
  const char* name;
  int hp;
  float impulse;  // against impulseDamage 10
  int hpAfter;
  bool cut;
};
void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

class BrickImpacts : public BrickFixture, public ::testing::WithParamInterface<HitCase> {};

TEST_P(BrickImpacts, TakeTheTruncatedImpulseAboveTheThresholdAndBreakAtZero) {
  const HitCase& c = GetParam();
  Brick& b = brick(c.hp);
  ASSERT_EQ(b.impulseDamage, 10);
  b.onCollisionEntered(hit({0.2f, -0.25f}, {0, 1}, c.impulse));
  EXPECT_EQ(b.hitPoints, c.hpAfter);
  EXPECT_EQ(b.object().isDestroying(), c.cut);
  EXPECT_EQ(pieces().size(), c.cut ? 2u : 0u);
  EXPECT_EQ(crumbs().size(), c.hpAfter == c.hp ? 0u : 1u) << "a puff marks every hit that counts";
}

// The whole impulse comes off, not just the part above 10, and the result is not clamped: 5 - 12 =
// -7. An impulse of 10.9 becomes 10, which is not above 10, so nothing happens; 11.99 becomes 11
// and 11 - 11 = 0 already breaks the brick.
INSTANTIATE_TEST_SUITE_P(Hits, BrickImpacts,
                         ::testing::Values(HitCase{"five_hp_hit_by_twelve", 5, 12, -7, true},
                                           HitCase{"truncates_to_the_threshold", 5, 10.9f, 5, false},
                                           HitCase{"at_the_threshold", 100, 10, 100, false},
                                           HitCase{"just_over", 100, 11, 89, false},
                                           HitCase{"down_to_exactly_zero", 11, 11.99f, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrickFixture, AHitPuffsCrumbsAtThePointFacingAlongTheNormal) {
  Brick& b = brick(100);
  b.onCollisionEntered(hit({0.3f, 0.25f}, glm::normalize(glm::vec2(-1, 1)), 40));
  auto fx = crumbs();
  ASSERT_EQ(fx.size(), 1u);
  EXPECT_NEAR(fx[0]->transform().position().x, 0.3f, 1e-5f);
  EXPECT_NEAR(fx[0]->transform().position().y, 0.25f, 1e-5f);
  EXPECT_NEAR(fx[0]->transform().rotation(), 135, 1e-3f);
  EXPECT_EQ(played("brick_crumble"), 1) << "the effect carries the crumble sound";
  // The puff is gone once its particles have played out.
  for (int i = 0; i < 90; ++i) engine.runFrame(1 / 60.0f);
  EXPECT_TRUE(crumbs().empty());
}

struct ShotCase {
  const char* name;
  int hp;
  // Only the length of this vector reaches the brick; the test fires every shot straight up,
  // whichever way the vector points.
  glm::vec3 force;
  int hpAfter;
  bool cut;
};
void PrintTo(const ShotCase& c, std::ostream* os) { *os << c.name; }

class BrickShots : public BrickFixture, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(BrickShots, TakeTheShotsStrengthAboveTheThreshold) {
  const ShotCase& c = GetParam();
  Brick& b = brick(c.hp);
  b.shoot(objectHit(HitKind::Bullet, {-0.2f, 0}, {0, 1}, glm::length(c.force)));  // flying up
  EXPECT_EQ(b.hitPoints, c.hpAfter);
  EXPECT_EQ(b.object().isDestroying(), c.cut);
  EXPECT_EQ(pieces().size(), c.cut ? 2u : 0u);
  if (c.hpAfter != c.hp) {
    auto fx = crumbs();
    ASSERT_EQ(fx.size(), 1u);
    EXPECT_NEAR(fx[0]->transform().position().x, -0.2f, 1e-5f);
    // The shot flies up, at 90 degrees, so a puff at -90 faces back the way it came.
    EXPECT_NEAR(fx[0]->transform().rotation(), -90, 1e-3f);
  }
}

// (6, 8, 0) has length 10 and is ignored, while 12.7 takes off 12. For (0, 6, 10) the length is
// about 11.66, cut to 11, so 50 - 11 = 39; without the depth it would be 6 and do nothing.
INSTANTIATE_TEST_SUITE_P(Shots, BrickShots,
                         ::testing::Values(ShotCase{"equal_to_the_threshold", 50, {6, 8, 0}, 50, false},
                                           ShotCase{"above", 50, {0, 12.7f, 0}, 38, false},
                                           ShotCase{"depth_counts_for_shots", 50, {0, 6, 10}, 39, false},
                                           ShotCase{"breaks_it", 5, {12, 0, 0}, -7, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrickFixture, PiecesAreBricksWithTheParentsHitPointsAndWholeMass) {
  Brick& b = brick(5, 64, 32, {0, 0}, 3);
  // Pieces start from the parent's maxHitPoints, not from what it has left: the impulse of 40
  // takes the parent to 5 - 40 = -35, yet each piece gets 77. Values away from the defaults show
  // which fields are carried over.
  b.maxHitPoints = 77;
  b.impulseDamage = 25;
  b.onCollisionEntered(hit({0.1f, 0}, {0, 1}, 40));  // cut down through the middle
  auto made = pieces();
  ASSERT_EQ(made.size(), 2u);
  for (SceneObject* p : made) {
    auto* pb = p->getComponent<Brick>();
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(pb->hitPoints, 77);
    EXPECT_EQ(pb->maxHitPoints, 100) << "other fields keep their defaults";
    EXPECT_EQ(pb->impulseDamage, 10);
    EXPECT_EQ(pb->hitEffect.path, kCrumbs);
    // Mass is not shared out by area: each of the two pieces weighs the full 3.
    EXPECT_FLOAT_EQ(p->getComponent<Rigidbody2D>()->mass, 3);
  }
}

TEST_F(BrickFixture, SmallPiecesCrumbleAway) {
  // 0.25 x 0.125 units cut in two: both halves are under 0.2 across.
  Brick& b = brick(1, 16, 8);
  b.onCollisionEntered(hit({0, 0}, {0, 1}, 12));
  EXPECT_TRUE(b.object().isDestroying());
  EXPECT_TRUE(pieces().empty());
  auto fx = crumbs();
  ASSERT_EQ(fx.size(), 3u) << "the hit, then one puff per crumb";
  int upright = 0;
  for (SceneObject* f : fx) upright += std::abs(f->transform().rotation() - 90) < 1e-3f;
  EXPECT_EQ(upright, 3) << "crumbs puff upwards; this hit came along the up normal too";
}

TEST_F(BrickFixture, MaterialBaseItselfOnlyCuts) {
  MaterialBase& m = breakable<MaterialBase>();
  m.onCollisionEntered(hit({0, 0}, {0, 1}, 1000));
  m.shoot(objectHit(HitKind::Bullet, {0, 0}, {-1, 0}, 1000));
  m.explosion(push(HitKind::Explosion, {0, 0}, {1000, 0}));
  EXPECT_FALSE(m.object().isDestroying());
  EXPECT_EQ(m.hitPoints, 100);
  m.sliceObject(glm::vec3(0.1f, 0, 0), glm::vec3(0, 1, 0));
  auto made = pieces();
  ASSERT_EQ(made.size(), 2u);
  for (SceneObject* p : made) {
    EXPECT_EQ(p->getComponent<MaterialBase>(), nullptr) << "plain pieces";
    EXPECT_EQ(p->parent(), nullptr);
  }
}

}  // namespace
}  // namespace bb::game
