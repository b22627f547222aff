/*
 * Exercises components that react to collisions: one shatters bodies, one hurts body parts, one
 * plays a sound and one paints contact points. The tests mostly call the collision handlers
 * themselves with contacts made by hit(), so an impulse can sit exactly on a threshold or just
 * beside it. Only the sound test also lets a falling body produce its contacts through engine
 * frames. Each handler gets the other side's collider or the contact points from the Collision it
 * is passed.
 */
#include "engine/core/log.h"
#include "game/body/bitmap_mask.h"
#include "game/body/body_part.h"
#include "game/body/change_color_by_collision.h"
#include "game/body/collision_sound_active.h"
#include "game/body/explosion_body.h"
#include "game/body/object_body_base.h"
#include "game/body/wall_damage_behavior.h"
#include "tests/game/body/body_test_support.h"

namespace bb::game {
namespace {

using testing::BodyFixture;

TEST_F(BodyFixture, AnExplosionBodyShattersObjectBodiesItPressesHarderThanItsThreshold) {
  SceneObject& rock = engine.createObject("Rock");
  rock.addComponent<CircleCollider2D>();
  auto& ex = rock.addComponent<ExplosionBody>();
  ASSERT_FLOAT_EQ(ex.exThreshold, 300);
  auto& glass = breakable<BrittleBody>(64, 64, {2, 0});
  auto* glassCollider = glass.getComponent<Collider>();
  // The impulse must exceed exThreshold, so exactly 300 on enter and 299 on stay leave the glass
  // whole. At 301 a stay contact is enough, so a body already touching can still be shattered when
  // the pressure rises.
  ex.onCollisionEnter(hit({1.5f, 0}, {-1, 0}, 300, 0, glassCollider));
  ex.onCollisionStay(hit({1.5f, 0}, {-1, 0}, 299, 0, glassCollider));
  EXPECT_FALSE(glass.object().isDestroying());
  ex.onCollisionStay(hit({1.5f, 0}, {-1, 0}, 301, 0, glassCollider));
  EXPECT_TRUE(glass.object().isDestroying());
  EXPECT_GE(pieces().size(), 6u) << "shattered, not cut";
  // Something that is no object body is only pushed about.
  SceneObject& crate = engine.createObject("Crate");
  auto& box = crate.addComponent<BoxCollider2D>();
  ex.onCollisionEnter(hit({0, 1}, {0, -1}, 1000, 0, &box));
  EXPECT_FALSE(crate.isDestroying());
}

// A body part that notes what it is handed.
class RecordingPart : public BodyPart {
  BB_COMPONENT(RecordingPart)
 public:
  // After takeHit returns, the contact pointer inside these copies must not be followed; read the
  // matching entry in contacts instead.
  std::vector<Hit> hits;
  std::vector<Collision> contacts;  // copies: a hit's contact lives only during the call
  // Does not call the base method, so the part only records and a hit has no further effect on it.
  void takeHit(const Hit& hit) override {
    hits.push_back(hit);
    if (hit.contact) contacts.push_back(*hit.contact);
  }
};

TEST_F(BodyFixture, ADamagingWallHandsHardContactsToTheBodyPartItHit) {
  SceneObject& wall = engine.createObject("Spikes");
  auto& wallBox = wall.addComponent<BoxCollider2D>();
  auto& spikes = wall.addComponent<WallDamageBehavior>();
  spikes.impulseDamage = 10;
  SceneObject& arm = engine.createObject("Arm");
  auto& armBox = arm.addComponent<BoxCollider2D>();
  auto& part = arm.addComponent<RecordingPart>();
  spikes.onCollisionEnter(hit({0.5f, 0}, {1, 0}, 9.99f, 0, &armBox, &wallBox));
  EXPECT_TRUE(part.hits.empty());
  spikes.onCollisionEnter(hit({0.5f, 0.2f}, {1, 0}, 10, 0, &armBox, &wallBox));  // at the threshold counts
  ASSERT_EQ(part.hits.size(), 1u);
  EXPECT_EQ(part.hits[0].kind, HitKind::Melee) << "a body part treats the wall like a blade";
  EXPECT_EQ(part.hits[0].source, &spikes);
  // The part is handed the wall's own damage value; the impulse only decides whether the contact
  // counts.
  EXPECT_EQ(part.hits[0].damage, spikes.damage);
  ASSERT_EQ(part.contacts.size(), 1u);
  EXPECT_EQ(part.contacts[0].collider, &armBox);
  ASSERT_EQ(part.contacts[0].contacts.size(), 1u);
  EXPECT_FLOAT_EQ(part.contacts[0].contacts[0].point.y, 0.2f);
  // Not a body part: nothing to hand it to.
  SceneObject& crate = engine.createObject("Crate");
  auto& crateBox = crate.addComponent<BoxCollider2D>();
  spikes.onCollisionEnter(hit({0, 0}, {1, 0}, 100, 0, &crateBox, &wallBox));
  EXPECT_EQ(part.hits.size(), 1u);
}

TEST_F(BodyFixture, ACollisionSoundPlaysOnTheFirstContactOnly) {
  auto& glass = breakable<BrittleBody>();
  auto& sound = glass.object().addComponent<CollisionSoundActive>();
  sound.collisionSound = "metal_hit";
  SceneObject& floor = engine.createObject("Floor");
  // The floor's top lies at -0.75 + 0.25 = -0.5, level with the underside of a body one unit tall
  // centred on the origin, so the glass meets it at once.
  floor.transform().setPosition(glm::vec2(0, -0.75f));
  floor.addComponent<BoxCollider2D>().size = {10, 0.5f};
  glass.getComponent<Rigidbody2D>()->setVelocity({0, -2});
  for (int i = 0; i < 60; ++i) engine.runFrame(1 / 60.0f);  // lands, bounces, settles
  EXPECT_EQ(played("metal_hit"), 1);
  EXPECT_EQ(glass.object().getComponent<CollisionSoundActive>(), nullptr) << "it removed itself";
  // Two contacts at once still sound once.
  auto& again = glass.object().addComponent<CollisionSoundActive>();
  // Both calls come before the next frame, so the second reaches a component that has already
  // sounded and must stay silent. The play count runs on from the first half of the test, so 2
  // means one more sound.
  again.collisionSound = "metal_hit";
  again.onCollisionEnter(hit({0, 0}, {0, 1}, 1));
  again.onCollisionEnter(hit({0, 0}, {0, 1}, 1));
  engine.runFrame(1 / 60.0f);
  EXPECT_EQ(played("metal_hit"), 2);
}

TEST_F(BodyFixture, ChangeColorByCollisionPaintsEachContactRedOnItsOwnCopyOfTheArt) {
  auto& glass = breakable<BrittleBody>();
  const SpritePtr art = glass.getComponent<SpriteRenderer>()->sprite;
  auto& mask = glass.object().addComponent<BitmapMask>();
  mask.diameter = 4;
  auto& painter = glass.object().addComponent<ChangeColorByCollision>();
  log::Capture log;
  Collision c = hit({0.25f, 0.25f}, {0, 1}, 1);
  // A second point in the same Collision: one call has to paint and log both, not just the first.
  c.contacts.push_back({{-0.25f, 0}, {0, 1}, 1, 0, nullptr, nullptr});
  painter.onCollisionEnter(c);
  const SpritePtr now = glass.getComponent<SpriteRenderer>()->sprite;
  ASSERT_NE(now, art);
  const Color32 red{255, 0, 0, 255};
  EXPECT_EQ(now->texture->getPixel(48, 48), red);  // (0.25, 0.25) is 16 px right and up of the centre
  // At 64 pixels to the unit, -0.25 is 16 pixels left of the centre at 32, giving (16, 32). The
  // centre pixel checked next lies outside both 4-pixel dabs and must keep its colour.
  EXPECT_EQ(now->texture->getPixel(16, 32), red);
  EXPECT_NE(now->texture->getPixel(32, 32), red);
  EXPECT_NE(art->texture->getPixel(48, 48), red) << "the shared art is untouched";
  EXPECT_TRUE(log.contains("(0.25, 0.25)"));
  EXPECT_TRUE(log.contains("(-0.25, 0.00)"));
}

}  // namespace
}  // namespace bb::game
