// The breakable catalogue items in the real sandbox: their templates, and the thresholds played
// out with real drops and real throws by hand.
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/camera.h"
#include "engine/render/offscreen_target.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/polygon_piece_renderer.h"
#include "engine/render/renderer.h"
#include "game/body/body_part.h"
#include "game/body/body_part_state.h"
#include "game/body/collision_sound_active.h"
#include "game/body/explosion_body.h"
#include "game/body/material_base.h"
#include "game/body/object_body_base.h"
#include "game/body/wall_damage_behavior.h"
#include "game/interaction/item_bar_controller.h"
#include "game/weapons/melee_attack.h"
#include "tests/game/body/body_test_support.h"
#include "tests/game/sandbox_fixture.h"
#include "tests/support/temp_dir.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>

namespace bb::game {
namespace {

// A blade's blow on an object body: where, along which line, how hard.
Hit bladeHit(glm::vec2 point, glm::vec2 direction, float strength) {
  Hit h;
  h.kind = HitKind::Melee;
  h.point = point;
  h.direction = direction;
  h.strength = strength;
  return h;
}

std::string itemPath(const std::string& name) { return "templates/items/" + name + ".json"; }

struct ItemCase {
  const char* name;
  std::function<void(SceneObject&)> check;
};
void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.name; }

class ItemTemplates : public testing::SandboxFixture, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(ItemTemplates, SpawnWithTheirBreakingRulesAndSounds) {
  loadSandbox(0);
  SceneObject* o = engine.instantiate(TemplateRef{itemPath(GetParam().name)}, {0, 3}, 0);
  ASSERT_NE(o, nullptr) << "the template loads";
  GetParam().check(*o);
}

void expectClip(Engine& e, const std::string& clip) {
  EXPECT_NE(e.system<AudioSystem>().clip(clip), nullptr) << clip << " is in the sound library";
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ItemTemplates,
                         ::testing::Values(ItemCase{"wood_crate",
                                                    [](SceneObject& o) {
                                                      auto* w = o.getComponent<WoodBody>();
                                                      ASSERT_NE(w, nullptr);
                                                      EXPECT_FLOAT_EQ(w->breakImpulse, 30);
                                                      EXPECT_EQ(w->breakSound, "wood_break");
                                                      expectClip(o.engine(), w->breakSound);
                                                    }},
                                           ItemCase{"wood_plank",
                                                    [](SceneObject& o) {
                                                      auto* w = o.getComponent<WoodBody>();
                                                      ASSERT_NE(w, nullptr);
                                                      EXPECT_FLOAT_EQ(w->breakImpulse, 20);
                                                      expectClip(o.engine(), w->breakSound);
                                                    }},
                                           ItemCase{"glass_pane",
                                                    [](SceneObject& o) {
                                                      auto* b = o.getComponent<ObjectBodyBase>();
                                                      ASSERT_NE(b, nullptr);
                                                      EXPECT_EQ(b->classInfo().name, "BrittleBody");
                                                      expectClip(o.engine(), b->breakSound);
                                                    }},
                                           ItemCase{"vase",
                                                    [](SceneObject& o) {
                                                      auto* b = o.getComponent<ObjectBodyBase>();
                                                      ASSERT_NE(b, nullptr);
                                                      EXPECT_FLOAT_EQ(b->breakImpulse, 8);
                                                      expectClip(o.engine(), b->breakSound);
                                                    }},
                                           ItemCase{"brick",
                                                    [](SceneObject& o) {
                                                      auto* b = o.getComponent<Brick>();
                                                      ASSERT_NE(b, nullptr);
                                                      EXPECT_EQ(b->hitPoints, 40);
                                                      EXPECT_EQ(b->hitEffect.path,
                                                                "templates/effects/brick_crumbs.json");
                                                      const SceneObject* fx = o.engine().prototype(b->hitEffect);
                                                      ASSERT_NE(fx, nullptr) << "the crumb effect loads";
                                                      EXPECT_NE(fx->getComponent<ParticleEmitter>(), nullptr);
                                                      auto* sound = fx->getComponent<AudioSource>();
                                                      ASSERT_NE(sound, nullptr);
                                                      expectClip(o.engine(), sound->clip);
                                                    }},
                                           ItemCase{"brick_wall",
                                                    [](SceneObject& o) {
                                                      auto* b = o.getComponent<Brick>();
                                                      ASSERT_NE(b, nullptr);
                                                      EXPECT_EQ(b->impulseDamage, 170);
                                                    }},
                                           ItemCase{"spiked_wall",
                                                    [](SceneObject& o) {
                                                      ASSERT_NE(o.getComponent<WallDamageBehavior>(), nullptr);
                                                      auto* s = o.getComponent<CollisionSoundActive>();
                                                      ASSERT_NE(s, nullptr);
                                                      expectClip(o.engine(), s->collisionSound);
                                                    }}),
                         [](const auto& info) { return std::string(info.param.name); });

// On the room's floor and wall: notes the hardest contact they took (the item may break on it).
class ImpactMeter : public Component {
  BB_COMPONENT(ImpactMeter)
 public:
  float hardest = 0;
  void onCollisionEnter(const Collision& c) override {
    hardest = std::max(hardest, glm::length(BodyPart::computeTotalImpulse(c)));
  }
};

struct Thresholds : testing::SandboxFixture {
  std::vector<std::pair<std::string, float>> measured;

