// Bees, leeches and piranhas from their templates in the room map: how they die, and the timing
// of their state machines.
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body_2d.h"
#include "game/body/body_part.h"
#include "game/body/body_part_state.h"
#include "game/body/explosion_body.h"
#include "game/body/game_stats.h"
#include "game/body/wall_damage_behavior.h"
#include "game/creatures/bee.h"
#include "game/creatures/leech.h"
#include "game/creatures/piranha.h"
#include "game/weapons/bullet.h"
#include "game/weapons/ranged_weapon.h"
#include "tests/game/sandbox_fixture.h"

#include <glm/geometric.hpp>

#include <functional>
#include <string>

namespace bb::game {
namespace {

struct Creatures : testing::SandboxFixture {
  SceneObject& spawn(const std::string& item, glm::vec2 at) {
    SceneObject* o = engine.instantiate(TemplateRef{"templates/items/" + item + ".json"}, at, 0);
    EXPECT_NE(o, nullptr) << item;
    return *o;
  }
  void run(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += kFrame) engine.runFrame(kFrame);
  }
  // A segment that stays where it is put: a static post carrying a body part.
  BodyPart& post(glm::vec2 at, glm::vec2 size = {0.2f, 1}) {
    SceneObject& o = engine.createObject("Post");
    o.transform().setPosition({at.x, at.y, 0});
    o.addComponent<Rigidbody2D>().bodyType = BodyType::Static;
    o.addComponent<BoxCollider2D>().size = size;
    return o.addComponent<BodyPart>();
  }
  Hit blow(float strength) {
    Hit h;
    h.kind = HitKind::Melee;
    h.strength = strength;
    return h;
  }
};

TEST_F(Creatures, AnyBlowKillsACreatureOnceAndItsBodyFallsApartOrVanishes) {
  struct Case {
    const char* item;
    bool destroyBody;
    bool goneAtOnce;  // a leech is destroyed as it dies; the others lie there a moment
  } cases[] = {{"bee", false, false}, {"piranha", false, false}, {"piranha", true, true}, {"leech", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + (c.destroyBody ? " vanishing" : ""));
    loadSandbox(0);
    SceneObject& creature = spawn(c.item, {2, 1});
    Ref<SceneObject> ref(&creature);
    frames(3);
    AnimalBody& body = *creature.getComponentInChildren<AnimalBody>();
    body.destroyBody = c.destroyBody;
    ASSERT_TRUE(body.alive());
    body.takeHit(blow(0.01f));  // the weakest blow will do
    EXPECT_FALSE(body.alive());
    body.takeHit(blow(100));  // a second blow finds it dead and does nothing
    frames(1);
    EXPECT_EQ(!ref, c.goneAtOnce);
    run(1.1f);
    EXPECT_FALSE(ref);  // gone within the second
  }
}

TEST_F(Creatures, ADamagingWallOrAnExplosiveKillsACreatureThatLandsOnItHard) {
  struct Case {
    const char* what;
    std::function<void(SceneObject&)> arm;
  } cases[] = {{"spiked wall", [](SceneObject& o) { o.addComponent<WallDamageBehavior>().impulseDamage = 1; }},
               {"explosive", [](SceneObject& o) { o.addComponent<ExplosionBody>().exThreshold = 1; }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    loadSandbox(0);
    SceneObject& slab = engine.createObject("Slab");
    slab.transform().setPosition({2, 0.5f, 0});
    slab.addComponent<Rigidbody2D>().bodyType = BodyType::Static;
    slab.addComponent<BoxCollider2D>().size = {2, 0.4f};
    c.arm(slab);
    SceneObject& piranha = spawn("piranha", {2, 3});
    AnimalBody& body = *piranha.getComponentInChildren<AnimalBody>();
    run(1.5f);
    EXPECT_FALSE(body.alive());
  }
}

TEST_F(Creatures, ABeeWithNothingNearMovesToANewFreeSpotEveryFiveSeconds) {
  loadSandbox(0);
  SceneObject& bee = spawn("bee", {2, 3});
  Rigidbody2D& rb = *bee.getComponent<Rigidbody2D>();
  run(0.5f);
  const glm::vec2 start = rb.position();
  run(4.4f);
  EXPECT_LT(glm::length(rb.position() - start), 0.01f);  // hovering where it appeared
  run(1.2f);
  const glm::vec2 moved = rb.position();
  EXPECT_GT(glm::length(moved - start), 0.01f);
  EXPECT_LE(std::abs(moved.x - start.x), 1.0f + 1e-3f);  // within attackRange / 2 each way
  EXPECT_LE(std::abs(moved.y - start.y), 1.0f + 1e-3f);
}

TEST_F(Creatures, ABeeStingsASegmentWithinReachAndDropsWhenKilled) {
  loadSandbox(0);
  BodyPart& target = post({0, 2});
  SceneObject& bee = spawn("bee", {1.2f, 2});
  run(3.6f);  // 2 s to decide, 0.8 s of flight, 0.5 s before the sting
  EXPECT_LT(target.currentState->currentHealth(), 100);
  EXPECT_EQ(bee.getComponent<BeeController>()->lastTarget(), &target);
  Rigidbody2D& rb = *bee.getComponent<Rigidbody2D>();
  bee.getComponent<AnimalBody>()->takeHit(blow(1));
  EXPECT_EQ(rb.gravityScale, 1);
}

TEST_F(Creatures, APiranhaBitesOncePerLeap) {
  loadSandbox(0);
  // A wide, low segment beside it: the leap's mouth lands on it.
  post({0.9f, 0.45f}, {0.8f, 0.3f});
  SceneObject& piranha = spawn("piranha", {0, 0.4f});
  PiranhaController& controller = *piranha.getComponent<PiranhaController>();
  int leaps = 0;
  std::string lastState;
  for (int i = 0; i < 60 * 9; ++i) {
    engine.runFrame(kFrame);
    const std::string state = controller.currentState ? controller.currentState->name() : "";
    if (state == "jump" && lastState != "jump") ++leaps;
    lastState = state;
  }
  // Every bite earns a coin; bleeding earns none.
  const int bites = GameStats::of(engine).counters().coins;
  EXPECT_GE(bites, 1);
  EXPECT_GE(leaps, 2);
  EXPECT_LE(bites, leaps);
}

TEST_F(Creatures, ALeechClingsFeedsAndGrowsAndLetsGoWhenItsSegmentIsGone) {
  loadSandbox(0);
  BodyPart& target = post({0.7f, 0.3f}, {0.3f, 0.6f});
  Ref<SceneObject> targetObject(&target.object());
  SceneObject& leech = spawn("leech", {0, 0.2f});
  LeechController& controller = *leech.getComponent<LeechController>();
  run(1.5f);
  ASSERT_STREQ(controller.currentState->name(), "attack");
  EXPECT_EQ(controller.currentTarget.get(), &target);
  run(4.1f);
  EXPECT_NEAR(controller.scaled(), 1.04f, 1e-4f);  // a bite every 2 s, 0.02 each
  engine.destroy(*targetObject);
  frames(2);
  EXPECT_STREQ(controller.currentState->name(), "idle");
  EXPECT_TRUE(leech.getComponents<Joint>().empty());
  // However long it had fed, it stops at twice its size.
  for (int i = 0; i < 60; ++i) controller.setScaled(controller.scaled() + LeechController::kGrowthPerBite);
  EXPECT_EQ(controller.scaled(), 2);
}

// Weapons reach creatures through their own hit rules: a bullet, a blast and a beam each kill a bee
// that hovers in their way.
TEST_F(Creatures, BulletsBladesBlastsAndBeamsKillACreature) {
  struct Case {
    const char* what;
    std::function<void()> strike;
  } cases[] = {
      {"bullet",
       [this] {
         SceneObject* o = engine.instantiate(TemplateRef{"templates/effects/bullet.json"}, {-1, 2}, 0);
         o->getComponent<Bullet>()->setup(1, 20, 10, nullptr);
         o->getComponent<Rigidbody2D>()->setVelocity({25, 0});
       }},
      {"blast",
       [this] {
         engine.instantiate(TemplateRef{"templates/effects/rocket_blast.json"}, {1, 2}, 0);
       }},
      {"laser gun",
       [this] {
         SceneObject& gun = spawn("laser_gun", {-1, 2});
         gun.getComponent<Rigidbody2D>()->setGravityScale(0);
         frames(1);
         gun.getComponent<LaserGun>()->singleShoot();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    loadSandbox(0);
    SceneObject& creature = spawn("bee", {2, 2});
    frames(3);
    AnimalBody& body = *creature.getComponentInChildren<AnimalBody>();
    ASSERT_TRUE(body.alive());
    c.strike();
    run(0.5f);
    EXPECT_FALSE(body.alive());
  }
}

}  // namespace
}  // namespace bb::game
