// What the README's Items table says each line of the item bar does, played in the real sandbox:
// one case per line, over every item the catalogue lists on it.
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/polygon_piece_renderer.h"
#include "engine/render/sprite.h"
#include "game/body/body_part.h"
#include "game/body/body_part_state.h"
#include "game/body/clothing_attach_controller.h"
#include "game/body/explosion_body.h"
#include "game/body/game_stats.h"
#include "game/body/material_base.h"
#include "game/body/object_body_base.h"
#include "game/creatures/animal_controller.h"
#include "game/interaction/catalogue.h"
#include "game/interaction/item_bar_controller.h"
#include "game/machines/explosion_log.h"
#include "game/machines/explosives.h"
#include "game/machines/trap_machine.h"
#include "game/ragdoll/ragdoll_controller.h"
#include "game/weapons/melee_attack.h"
#include "game/weapons/melee_spring_glove.h"
#include "tests/game/sandbox_fixture.h"

#include <glm/geometric.hpp>

#include <functional>
#include <map>

namespace bb::game {
namespace {

// Declared ahead because the two types need each other: a case's check takes the fixture, and the
// fixture is parameterised by the case.
struct Claims;

struct ClaimCase {
  ItemCategory line;
  const char* claim;                                // in the README's words
  std::function<void(Claims&, const Item&)> check;  // for each item of the line
};

// gtest finds this through the argument's namespace, so it has to stay beside ClaimCase; without
// it a failing case would be printed as raw bytes.
void PrintTo(const ClaimCase& c, std::ostream* os) { *os << categoryName(c.line); }

struct Claims : testing::SandboxFixture, ::testing::WithParamInterface<ClaimCase> {
  using SandboxFixture::engine;  // for the cases' checks
  using SandboxFixture::frames;
  using SandboxFixture::tapWorld;
  // A fresh room with the hand free.
  void freshRoom() {
    loadSandbox(0);
    // Choosing the item that is already selected is what empties the hand. With an item still
    // selected, a tap meant for a button or an object could act on that selection instead.
    ItemBarController::instance(engine)->setCurrentSelectedItem(ItemBarController::instance(engine)->selectedItem);
  }
  // Throws because it has to return a reference and an ASSERT cannot be used in a function with a
  // result. gtest reports the exception as a failure.
  SceneObject& spawn(const Item& item, glm::vec2 at) {
    SceneObject* o = engine.instantiate(item.itemPrefab, at, 0);
    if (!o) throw std::runtime_error("no template for " + item.name);
    return *o;
  }
  // Prefers a body on the object itself and falls back to one among its children, so it also
  // serves items whose root carries none.
  static Rigidbody2D& body(SceneObject& o) {
    auto* rb = o.getComponent<Rigidbody2D>();
    if (!rb) rb = o.getComponentInChildren<Rigidbody2D>();
    if (!rb) throw std::runtime_error("no body on " + o.name());
    return *rb;
  }
  // Pieces are matched by the name of the object they came from, so leftovers of an earlier object
  // with the same name would count too; callers begin with a fresh room.
  int piecesOf(const std::string& name) {
    int n = 0;
    for (auto* r : engine.findObjectsOfType<PolygonPieceRenderer>()) n += r->object().name() == name;
    return n;
  }
  static BodyPart* segment(SceneObject& character, const std::string& name) {
    for (BodyPart* p : character.getComponentsInChildren<BodyPart>())
      if (p->name() == name) return p;
    return nullptr;
  }
  // Dropped from a little height it falls and comes to rest on the floor.
  void fallsAndRests(const Item& item) {
    freshRoom();
    SceneObject& o = spawn(item, {0, 3});
    Rigidbody2D& rb = body(o);
    EXPECT_EQ(rb.bodyType, BodyType::Dynamic) << item.name;
    frames(150);
    // Started at height 3, so anything under 2 has really dropped. The speed limit below leaves
    // room for a little residual motion.
    EXPECT_LT(rb.position().y, 2) << item.name << " fell";
    EXPECT_LT(glm::length(rb.velocity()), 0.3f) << item.name << " rests";
  }
  // Grabbed where it lies and flung to the right: it flies on after the finger lets go.
  void grabbedAndThrown(const Item& item) {
    freshRoom();
    SceneObject& o = spawn(item, {-3, 0.6f});
    Rigidbody2D& rb = body(o);
    frames(40);
    // Read after the item has settled, so the touch lands on it where it now lies. The finger is
    // tracked in world units and converted to screen points for each touch.
    glm::vec2 finger = rb.worldCenterOfMass();
    down(screenOf(finger));
    frames(18);
    // Twenty steps of 0.08 raise the finger by 1.6, in small moves that a held item can follow;
    // ending above height 1 shows that it did.
    for (int i = 0; i < 20; ++i) {
      finger.y += 0.08f;
      move(screenOf(finger));
    }
    EXPECT_GT(rb.position().y, 1) << item.name << " was picked up";
    // Twelve steps of 0.2 carry it 2.4 to the right, and the finger lifts straight after the last
    // one, while the item is still moving.
    for (int i = 0; i < 12; ++i) {
      finger.x += 0.2f;
      move(screenOf(finger));
    }
    up(screenOf(finger));
    frames(2);
    EXPECT_GT(rb.velocity().x, 3) << item.name << " was thrown";
  }
};

TEST_P(Claims, HoldForEveryItemOfTheLine) {
  const ClaimCase& c = GetParam();
  // Loaded once into a local, so the items being walked stay put while each check reloads the
  // room.
  Catalogue cat = loadCatalogue(engine, engine.system<Sprites>().root().string() + "/catalogue.json");
  int items = 0;
  for (const CatalogueCategory& category : cat.categories) {
    if (category.category != c.line) continue;
    for (const CatalogueEntry& e : category.items) {
      SCOPED_TRACE(e.item.name + ": " + c.claim);
      // An ASSERT inside a check leaves only that check, so the remaining items are still tried;
      // an exception from spawn or body ends the whole test.
      c.check(*this, e.item);
      ++items;
    }
  }
  // Without the count, a line that the catalogue lacks would pass by checking nothing.
  EXPECT_GT(items, 0) << "the line has items";
}

// One case for each line of the bar, its check written as a lambda that gets the running fixture.
// The tests are named after the category, and gtest needs those names unique, so a further claim
// about a line belongs inside its existing check.
INSTANTIATE_TEST_SUITE_P(
    Readme, Claims,
    ::testing::Values(
        ClaimCase{ItemCategory::Character, "ragdolls of twelve hinged limbs that keep their balance",
                  [](Claims& t, const Item& item) {
                    t.freshRoom();
                    SceneObject& o = t.spawn(item, {0, 1.2f});
                    EXPECT_EQ(o.getComponentsInChildren<BodyPart>().size(), 12u);
                    // Each limb hangs from another by one hinge except the hips, so twelve limbs
                    // have eleven hinges.
                    EXPECT_EQ(o.getComponentsInChildren<HingeJoint2D>().size(), 11u) << "the hips hang from none";
                    t.frames(180);
                    BodyPart* head = Claims::segment(o, "Head");
                    BodyPart* foot = Claims::segment(o, "LeftLowerLeg");
                    ASSERT_TRUE(head && foot);
                    // In a ragdoll lying on the floor, head and foot would be at nearly the same
                    // height.
                    EXPECT_GT(head->transform().position().y - foot->transform().position().y, 0.6f) << "standing";
                  }},
        ClaimCase{ItemCategory::Stabbing, "physical objects to grab and throw",
                  [](Claims& t, const Item& item) { t.grabbedAndThrown(item); }},
        ClaimCase{ItemCategory::Firearms, "physical objects",
                  [](Claims& t, const Item& item) { t.fallsAndRests(item); }},
        ClaimCase{
            ItemCategory::Explosives,
            "go off on their fuse, a touch or fire, and a blast beside them sets them off; the smoke bomb only "
            "smokes",
            [](Claims& t, const Item& item) {
              t.freshRoom();
              // The first four also shatter a breakable pressed very hard on them.
              if (item.name == "Bomb" || item.name == "Grenade" || item.name == "Dynamite" || item.name == "TNT") {
                EXPECT_NE(t.engine.prototype(item.itemPrefab)->getComponent<ExplosionBody>(), nullptr);
              }
              Ref<SceneObject> ref(&t.spawn(item, {0, 1}));
              // The log may already hold blasts, so only the growth from here on is judged.
              const std::size_t before = ExplosionLog::of(t.engine).blasts().size();
              SceneObject* tnt = t.engine.instantiate(TemplateRef{"templates/items/tnt_crate.json"}, {-3, 0.6f}, 0);
              ASSERT_NE(tnt, nullptr);
              t.frames(10);
              // Only the crate is set off by hand, 3 to the left of the item; what the item does
              // is left to the simulation.
              tnt->getComponent<Explosives>()->explosivesActive();
              t.frames(150);
              const std::size_t blasts = ExplosionLog::of(t.engine).blasts().size() - before;
              if (item.name == "Smoke bomb") {
                // The smoke bomb must outlast the blast and add none of its own, leaving the
                // crate's single entry. Any other item must be gone and have logged at least one
                // more, which makes two.
                EXPECT_TRUE(ref);
                EXPECT_EQ(blasts, 1u) << "only the TNT";
              } else {
                EXPECT_FALSE(ref);
                EXPECT_GE(blasts, 2u) << "the TNT and the item";
              }
            }},
        ClaimCase{ItemCategory::Tools, "breakables whose pieces carry their art; the ball bounces",
                  [](Claims& t, const Item& item) {
                    t.freshRoom();
                    SceneObject& o = t.spawn(item, {0, 2.5f});
                    // Copied now because the object should be gone by the time its pieces are
                    // looked up by name.
                    const std::string name = o.name();
                    Ref<SceneObject> ref(&o);
                    const SceneObject* proto = t.engine.prototype(item.itemPrefab);
                    if (item.name == "Ball") {
                      Rigidbody2D& rb = Claims::body(o);
                      // Keeps the highest upward speed seen over the frames. The ball is dropped
                      // without a push, so a positive value has to come from a bounce.
                      float rising = 0;
                      for (int i = 0; i < 90; ++i) {
                        t.frames(1);
                        rising = std::max(rising, rb.velocity().y);
                      }
                      EXPECT_GT(rising, 1) << "it came back up off the floor";
                      return;
                    }
                    if (item.name == "Barrel") return;  // a plain object
                    ASSERT_TRUE(proto->getComponent<ObjectBodyBase>() || proto->getComponent<MaterialBase>());
                    // Slammed into the right wall, again until it gives (bricks take knocks).
                    for (int slam = 0; slam < 4 && ref; ++slam) {
                      Rigidbody2D& rb = Claims::body(*ref);
                      rb.setPosition({3, 2});
                      rb.setVelocity({25, 0});
                      t.frames(40);
                    }
                    EXPECT_FALSE(ref) << "it broke";
                    EXPECT_GT(t.piecesOf(name), 0) << "into pieces drawn from its art";
                  }},
        ClaimCase{
            ItemCategory::Machine, "the spiked wall hurts limbs that hit it",
            [](Claims& t, const Item& item) {
              // The prototype shows what kind of machine this is before anything is spawned, and
              // that picks one of four checks: trap, fixed machine, plain object or spiked wall.
              const SceneObject* proto = t.engine.prototype(item.itemPrefab);
              ASSERT_NE(proto, nullptr);
              if (proto->getComponentInChildren<TrapMachine>(true)) {
                // A button machine starts from its button; the others once someone is inside.
                t.fallsAndRests(item);
                // Relies on the newest root being last: the drop test just ran in a fresh room and
                // spawned nothing but this machine.
                SceneObject& machine = *t.engine.roots().back();
                TrapMachine* m = machine.getComponentInChildren<TrapMachine>();
                ASSERT_NE(m, nullptr);
                if (SceneObject* button = machine.find("Button")) {
                  t.tapWorld(button->transform().position2());
                } else {
                  // A machine without a button gets a man placed at its own position, then 30
                  // frames in which to notice him.
                  t.engine.instantiate(TemplateRef{"templates/characters/man.json"}, machine.transform().position2(),
                                       0);
                  t.frames(30);
                }
                t.frames(2);
                EXPECT_TRUE(m->running()) << "it started";
                return;
              }
              if (item.name == "Chainsaw machine" || item.name == "Spring glove") {
                // They work where they were dropped: the bar turns, the glove punches.
                t.freshRoom();
                SceneObject& o = t.spawn(item, {0, 3});
                Rigidbody2D& rb = Claims::body(o);
                const float turned = rb.rotation();
                float reach = 0;
                for (int i = 0; i < 90; ++i) {
                  t.frames(1);
                  // Only the glove has this component, so for the chainsaw machine the reach stays
                  // 0 and its rotation is judged instead.
                  if (auto* glove = o.getComponent<SpringGlove>()) reach = std::max(reach, glove->extension());
                }
                EXPECT_NEAR(glm::length(rb.position() - glm::vec2(0, 3)), 0, 1e-3) << "it stays where it was dropped";
                if (item.name == "Spring glove")
                  EXPECT_GE(reach, SpringGlove::kFullExtension) << "the spring reached its punch";
                else
                  EXPECT_GT(std::abs(rb.rotation() - turned), 30) << "the bar turns";
                return;
              }
              // Other machines make no special claim here and only have to behave as loose
              // objects.
              if (item.name != "Spiked wall") {
                t.fallsAndRests(item);
                return;
              }
              t.freshRoom();
              // The wall stands at -5 and the man at -2, so he has 3 to cover when he is flung to
              // the left.
              t.spawn(item, {-5, 1.2f});
              SceneObject* man = t.engine.instantiate(TemplateRef{"templates/characters/man.json"}, {-2, 1.2f}, 0);
              t.frames(60);
              // Taken after he has had 60 frames to settle, so blows from his own landing are not
              // credited to the spikes.
              const int64_t blows = GameStats::of(t.engine).counters().blows;
              std::map<BodyPart*, int> health;
              for (BodyPart* p : man->getComponentsInChildren<BodyPart>()) health[p] = p->currentState->currentHealth();
              // Every body gets the same velocity, so the ragdoll flies as a whole instead of
              // being dragged along by one limb.
              for (Rigidbody2D* rb : man->getComponentsInChildren<Rigidbody2D>()) rb->setVelocity({-12, 0});
              t.frames(40);
              EXPECT_GT(GameStats::of(t.engine).counters().blows, blows) << "the spikes landed a blow";
              int hurt = 0;
              for (BodyPart* p : man->getComponentsInChildren<BodyPart>()) {
                // The reference matters: typeid on it gives the state's actual class, where a
                // pointer would give only the declared one. A limb counts as hurt if it has left
                // the full state or lost health since the record above.
                const BodyPartState& state = *p->currentState;
                hurt += typeid(state) != typeid(BodyPartFullState) || state.currentHealth() < health[p];
              }
              EXPECT_GT(hurt, 0) << "a limb is hurt";
            }},
        ClaimCase{ItemCategory::Vehicles, "bodies on sprung wheels",
                  [](Claims& t, const Item& item) {
                    t.freshRoom();
                    SceneObject& o = t.spawn(item, {0, 2});
                    std::vector<WheelJoint2D*> wheels = o.getComponentsInChildren<WheelJoint2D>();
                    ASSERT_GE(wheels.size(), 2u);
                    for (WheelJoint2D* w : wheels) EXPECT_GT(w->suspensionFrequency, 0) << "sprung";
                    t.frames(30);
                    // Wheel travel on landing is brief and may go either way, so the largest
                    // absolute value of any wheel over 60 frames is kept.
                    float most = 0;
                    for (int i = 0; i < 60; ++i) {
                      t.frames(1);
                      for (WheelJoint2D* w : wheels) most = std::max(most, std::abs(w->jointTranslation()));
                    }
                    EXPECT_GT(most, 0.005f) << "the springs gave on landing";
                    // The springs get time to calm down before the body is expected to stand
                    // nearly still.
                    t.frames(120);
                    EXPECT_LT(glm::length(Claims::body(o).velocity()), 0.3f) << "and it stands on its wheels";
                  }},
        ClaimCase{ItemCategory::Animals, "Any blow kills a creature",
                  [](Claims& t, const Item& item) {
                    // Let loose beside a man it goes for him; then one blow kills it.
                    t.freshRoom();
                    SceneObject* man = t.engine.instantiate(TemplateRef{"templates/characters/man.json"}, {0, 1.2f}, 0);
                    // The man settles first, then the creature appears 0.9 to his side and has 360
                    // frames to reach him and do harm.
                    t.frames(60);
                    SceneObject& o = t.spawn(item, {0.9f, 0.6f});
                    t.frames(60 * 6);
                    int hurt = 0;
                    for (BodyPart* p : man->getComponentsInChildren<BodyPart>())
                      hurt += p->currentState->currentHealth() < 100;
                    EXPECT_GT(hurt, 0) << "it hurt him";
                    AnimalBody* body = o.getComponentInChildren<AnimalBody>();
                    ASSERT_NE(body, nullptr);
                    // Handed straight to the body, so the death depends on the hit alone and not
                    // on a weapon finding its mark. A strength of 1 stands for any blow.
                    Hit blow;
                    blow.kind = HitKind::Melee;
                    blow.strength = 1;
                    body->takeHit(blow);
                    EXPECT_FALSE(body->alive()) << "one blow killed it";
                  }},
        ClaimCase{ItemCategory::Clothing, "a whole outfit that dresses an unhurt character once",
                  [](Claims& t, const Item& item) {
                    t.freshRoom();
                    SceneObject* o = t.engine.instantiate(TemplateRef{"templates/characters/man.json"}, {0, 1.2f}, 0);
                    RagdollController* man = o->getComponentInChildren<RagdollController>();
                    t.frames(90);
                    BodyPart* head = Claims::segment(*o, "Head");
                    // Measured once he stands and kept for both drops, so the second outfit starts
                    // from the same point as the first.
                    const glm::vec2 above = head->transform().position2() + glm::vec2(0, 0.8f);
                    const auto* cloth = t.engine.prototype(item.itemPrefab)->getComponent<ClothingAttachController>();
                    ASSERT_NE(cloth, nullptr);
                    const ClothSpriteData& set = cloth->spriteSets.at(0);
                    // All five sprites must be set, from upper body to lower leg; a shirt or
                    // trousers alone would fail here.
                    EXPECT_TRUE(set.upperBody && set.middleBody && set.lowerBody && set.upperLeg && set.lowerLeg)
                        << "top and bottom: a whole outfit";
                    Ref<SceneObject> first(&t.spawn(item, above));
                    // The outfit falls on him and is used up: the character is marked as dressed
                    // and the dropped object no longer exists.
                    t.frames(90);
                    EXPECT_TRUE(man->clothApplied);
                    EXPECT_FALSE(first) << "worn, not lying about";
                    Ref<SceneObject> second(&t.spawn(item, above));
                    // Longer than the first wait, since this one has to get past him and reach the
                    // floor; still existing and lying below 0.5 shows it was not put on.
                    t.frames(150);
                    ASSERT_TRUE(second) << "a second one stays";
                    EXPECT_LT(second->transform().position().y, 0.5f) << "on the floor, not on him";
                  }}),
    [](const auto& info) { return std::string(categoryName(info.param.line)); });

}  // namespace
}  // namespace bb::game