  // Where an item appears for a tap at the top of the default view: one unit below it.
  float spawnHeight() {
    Camera* cam = Camera::main(engine);
    return cam->transform().position().y + cam->orthographicSize - 1;
  }
  int piecesOf(const std::string& name) {
    int n = 0;
    for (auto* r : engine.findObjectsOfType<PolygonPieceRenderer>()) n += r->object().name() == name;
    return n;
  }

  ImpactMeter& meter(const char* surface) {
    SceneObject* o = engine.find(surface);
    EXPECT_NE(o, nullptr) << surface;
    auto* m = o->getComponent<ImpactMeter>();
    if (!m) m = &o->addComponent<ImpactMeter>();
    m->hardest = 0;
    return *m;
  }

  // Drops the item from spawn height turned by `angle`; true when it arrives whole.
  bool dropSurvives(const std::string& item, float angle) {
    ImpactMeter& floor = meter("Floor");
    SceneObject* o = engine.instantiate(TemplateRef{itemPath(item)}, {0, spawnHeight()}, angle);
    const std::string name = o->name();
    Ref<SceneObject> ref(o);
    frames(120);
    measured.emplace_back(item + " drop at " + std::to_string(static_cast<int>(angle)), floor.hardest);
    const bool whole = static_cast<bool>(ref) && piecesOf(name) == 0;
    if (ref) engine.destroy(*ref);
    frames(1);
    return whole;
  }

  // Grabs the item by its centre, lifts it, flings it right at `speed` (m/s of the finger) and
  // lets go: it flies into the room's right wall (inner face at x = 7.5). True when it broke.
  bool throwBreaks(const std::string& item, float speed) {
    SceneObject* o = engine.instantiate(TemplateRef{itemPath(item)}, {1, 0.7f}, 0);
    const std::string name = o->name();
    Ref<SceneObject> ref(o);
    frames(40);  // settles on the floor
    glm::vec2 finger = o->transform().position2();
    down(screenOf(finger));
    frames(18);  // past the hand's quarter-second hold
    finger.y += 2;
    for (int i = 0; i < 25; ++i) move(screenOf(finger));  // lifted clear of the floor
    ImpactMeter& wall = meter("RightWall");
    while (finger.x < 4.5f) {  // let go two units short of the wall: it flies the rest
      finger.x += speed / 60.0f;
      move(screenOf(finger));
    }
    up(screenOf(finger));
    frames(60);
    measured.emplace_back(item + " thrown at " + std::to_string(static_cast<int>(speed)), wall.hardest);
    const bool broke = !ref && piecesOf(name) > 0;
    if (keepPieces) return broke;
    if (ref) engine.destroy(*ref);
    frames(1);
    return broke;
  }

  // As throwBreaks, leaving the pieces where they fell to be counted.
  bool throwBreaksKeepingPieces(const std::string& item, float speed) {
    keepPieces = true;
    const bool broke = throwBreaks(item, speed);
    keepPieces = false;
    return broke;
  }
  bool keepPieces = false;

