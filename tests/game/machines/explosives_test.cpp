// Explosives from their real templates in a headless world without gravity: how far a blast
// reaches, what it hurts and breaks, what it sets off, and the kinds' own ways of going off.
#include "game/machines/explosives.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/particle_emitter.h"
#include "game/body/game_stats.h"
#include "game/body/material_base.h"
#include "game/body/object_body_base.h"
#include "game/machines/explosion_log.h"
#include "tests/game/body/body_part_fixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace bb::game {
namespace {

struct Blasts : testing::CharacterFixture {
  SceneObject& spawnItem(const std::string& name, glm::vec2 at) {
    SceneObject* o = engine.instantiate(TemplateRef{"templates/" + name + ".json"}, at, 0);
    if (!o) throw std::runtime_error("no template " + name);
    return *o;
  }
  // An explosive that only goes off when told.
  template <class T = Explosives>
  T& explosive(const std::string& name, glm::vec2 at) {
    T* e = spawnItem(name, at).getComponent<T>();
    if (!e) throw std::runtime_error(name + " is no such explosive");
    e->autoExplosives = false;
    return *e;
  }
  const std::vector<BlastRecord>& blasts() { return ExplosionLog::of(engine).blasts(); }
  int blastsOf(const std::string& kind) {
    int n = 0;
    for (const BlastRecord& b : blasts()) n += b.kind == kind;
    return n;
  }
  void seconds(float s) { frames(static_cast<int>(std::ceil(s * 60))); }
  int rootsNamedCount(const std::string& name) {
    int n = 0;
    for (SceneObject* r : engine.roots()) n += r->name() == name && !r->isDestroying();
    return n;
  }
};

// A point on the left side of the head, above the neck where the torso is as wide.
glm::vec2 leftEdge(BodyPart& p) {
  const glm::vec2 c = p.transform().position2();
  return p.getComponent<Collider>()->closestPoint(c + glm::vec2(-100, 0.15f));
}

TEST_F(Blasts, ASegmentLosesTheDamageScaledByItsDistanceAndIsWounded) {
  // Each kind's blast meets the head's left edge from straight to its left (the grenade's first
  // ray points that way). Range 10, damage 100: k = 1 - d / 10.
  struct Case {
    const char* item;
    float distance;
    int lostAtLeast, lostAtMost;
    int wound;  // the stamp's diameter, -1 none
  } cases[] = {
      {"items/bomb", 0.05f, 98, 100, 19},  {"items/bomb", 5, 49, 50, 12},    {"items/bomb", 9.9f, 0, 1, 5},
      {"items/grenade", 2.5f, 74, 75, 16}, {"items/grenade", 5, 49, 50, 12}, {"items/grenade", 12, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " at " + std::to_string(c.distance));
    RagdollController& man = spawn("man", {0, 0});
    BodyPart& head = part(man, "Head");
    painter(head);
    const int before = state(head).currentHealth();
    Explosives& e = explosive(c.item, leftEdge(head) - glm::vec2(c.distance + 0.0f, 0));
    e.damage = 100;
    e.explosivesActive();
    const int lost = before - state(head).currentHealth();
    EXPECT_GE(lost, c.lostAtLeast);
    EXPECT_LE(lost, c.lostAtMost);
    EXPECT_EQ(woundDiameter(head), c.wound);
    frames(3);
    engine.destroy(man.object());
    frames(1);
  }
}

TEST_F(Blasts, AChainReachesOneRingOfNeighboursAfterTheirDelaysAndStops) {
  Explosives& first = explosive("items/bomb", {0, 0});
  // Three neighbours in range (TNT has no fuse of its own, a canister waits for fire).
  Ref<SceneObject> near1(&explosive("items/tnt_crate", {4, 0}).object());
  Ref<SceneObject> near2(&explosive("items/tnt_crate", {-7, 0}).object());
  Ref<SceneObject> near3(&explosive("items/gas_canister", {0, 6}).object());
  // Beyond the first bomb's range, though in range of a neighbour: a chained blast passes nothing on.
  Ref<SceneObject> beyond(&explosive("items/tnt_crate", {13, 0}).object());
  // In range, but not to be set off by others.
  Explosives& aloof = explosive("items/tnt_crate", {0, -4});
  aloof.notAffect = true;
  Ref<SceneObject> aloofRef(&aloof.object());
  frames(2);
  const double start = engine.time().time;
  first.explosivesActive();
  seconds(2);
  EXPECT_FALSE(near1 || near2 || near3);
  EXPECT_TRUE(beyond);
  EXPECT_TRUE(aloofRef);
  ASSERT_EQ(blasts().size(), 4u);
  EXPECT_EQ(blasts()[0].kind, "Bomb");
  for (std::size_t i = 1; i < blasts().size(); ++i) {
    EXPECT_GE(blasts()[i].time - start, 0.1 - 1e-6);
    EXPECT_LE(blasts()[i].time - start, 1.5 + 0.02);
  }
  EXPECT_EQ(blastsOf("GasCanister"), 1);
  EXPECT_EQ(GameStats::of(engine).counters().explosions, 4);
}

TEST_F(Blasts, AnAcidGrenadeSetsOffNothing) {
  Ref<SceneObject> neighbour(&explosive("items/tnt_crate", {1.5f, 0}).object());
  explosive("items/acid_grenade", {0, 0}).explosivesActive();
  seconds(2);
  EXPECT_TRUE(neighbour);
  ASSERT_EQ(blasts().size(), 1u);
  EXPECT_EQ(blasts()[0].kind, "AcidGrenade");
  EXPECT_EQ(rootsNamedCount("Acid Splash"), 1);
}

TEST_F(Blasts, EachKindGoesOffOnItsOwnTimerUntouched) {
  struct Case {
    const char* item;
    const char* kind;
    float delay;  // seconds from its first frame; < 0: never by itself
  } cases[] = {
      {"items/grenade", "Grenade", 3},
      {"items/bomb", "Bomb", 6},
      {"items/dynamite", "Bomb", 3},
      {"items/air_blast", "AirBlast", 3},
      {"items/acid_grenade", "AcidGrenade", 3},
      {"effects/rocket_blast", "Grenade", 0},
      {"items/tnt_crate", "", -1},
      {"items/gas_canister", "", -1},
      {"items/smoke_bomb", "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const std::size_t seen = blasts().size();
    Ref<SceneObject> o(&spawnItem(c.item, {0, 0}));
    const double start = engine.time().time;
    if (c.delay > 0) {
      seconds(c.delay - 0.1f);
      EXPECT_TRUE(o);
      EXPECT_EQ(blasts().size(), seen);
    }
    seconds(c.delay < 0 ? 6 : 0.2f);
    if (c.delay < 0) {
      EXPECT_TRUE(o);
      EXPECT_EQ(blasts().size(), seen);
      if (o) engine.destroy(*o);
      frames(1);
      continue;
    }
    EXPECT_FALSE(o);
    ASSERT_EQ(blasts().size(), seen + 1);
    EXPECT_EQ(blasts().back().kind, c.kind);
    EXPECT_NEAR(blasts().back().time - start, c.delay, 0.05);
  }
}

TEST_F(Blasts, ASmokeBombStopsSmokingAfterFiveSecondsAndStays) {
  SceneObject& bomb = spawnItem("items/smoke_bomb", {0, 0});
  Ref<SceneObject> ref(&bomb);
  frames(2);
  std::vector<ParticleEmitter*> smoking;
  for (ParticleEmitter* e : bomb.getComponentsInChildren<ParticleEmitter>())
    if (e->isEmitting()) smoking.push_back(e);
  ASSERT_EQ(smoking.size(), 1u);  // one look, one smoke
  seconds(4.8f);
  EXPECT_TRUE(smoking[0]->isEmitting());
  seconds(0.4f);
  EXPECT_FALSE(smoking[0]->isEmitting());
  // Set off by a neighbour it does nothing.
  explosive("items/bomb", {2, 0}).explosivesActive();
  seconds(2);
  EXPECT_TRUE(ref);
}

TEST_F(Blasts, CratesNearABombBreakAndFarOnesStayWhole) {
  // Force 1000 at k, k from the nearest point of the crate's bounds (half a unit from its
  // centre): a crate breaks where the push beats its break impulse of 30, k > 0.03.
  struct Case {
    float x;
    bool breaks;
  } cases[] = {{1.5f, true}, {-4, true}, {9, true}, {10.35f, false}, {-10.35f, false}, {11, false}};
  int broken = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    Ref<SceneObject> crate(&spawnItem("items/wood_crate", {c.x, 0}));
    explosive("items/bomb", {0, 0}).explosivesActive();
    seconds(1);
    EXPECT_EQ(!crate, c.breaks);
    broken += c.breaks;
    EXPECT_EQ(GameStats::of(engine).counters().objectsDestroyed, broken);
    for (SceneObject* r : engine.roots())
      if (r->name().find("Crate") != std::string::npos) engine.destroy(*r);
    frames(1);
  }
}

TEST_F(Blasts, ABombHandlesOnlyItsNearestTargets) {
  // Twelve crates in range, each nearer than the next: the object pass takes the nearest ten.
  std::vector<Ref<SceneObject>> crates;
  for (int i = 0; i < 12; ++i) {
    const float d = 1.2f + 0.6f * static_cast<float>(i);
    crates.emplace_back(&spawnItem("items/wood_crate", {i % 2 ? d : -d, static_cast<float>(i) * 1.1f - 6}));
  }
  explosive("items/bomb", {0, 0}).explosivesActive();
  seconds(1);
  for (std::size_t i = 0; i < crates.size(); ++i) EXPECT_EQ(!crates[i], i < 10) << "crate " << i;
}

TEST_F(Blasts, FiftyBombsAtOnceAllGoOffAndLeaveNothingNonFinite) {
  std::vector<Explosives*> bombs;
  for (int i = 0; i < 50; ++i)
    bombs.push_back(&explosive("items/bomb", {static_cast<float>(i % 10) * 0.7f, static_cast<float>(i / 10) * 0.7f}));
  for (int i = 0; i < 6; ++i) spawnItem("items/wood_crate", {-2.0f + i * 2, -2});
  spawn("man", {3, 5});
  frames(1);
  for (Explosives* b : bombs) b->explosivesActive();
  seconds(3);
  EXPECT_EQ(blastsOf("Bomb"), 50);
  EXPECT_EQ(GameStats::of(engine).counters().explosions, 50);
  for (Rigidbody2D* rb : engine.findObjectsOfType<Rigidbody2D>()) {
    const glm::vec2 v = rb->velocity();
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << rb->object().name();
    EXPECT_TRUE(std::isfinite(rb->transform().position().x)) << rb->object().name();
  }
}

TEST_F(Blasts, AnExplosiveErasedWhileItsFuseBurnsNeverGoesOff) {
  for (const char* item : {"items/grenade", "items/bomb"}) {
    SCOPED_TRACE(item);
    SceneObject& o = spawnItem(item, {0, 0});
    seconds(1);
    engine.destroy(o);
    seconds(5);
    EXPECT_TRUE(blasts().empty());
  }
  // Erased after a neighbour lit its fuse.
  Explosives& lit = explosive("items/tnt_crate", {3, 0});
  explosive("items/bomb", {0, 0}).explosivesActive();
  engine.destroy(lit.object());
  seconds(3);
  EXPECT_EQ(blasts().size(), 1u);
}

TEST_F(Blasts, AGrenadeInAClosedBoxSpendsItsRaysOnTheWalls) {
  // Fixed walls a unit away on every side; a man just outside the right wall.
  SceneObject& box = engine.createObject("Box");
  const std::pair<glm::vec2, glm::vec2> walls[] = {
      {{0, 1.1f}, {2.4f, 0.2f}}, {{0, -1.1f}, {2.4f, 0.2f}}, {{-1.1f, 0}, {0.2f, 2.4f}}, {{1.1f, 0}, {0.2f, 2.4f}}};
  for (auto [at, size] : walls) {
    SceneObject& w = engine.createObject("Wall", &box);
    w.setActive(false);
    w.transform().setPosition(at);
    w.addComponent<BoxCollider2D>().size = size;
    w.setActive(true);
  }
  RagdollController& man = spawn("man", {2.2f, 0});
  std::vector<int> health;
  for (BodyPart* p : man.object().getComponentsInChildren<BodyPart>()) health.push_back(state(*p).currentHealth());
  explosive<Grenade>("items/grenade", {0, 0}).explosivesActive();
  seconds(0.5f);
  std::size_t i = 0;
  for (BodyPart* p : man.object().getComponentsInChildren<BodyPart>()) {
    // Bleeding is the only loss a segment may show, and no segment bleeds unhurt.
    EXPECT_EQ(state(*p).currentHealth(), health[i++]) << p->name();
  }
  EXPECT_EQ(blasts().size(), 1u);
}

// Counts what a blast hands it.
class CountingMaterial : public MaterialBase {
  BB_COMPONENT(CountingMaterial)
 public:
  int explosions = 0;
  void explosion(const Hit&) override { ++explosions; }
};
class CountingBody : public ObjectBodyBase {
  BB_COMPONENT(CountingBody)
 public:
  int explosions = 0;
  void explosionToBody(const Hit&) override { ++explosions; }
};

TEST_F(Blasts, TheRayFanHandsEveryObjectBodyItsHitsButOnlyTheFirstMaterialOne) {
  // Walls across the grenade's first three rays (0, 72 and 144 degrees), each a material body and
  // an object body; a wide one across the two rays at 216 and 288 degrees below it.
  struct Wall {
    glm::vec2 at, size;
    int bodyHits, materialHits;
  } walls[] = {{{2, 0}, {0.2f, 1}, 1, 1},
               {{0.62f, 1.9f}, {0.6f, 0.2f}, 1, 0},
               {{-1.62f, 1.18f}, {0.6f, 0.2f}, 1, 0},
               {{0, -2}, {6, 0.2f}, 2, 0}};
  std::vector<std::pair<CountingBody*, CountingMaterial*>> made;
  for (const Wall& w : walls) {
    SceneObject& o = engine.createObject("Wall");
    o.setActive(false);  // into the physics with its size
    o.transform().setPosition(w.at);
    o.addComponent<BoxCollider2D>().size = w.size;
    made.emplace_back(&o.addComponent<CountingBody>(), &o.addComponent<CountingMaterial>());
    o.setActive(true);
  }
  explosive("items/grenade", {0, 0}).explosivesActive();
  for (std::size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(made[i].first->explosions, walls[i].bodyHits);
    EXPECT_EQ(made[i].second->explosions, walls[i].materialHits);
  }
}

TEST_F(Blasts, AMolotovBurstsOnItsFirstTouchIntoAFireThatBurnsAManAndGoesOut) {
  SceneObject& floor = engine.createObject("Floor");
  floor.setActive(false);
  floor.transform().setPosition({0, -1.5f});
  floor.addComponent<BoxCollider2D>().size = {20, 1};
  floor.setActive(true);
  RagdollController& man = spawn("man", {0.6f, -0.3f});  // his hips half a unit above the floor
  Ref<SceneObject> bottle(&spawnItem("items/molotov", {0, 2}));
  bottle->getComponent<Rigidbody2D>()->setVelocity({0, -6});
  seconds(1);
  ASSERT_FALSE(bottle);
  ASSERT_EQ(blastsOf("Molotov"), 1);
  EXPECT_EQ(rootsNamedCount("Molotov Fire"), 1);
  EXPECT_FALSE(man.alive()) << "his burning head or torso kills him";
  seconds(5.5f);
  EXPECT_EQ(rootsNamedCount("Molotov Fire"), 0);
}

TEST_F(Blasts, BananasScatterOnceAndBalloonsAndFireSetOffWhatTheyCarry) {
  // A banana bomb told of two contacts in one step scatters its seven bananas once.
  SceneObject& bananas = spawnItem("items/banana_bomb", {0, 0});
  frames(1);
  Collision touch;
  BananaBomb* bomb = bananas.getComponent<BananaBomb>();
  bomb->onCollisionEnter(touch);
  bomb->onCollisionEnter(touch);
  frames(1);
  EXPECT_EQ(rootsNamedCount("Banana"), 7);
  seconds(3.2f);
  EXPECT_EQ(blastsOf("Bomb"), 7);  // each on its own 1 to 3 second timer (or lit by a neighbour)
  EXPECT_EQ(rootsNamedCount("Banana"), 0);

  // Fire reaches a balloon: its bomb goes off; a canister bursts at once.
  SceneObject& balloon = spawnItem("items/balloon_bomb", {0, 0});
  frames(1);
  dynamic_cast<FireActiveObject*>(balloon.getComponent<BalloonBomb>())->activate();
  frames(2);
  EXPECT_EQ(blastsOf("Bomb"), 8);
  GasCanister& gas = explosive<GasCanister>("items/gas_canister", {20, 0});
  static_cast<FireActiveObject&>(gas).activate();
  EXPECT_EQ(blastsOf("GasCanister"), 1);
}

}  // namespace
}  // namespace bb::game
