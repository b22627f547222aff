// The melee rules against real characters: which contacts are blows, where a blow must land,
// who grinds, when a free weapon arms a character instead, the swing sound, and the match.
#include "game/weapons/melee_attack.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/sprite_renderer.h"
#include "game/body/body_part.h"
#include "game/body/body_part_state.h"
#include "game/body/body_texture_handle.h"
#include "game/body/object_body_base.h"
#include "game/ragdoll/auto_attack_manager.h"
#include "game/ragdoll/ragdoll_controller.h"
#include "game/ragdoll/ragdoll_weapon.h"
#include "game/weapons/melee_spring_glove.h"
#include "tests/game/body/body_part_fixture.h"

#include <ostream>
#include <string>
#include <vector>

namespace bb::game {
namespace {

// A weapon a character can hold, with no way of holding it of its own.
class TestHolder : public RagdollWeapon {
  BB_COMPONENT(TestHolder)
};

// A breakable blade that notes the cuts it is handed instead of breaking.
class RecordingBlade : public MeleeAttackBody {
  // Overriding the cut handler keeps the sword whole, so a test can read back the hit it was
  // handed: kind, strength, point and direction.
  BB_COMPONENT(RecordingBlade)
 public:
  std::vector<Hit> cuts;
  void attackToBody(const Hit& hit) override { cuts.push_back(hit); }
};

// Tests call the collision handlers directly with made-up contacts, so impulse and point are exact
// and need no real crash. The raw pointers refer to objects the engine owns. blade and handle move
// on with each weapon() call, and once that weapon is destroyed they must not be used until the
// next call.
class MeleeTest : public testing::CharacterFixture {
 public:
  RagdollController* man = nullptr;
  BodyPart* torso = nullptr;
  Collider* flesh = nullptr;
  BoxCollider2D* blade = nullptr;   // of the last weapon made: x from 3 to 3.5
  BoxCollider2D* handle = nullptr;  // x from 2.8 to 3

  MeleeTest() {
    man = &spawn("man", {0, 0});
    torso = &part(*man, "MiddleTorso");
    flesh = torso->getComponent<Collider>();
  }