  ~Thresholds() override {
    for (auto& [what, impulse] : measured) RecordProperty(what, std::to_string(impulse));
  }
};

// Each breakable dropped from spawn height at the default zoom (speed 0) or flung by hand at the
// room's wall: which break, and into how many pieces. Glass and pottery shatter; a plank survives
// a drop and a toss but not a hard throw, a crate not even a fall from the top of the view; a
// brick takes more than one throw.
struct ThrowCase {
  const char* item;
  float speed;  // of the finger at release, m/s; 0 for a drop
  bool breaks;
  int leastPieces;  // when it breaks
};

void PrintTo(const ThrowCase& c, std::ostream* os) { *os << c.item << " at " << c.speed; }

class Throws : public Thresholds, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(Throws, BreakOrNotAsTheirMaterialIsTuned) {
  const ThrowCase& c = GetParam();
  loadSandbox(0);
  ItemBarController::instance(engine)->setCurrentSelectedItem(
      ItemBarController::instance(engine)->selectedItem);  // hands free
  const std::string name = engine.prototype(TemplateRef{itemPath(c.item)})->name();
  const bool broke = c.speed == 0 ? !dropSurvives(c.item, 0) : throwBreaksKeepingPieces(c.item, c.speed);
  EXPECT_EQ(broke, c.breaks) << c.item << " at " << c.speed << " (hardest contact " << measured.back().second << ")";
  if (broke && c.speed != 0) {
    EXPECT_GE(piecesOf(name), c.leastPieces) << c.item;
  }
}

INSTANTIATE_TEST_SUITE_P(Breakables, Throws,
                         ::testing::Values(ThrowCase{"glass_pane", 0, true, 5}, ThrowCase{"glass_pane", 5, true, 5},
                                           ThrowCase{"glass_pane", 20, true, 5}, ThrowCase{"vase", 0, true, 5},
                                           ThrowCase{"vase", 5, false, 0}, ThrowCase{"vase", 10, true, 5},
                                           ThrowCase{"wood_plank", 0, false, 0}, ThrowCase{"wood_plank", 5, false, 0},
                                           ThrowCase{"wood_plank", 10, false, 0}, ThrowCase{"wood_plank", 15, true, 2},
                                           ThrowCase{"wood_plank", 20, true, 2}, ThrowCase{"wood_crate", 0, true, 2},
                                           ThrowCase{"wood_crate", 5, false, 0}, ThrowCase{"wood_crate", 10, true, 2},
                                           ThrowCase{"wood_crate", 20, true, 2}, ThrowCase{"brick", 5, false, 0},
                                           ThrowCase{"brick", 10, false, 0}),
                         [](const auto& info) {
                           return std::string(info.param.item) + "_at_" +
                                  std::to_string(static_cast<int>(info.param.speed));
                         });

TEST_F(Thresholds, AVaseBreaksWhenDroppedFromSpawnHeight) {
  loadSandbox(0);
  EXPECT_FALSE(dropSurvives("vase", 0));
}

TEST_F(Thresholds, APieceOfABrokenPlankBreaksAgain) {
  loadSandbox(0);
  SceneObject* plank = engine.instantiate(TemplateRef{itemPath("wood_plank")}, {0, 2}, 0);
  plank->getComponent<WoodBody>()->attackToBody(bladeHit(glm::vec2(0.3f, 2), glm::vec2(0, 1), 21));
  frames(1);
  std::vector<WoodBody*> woods = engine.findObjectsOfType<WoodBody>();
  ASSERT_EQ(woods.size(), 2u) << "the plank's two pieces are wood";
  WoodBody* piece = woods[0];
  EXPECT_FLOAT_EQ(piece->breakImpulse, 20);
  EXPECT_NE(piece->getComponent<StableWood>(), nullptr);
  const glm::vec2 at = piece->transform().position2();
  // Struck end-on, as the whole plank was by the wall.
  Collision blow;
  blow.contacts.push_back({at, {1, 0}, 20.5f, 0, nullptr, nullptr});
  piece->onCollisionEntered(blow);
  frames(1);
  EXPECT_EQ(engine.findObjectsOfType<WoodBody>().size(), 3u) << "one piece came in two again";
}

TEST_F(Thresholds, ABrickAtFiveHitPointsHitWithTwelveEndsAtMinusSevenAndIsCutThenCrumbles) {
  loadSandbox(0);
  SceneObject* o = engine.instantiate(TemplateRef{itemPath("brick")}, {0, 2}, 0);
  Brick* brick = o->getComponent<Brick>();
  brick->hitPoints = 5;
  Collision hit;
  hit.contacts.push_back({{0.05f, 1.875f}, {0, 1}, 12, 0, nullptr, nullptr});
  brick->onCollisionEntered(hit);
  EXPECT_EQ(brick->hitPoints, -7);
  EXPECT_TRUE(o->isDestroying());
  auto bricks = engine.findObjectsOfType<Brick>();
  ASSERT_EQ(bricks.size(), 2u);
  // Break the pieces down (across, then along) until they are crumbs under 0.2 units. A piece
  // starts from its parent's maxHitPoints: 40 for the template's brick, then the default 100.
  for (int round = 0; round < 4 && !bricks.empty(); ++round) {
    for (Brick* b : bricks) {
      Collision c;
      c.contacts.push_back(
          {b->transform().position2(), round % 2 ? glm::vec2(0, 1) : glm::vec2(1, 0), 150, 0, nullptr, nullptr});
      b->onCollisionEntered(c);
    }
    frames(1);
    bricks = engine.findObjectsOfType<Brick>();
  }
  EXPECT_TRUE(bricks.empty()) << "a brick crumbles away entirely";
  EXPECT_GT(engine.system<AudioSystem>().playCountOf("brick_crumble"), 2);
}

}  // namespace
}  // namespace bb::game

namespace bb::game {
namespace {

// The room drawn headless with a crate shattered and a plank cut by the game's own rules; the
// frames go to the test run's folder (or $BONEBOX_SHOTS, to be kept) to be looked at.
TEST_F(Thresholds, AShatteredCrateAndACutPlankInTheRoomDrawnHeadless) {
  OffscreenTarget target;
  Renderer& renderer = engine.system<Renderer>();
  ASSERT_TRUE(target.open(1280, 720)) << target.error();
  loadSandbox(0);
  const std::filesystem::path dir = ::bb::test::shotsDir("slicer");
  // Drawn only for the shots: a software-drawn frame of the whole room costs tens of milliseconds.
  PixelImage frame;
  auto shot = [&](const char* name) {
    ASSERT_TRUE(target.attachTo(renderer));
    frames(1);
    std::string error;
    EXPECT_TRUE(renderer.savePng((dir / name).string(), &error)) << error;
    std::printf("  wrote %s\n", (dir / name).string().c_str());
    frame = renderer.readPixels();
    renderer.detach();
  };
  // The pieces of the item: each shows in the frame, where it lies, the pixel of the art its
  // middle was cut from (a piece hidden behind another may not: most must).
  auto piecesShowTheirArt = [&](const char* item, std::size_t atLeast) {
    SCOPED_TRACE(item);
    Camera* cam = Camera::main(engine);
    std::size_t pieces = 0, showing = 0;
    for (PolygonPieceRenderer* r : engine.findObjectsOfType<PolygonPieceRenderer>()) {
      if (r->object().name() != item || !r->sprite || !r->sprite->texture || r->points.empty()) continue;
      ++pieces;
      glm::vec2 middle(0, 0), uv(0, 0);
      for (std::size_t i = 0; i < r->points.size(); ++i) {
        middle += r->points[i] / static_cast<float>(r->points.size());
        uv += r->uvs[i] / static_cast<float>(r->uvs.size());
      }
      const Texture& art = *r->sprite->texture;
      const int tx = std::clamp(static_cast<int>(uv.x * static_cast<float>(art.width())), 0, art.width() - 1);
      const int ty = std::clamp(static_cast<int>(uv.y * static_cast<float>(art.height())), 0, art.height() - 1);
      const glm::vec2 at = cam->worldToScreenPoint(r->transform().transformPoint(middle));
      if (at.x < 0 || at.y < 0 || at.x >= static_cast<float>(frame.width) || at.y >= static_cast<float>(frame.height))
        continue;
      const Color32 got = frame.at(static_cast<int>(at.x), static_cast<int>(at.y));
      // The texel there or one beside it: the middle of the corners is not quite the middle.
      bool match = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int x = std::clamp(tx + dx, 0, art.width() - 1), y = std::clamp(ty + dy, 0, art.height() - 1);
          const Color32 want = art.pixels()[static_cast<std::size_t>(y * art.width() + x)];
          match |= want.a > 0 && std::abs(got.r - want.r) + std::abs(got.g - want.g) + std::abs(got.b - want.b) < 30;
        }
      showing += match;
    }
    EXPECT_GE(pieces, atLeast);
    EXPECT_GE(showing * 4, pieces * 3) << showing << " of " << pieces << " pieces show their art";
  };
  SceneObject* crate = engine.instantiate(TemplateRef{itemPath("wood_crate")}, {-2, 0.5f}, 0);
  SceneObject* plank = engine.instantiate(TemplateRef{itemPath("wood_plank")}, {2, 0.125f}, 0);
  frames(30);
  shot("room_0_whole.png");
  const std::string crateName = crate->name(), plankName = plank->name();
  crate->getComponent<WoodBody>()->sliceObject(60.0f);
  plank->getComponent<WoodBody>()->attackToBody(
      bladeHit(glm::vec2(2.2f, 0.125f), glm::normalize(glm::vec2(0.3f, 1)), 25));
  EXPECT_GE(engine.findObjectsOfType<WoodBody>().size(), 6u);
  frames(8);
  shot("room_1_breaking.png");
  frames(120);
  shot("room_2_settled.png");
  piecesShowTheirArt(crateName.c_str(), 4);
  piecesShowTheirArt(plankName.c_str(), 2);
  // Settled: every piece at rest on the floor.
  for (WoodBody* piece : engine.findObjectsOfType<WoodBody>()) {
    auto* rb = piece->getComponent<Rigidbody2D>();
    ASSERT_NE(rb, nullptr);
    EXPECT_LT(glm::length(rb->velocity()), 0.3f) << piece->name();
    EXPECT_LT(rb->position().y, 1.0f) << piece->name();
  }
}

}  // namespace
}  // namespace bb::game