  // A weapon of kind K at (3, 0) with its blade to the right of its handle.
  template <class K>
  K& weapon(bool holder = false) {
    SceneObject& o = engine.createObject("Weapon");
    // The object stays inactive while it is put together, so that whatever runs on activation
    // finds the colliders, the holder and the damage values already set.
    o.setActive(false);
    o.transform().setPosition(glm::vec2(3, 0));
    o.addComponent<Rigidbody2D>();
    blade = &o.addComponent<BoxCollider2D>();
    blade->size = {0.5f, 0.1f};
    // Offsets are box centres: 3 + 0.25 ± 0.25 gives the blade 3 to 3.5, and 3 - 0.1 ± 0.1 gives
    // the handle 2.8 to 3. The two meet at x = 3, and the contact points in the tests are chosen
    // around that edge.
    blade->offset = {0.25f, 0};
    handle = &o.addComponent<BoxCollider2D>();
    handle->size = {0.2f, 0.1f};
    handle->offset = {-0.1f, 0};
    if (holder) o.addComponent<TestHolder>();
    K& k = o.addComponent<K>();
    // The tests rely on these two numbers: an impulse of 5 is the least that strikes, and one blow
    // takes the torso from 100 to 80.
    k.impulseDamage = 5;
    k.damage = 20;
    o.setActive(true);
    frames(1);
    return k;
  }
  // The weapon's side of the contact is whichever blade was made last, even when the handler of an
  // earlier weapon is called with it.
  Collision contact(glm::vec2 point, float impulse) { return hit(point, {1, 0}, impulse, 0, flesh, blade); }
  int health() const { return torso->currentState->currentHealth(); }
  AutoAttackManager& autoAttack(bool on) {
    auto& m = engine.createObject("AutoAttack").addComponent<AutoAttackManager>();
    m.isActive = on;
    return m;
  }
};

// ---------------------------------------------------------------- the blow

struct BlowCase {
  const char* name;
  glm::vec2 point;
  float impulse;
  bool blade;  // the weapon has an attack collider
  bool blow;
};

TEST_F(MeleeTest, AContactIsABlowFromItsThresholdOnAndOnlyOnTheBlade) {
  // The blade starts at x = 3. A point 0.08 short of it (2.92) still counts although it lies on
  // the handle, while 0.15 short (2.85) does not, so the tolerance lies between those two
  // distances.
  const BlowCase cases[] = {
      {"at the threshold", {3.3f, 0}, 5, true, true},
      {"just under it", {3.3f, 0}, 4.99f, true, false},
      {"well over it", {3.3f, 0}, 50, true, true},
      {"just off the blade's end", {2.92f, 0}, 50, true, true},
      {"on the handle", {2.85f, 0}, 50, true, false},
      {"beyond the handle", {2.6f, 0}, 50, true, false},
      {"anywhere, without a blade", {2.6f, 0}, 50, false, true},
  };
  for (const BlowCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto& knife = weapon<MeleeAttack>();
    if (c.blade) knife.attackCollider = blade;
    // Damage carries over from case to case, so each is measured against its own start. The four
    // blows in the table take the torso from 100 down to 20, so no blow is cut short by reaching
    // zero.
    const int before = health();
    knife.onCollisionEnter(contact(c.point, c.impulse));
    EXPECT_EQ(before - health(), c.blow ? knife.damage : 0);
    // The old knife has to go before the next one is made in the same place; the frame after it
    // lets the removal take effect.
    engine.destroy(knife.object());
    frames(1);
  }
}

TEST_F(MeleeTest, AnInactiveBladeDealsNoBlowsButGrindersStillGrindOnALastingContact) {
  auto& fist = weapon<MeleeAttack>();
  fist.setActive(false);
  fist.onCollisionEnter(contact({3.3f, 0}, 50));
  fist.onCollisionStay(contact({3.3f, 0}, 50));
  EXPECT_EQ(health(), 100) << "an inactive fist, and no blade grinds";
  fist.setActive(true);
  fist.onCollisionEnter(contact({3.3f, 0}, 50));
  EXPECT_EQ(health(), 80);

  auto& shaver = weapon<Shaver>();
  auto& machine = weapon<ChainSawMachine>();
  // Both passes use the machine's blade in their contacts, as it was made last. One grind each
  // takes the torso from 80 to 60 and then to 40.
  for (MeleeAttack* grinder : {static_cast<MeleeAttack*>(&shaver), static_cast<MeleeAttack*>(&machine)}) {
    SCOPED_TRACE(grinder->classInfo().name);
    grinder->active = false;
    const int before = health();
    grinder->onCollisionEnter(contact({3.3f, 0}, 50));
    EXPECT_EQ(health(), before) << "no blow on contact begin while inactive";
    grinder->onCollisionStay(contact({9, 9}, 4.99f));
    EXPECT_EQ(health(), before) << "a light contact does not grind";
    grinder->onCollisionStay(contact({9, 9}, 5));  // far from any blade: grinding has no blade test
    EXPECT_EQ(before - health(), 20);
  }
}

TEST_F(MeleeTest, AGrinderCutsABladeOnlyWhenItsBreakImpulseIsBelowTheGrindersDamage) {
  auto& shaver = weapon<Shaver>();
  shaver.damage = 50;
  struct Case {
    float breakImpulse;
    bool cut;
  };
  // The comparison is strict: with damage 50, a break impulse of 50 holds and 49 is cut.
  for (Case c : {Case{50, false}, Case{49, true}}) {
    SCOPED_TRACE(c.breakImpulse);
    SceneObject& s = engine.createObject("Sword");
    auto& swordBox = s.addComponent<BoxCollider2D>();
    auto& sword = s.addComponent<RecordingBlade>();
    sword.breakImpulse = c.breakImpulse;
    // The contact impulse of 30 is above the grinding threshold of 5 but below both break
    // impulses, so a cut can come only from the damage of 50, not from how hard the two met.
    shaver.onCollisionStay(hit({1, 2}, {0, 1}, 30, 0, &swordBox, blade));
    // A fatal assertion, because the lines below index the first cut.
    ASSERT_EQ(sword.cuts.size(), c.cut ? 1u : 0u);
    if (!c.cut) continue;
    EXPECT_EQ(sword.cuts[0].kind, HitKind::Melee);
    EXPECT_FLOAT_EQ(sword.cuts[0].strength, 50) << "cut with the grinder's damage";
    EXPECT_EQ(sword.cuts[0].point, glm::vec2(1, 2));
    EXPECT_EQ(sword.cuts[0].direction, glm::vec2(0, 1)) << "along the contact normal";
  }
}

TEST_F(MeleeTest, AnIceSwordFreezesTheSegmentItStrikesAndNothingElse) {
  auto& sword = weapon<IceSword>();
  // 4 is just under the threshold of 5, so the same contact point first fails and then succeeds on
  // impulse alone.
  sword.onCollisionEnter(contact({3.3f, 0}, 4));
  EXPECT_FALSE(painter(*torso).iceBodyProcessing) << "no blow, no ice";
  sword.onCollisionEnter(contact({3.3f, 0}, 5));
  EXPECT_EQ(health(), 80);
  EXPECT_TRUE(painter(*torso).iceBodyProcessing);
  EXPECT_FALSE(painter(part(*man, "Head")).iceBodyProcessing);
}

// ---------------------------------------------------------------- arming a character

struct PickupCase {
  // A pickup needs all six flags in their right state. The first row has them so, and each other
  // row changes exactly one, so a failing row names the condition that broke. Give a new condition
  // a flag and a row of its own in the same way.
  const char* name;
  bool autoAttack;
  bool sword;   // the kind that is never picked up
  bool holder;  // the weapon can be held
  bool taken;   // the weapon is already in someone's hands
  bool armed;   // the character already holds a weapon
  bool dead;
  bool picked;
};
// GoogleTest finds this by argument lookup and prints the case name instead of the struct's raw
// bytes.
void PrintTo(const PickupCase& c, std::ostream* os) { *os << c.name; }

class Pickup : public MeleeTest, public ::testing::WithParamInterface<PickupCase> {};

TEST_P(Pickup, AFreeWeaponArmsAWeaponlessLivingCharacterInsteadOfHurtingIt) {
  const PickupCase& c = GetParam();
  autoAttack(c.autoAttack);
  // The cast gives both branches the common type MeleeAttack&. Only the chosen branch runs, so a
  // single weapon is made and blade belongs to it.
  MeleeAttack& w = c.sword ? static_cast<MeleeAttack&>(weapon<Sword>(c.holder)) : weapon<Axe>(c.holder);
  // Needs a row with holder set, since the component is used without a null check.
  if (c.taken) w.getComponent<TestHolder>()->hasPicked = true;
  SceneObject& other = engine.createObject("OtherWeapon");
  auto& otherHolder = other.addComponent<TestHolder>();
  if (c.armed) man->currentWeapon = &otherHolder;
  if (c.dead) man->isAlive = false;
  // 50 is far above the threshold and 3.3 is on the blade, so a contact that does not arm the man
  // must show up as a blow.
  w.onCollisionEnter(contact({3.3f, 0}, 50));
  if (c.picked) {
    EXPECT_EQ(health(), 100) << "no blow";
    EXPECT_EQ(man->currentWeapon.get(), w.getComponent<TestHolder>());
    EXPECT_TRUE(w.getComponent<TestHolder>()->hasPicked);
  } else {
    EXPECT_EQ(health(), 80) << "a blow";
    // The holder is null in the row where the weapon cannot be held.
    if (auto* holder = w.getComponent<TestHolder>()) {
      EXPECT_NE(man->currentWeapon.get(), holder);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Melee, Pickup,
    ::testing::Values(PickupCase{"free_axe", true, false, true, false, false, false, true},
                      PickupCase{"auto_attack_off", false, false, true, false, false, false, false},
                      PickupCase{"sword", true, true, true, false, false, false, false},
                      PickupCase{"weapon_cannot_be_held", true, false, false, false, false, false, false},
                      PickupCase{"weapon_in_other_hands", true, false, true, true, false, false, false},
                      PickupCase{"character_already_armed", true, false, true, false, true, false, false},
                      PickupCase{"dead_character", true, false, true, false, false, true, false}),
    [](const ::testing::TestParamInfo<PickupCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the swing sound

TEST_F(MeleeTest, AFastSwingSoundsAtOnceAndThenAtMostOnceASecond) {
  struct Case {
    float speed;
    int sounds;  // in the first 1.5 s
  };
  // Speed 20 is still silent, so the limit is at least 20 and below 25. At 25 the sounds fall at
  // the start and about 1 s later; a third would come after the 1.5 s watched.
  for (Case c : {Case{15, 0}, Case{20, 0}, Case{25, 2}}) {
    SCOPED_TRACE(c.speed);
    auto& knife = weapon<MeleeAttack>();
    knife.activeSoundClip = "heavy_swing";
    knife.damage = 0;
    Rigidbody2D* rb = knife.getComponent<Rigidbody2D>();
    rb->linearDrag = 0;
    const int before = played("heavy_swing");
    int firstFrame = -1;
    for (int i = 0; i < 90; ++i) {
      // Set again before each frame, so that nothing the knife meets can slow it below the speed
      // under test.
      rb->setVelocity({0, c.speed});
      frames(1);
      if (firstFrame < 0 && played("heavy_swing") > before) firstFrame = i;
    }
    EXPECT_EQ(played("heavy_swing") - before, c.sounds);
    if (c.sounds > 0) {
      EXPECT_EQ(firstFrame, 0) << "the first fast swing sounds at once";
    }
    engine.destroy(knife.object());
    frames(1);
  }
}

// ---------------------------------------------------------------- the match

TEST_F(MeleeTest, AMatchLitTwiceBurnsOnceAndCannotBeLitAgain) {
  auto& match = weapon<Matchstick>();
  SceneObject& flameObject = engine.createObject("Flame");
  flameObject.transform().setParent(&match.transform());
  auto& flame = flameObject.addComponent<ParticleEmitter>();
  // With this off and the object inactive, any flame seen later must come from activate().
  flame.playOnAwake = false;
  flameObject.setActive(false);
  auto& look = match.object().addComponent<SpriteRenderer>();
  SpritePtr unburnt = sprite(16, 4), burnt = sprite(16, 4, {20, 20, 20, 255});
  look.sprite = unburnt;
  match.fireLoop = &flame;
  match.completedSprite = burnt;

  match.activate();
  EXPECT_TRUE(flameObject.activeInHierarchy());
  EXPECT_TRUE(flame.isEmitting());
  frames(300);       // 5 s
  // Now 5 s in. If this restarted the burn, the match would last until 15 s; instead it is unburnt
  // at 590 frames (9.8 s) and burnt at 610 (10.2 s).
  match.activate();  // lit again while burning: nothing changes
  frames(290);
  EXPECT_EQ(look.sprite, unburnt) << "still burning just before 10 s after the first light";
  frames(20);
  EXPECT_EQ(look.sprite, burnt);
  EXPECT_FALSE(flame.isEmitting());
  match.activate();
  frames(1);
  EXPECT_FALSE(flame.isEmitting()) << "a burnt match stays out";
  // Over 11 s, longer than a whole burn, so a third burn would have run its course by the check
  // below.
  frames(700);
  EXPECT_EQ(look.sprite, burnt);
}

// ---------------------------------------------------------------- the spring glove

TEST_F(MeleeTest, TheSpringGlovePunchesWhatIsInFrontOfItAwayAgainAndAgain) {
  // Counted before the glove exists, so that a punch in its very first frame is included.
  const int punches = played("spring_punch");
  SceneObject* glove = engine.instantiate(TemplateRef{"templates/items/spring_glove.json"}, {0, 5}, 0);
  ASSERT_NE(glove, nullptr);
  auto* spring = glove->getComponent<SpringGlove>();
  SceneObject* hitPoint = spring->hitPoint.get();
  ASSERT_NE(hitPoint, nullptr);
  frames(1);
  // A crate just beyond the glove's reach at rest, in the punch's circle once the spring is out.
  SceneObject& crate = engine.createObject("Crate");
  crate.setActive(false);
  crate.transform().setPosition(glm::vec2(2.3f, 5));
  auto& crateBody = crate.addComponent<Rigidbody2D>();
  crateBody.linearDrag = 0;
  crate.addComponent<BoxCollider2D>().size = {0.3f, 0.3f};
  crate.setActive(true);
  // back starts above any expected extension, so it passes the final check only if the loop really
  // records a retracted spring.
  float reach = 0, back = 10;
  bool pushed = false;
  for (int i = 0; i < 120; ++i) {
    frames(1);
    reach = std::max(reach, spring->extension());
    // Retraction counts only after full extension has been reached; otherwise the spring's rest
    // position at the start would pass for drawing back.
    if (reach >= SpringGlove::kFullExtension) back = std::min(back, spring->extension());
    // Latched, because the crate may have slowed or been stopped by the time the loop ends.
    pushed = pushed || crateBody.velocity().x > 0.5f;
  }
  EXPECT_GE(reach, SpringGlove::kFullExtension);
  EXPECT_LE(back, 0) << "drawn back in after the punch";
  EXPECT_TRUE(pushed) << "the crate was punched away from the hit point";
  EXPECT_GE(played("spring_punch") - punches, 2) << "a sound for every cycle";
}

}  // namespace
}  // namespace bb::game