namespace bb::game {
namespace {

// Every weapon carries the body that decides what it breaks into, so a snapped blade's pieces
// still cut and an explosive shatters the object bodies it is pressed hard against.
struct WeaponCase {
  const char* name;
  const char* body;    // the body class, or the contact component for explosives
  const char* attack;  // the melee attack the whole weapon and its kept pieces carry; "" for none
};

void PrintTo(const WeaponCase& c, std::ostream* os) { *os << c.name; }

class WeaponBodies : public testing::SandboxFixture, public ::testing::WithParamInterface<WeaponCase> {};

TEST_P(WeaponBodies, BreakIntoPiecesThatKeepTheirKindOfBlow) {
  const WeaponCase& c = GetParam();
  loadSandbox(0);
  SceneObject* o = engine.instantiate(TemplateRef{itemPath(c.name)}, {0, 3}, 0);
  ASSERT_NE(o, nullptr);
  if (std::string(c.body) == "ExplosionBody") {
    EXPECT_NE(o->getComponent<ExplosionBody>(), nullptr);
    return;
  }
  auto* body = o->getComponent<ObjectBodyBase>();
  ASSERT_NE(body, nullptr) << c.name << " has an object body";
  EXPECT_EQ(body->classInfo().name, c.body);
  auto* attack = o->getComponent<MeleeAttack>();
  ASSERT_NE(attack, nullptr) << c.name << " carries a melee attack";
  EXPECT_EQ(attack->classInfo().name, c.attack);
  const float breakAt = body->breakImpulse;
  // Broken across its middle by a blow just over its threshold.
  const glm::vec2 at = o->getComponent<Collider>()->bounds().center();
  const Ref<SceneObject> whole(o);  // the break may free the object within the frame
  body->attackToBody(testing::objectHit(HitKind::Melee, at, glm::vec2(0, 1), breakAt + 1));
  frames(1);
  EXPECT_TRUE(!whole || whole->isDestroying()) << c.name << " broke";
  int kept = 0;
  for (auto* piece : engine.findObjectsOfType<ObjectBodyBase>()) {
    ++kept;
    EXPECT_EQ(piece->classInfo().name, c.body);
    auto* pieceAttack = piece->getComponent<MeleeAttack>();
    if (std::string(c.body) == "AxeBody") {
      EXPECT_EQ(pieceAttack, nullptr) << "a broken axe is plain wood and iron";
      continue;
    }
    ASSERT_NE(pieceAttack, nullptr) << "a piece of the " << c.name << " keeps its blow";
    EXPECT_EQ(pieceAttack->classInfo().name, c.attack);
    EXPECT_FLOAT_EQ(piece->breakImpulse, breakAt);
  }
  if (std::string(c.body) != "AxeBody") {
    EXPECT_GE(kept, 1) << "at least one piece of the " << c.name << " is kept";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, WeaponBodies,
    ::testing::Values(WeaponCase{"knife", "MeleeAttackBody", "MeleeAttack"},
                      WeaponCase{"sword", "MeleeAttackBody", "Sword"},
                      WeaponCase{"katana", "MeleeAttackBody", "MeleeAttack"},
                      WeaponCase{"wooden_stick", "WoodBody", "StableWood"},
                      WeaponCase{"spear", "MeleeAttackBody", "MeleeAttack"}, WeaponCase{"axe", "AxeBody", "Axe"},
                      WeaponCase{"hammer", "MeleeAttackBody", "MeleeAttack"}, WeaponCase{"bomb", "ExplosionBody", ""},
                      WeaponCase{"grenade", "ExplosionBody", ""}, WeaponCase{"dynamite", "ExplosionBody", ""},
                      WeaponCase{"tnt_crate", "ExplosionBody", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bb::game

namespace bb::game {
namespace {

// A hammer thrown at a standing man's head lands a blow: the head loses health, shows a wound and
// the hit sounds, where before it only knocked him down.
TEST_F(Thresholds, AHammerThrownAtAHeadBruisesItAndSounds) {
  loadSandbox(0);
  SceneObject* man = engine.instantiate(TemplateRef{"templates/characters/man.json"}, {1, 1.2f}, 0);
  ASSERT_NE(man, nullptr);
  frames(60);  // he stands
  BodyPart* head = nullptr;
  for (BodyPart* p : man->getComponentsInChildren<BodyPart>())
    if (p->name() == "Head") head = p;
  ASSERT_NE(head, nullptr);
  const int before = head->currentState->currentHealth();
  AudioSystem& audio = engine.system<AudioSystem>();
  const int soundsBefore = audio.playCountOf(head->hitClip);
  const glm::vec2 at = head->transform().position2();
  SceneObject* hammer = engine.instantiate(TemplateRef{itemPath("hammer")}, at + glm::vec2(-2.5f, 0.2f), 0);
  auto* rb = hammer->getComponent<Rigidbody2D>();
  rb->setGravityScale(0);
  rb->setVelocity({10, -0.5f});  // a hard throw straight at the head
  frames(40);
  EXPECT_LT(head->currentState->currentHealth(), before) << "the blow took health";
  EXPECT_GT(audio.playCountOf(head->hitClip), soundsBefore) << "the blow sounded";
}

// A hammer dropped on a lying man's chest from knee height does no harm.
TEST_F(Thresholds, AHammerLaidOnAManDoesNoHarm) {
  loadSandbox(0);
  SceneObject* man = engine.instantiate(TemplateRef{"templates/characters/man.json"}, {1, 1.2f}, 0);
  frames(60);
  BodyPart* head = nullptr;
  for (BodyPart* p : man->getComponentsInChildren<BodyPart>())
    if (p->name() == "Head") head = p;
  ASSERT_NE(head, nullptr);
  const int before = head->currentState->currentHealth();
  SceneObject* hammer =
      engine.instantiate(TemplateRef{itemPath("hammer")}, head->transform().position2() + glm::vec2(0, 0.45f), 0);
  ASSERT_NE(hammer, nullptr);
  frames(40);
  EXPECT_EQ(head->currentState->currentHealth(), before);
}

}  // namespace
}  // namespace bb::game
