// Characters that fight by themselves: walking and hops, the behaviour states and the choice of
// enemy and weapon, bare-handed strikes, and the weapons they hold (blades swung by routines,
// guns fired through the item's firearm), in the real sandbox with gravity and the field map.
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/ui/ui_button.h"
#include "game/app/ui_controller.h"
#include "game/body/body_part.h"
#include "game/body/body_part_state.h"
#include "game/body/game_stats.h"
#include "game/body/wall_damage_behavior.h"
#include "game/interaction/button_click.h"
#include "game/properties/properties_panel_controller.h"
#include "game/ragdoll/add_ragdoll.h"
#include "game/ragdoll/attack_switch.h"
#include "game/ragdoll/attack_updaters.h"
#include "game/ragdoll/auto_attack_manager.h"
#include "game/ragdoll/balance.h"
#include "game/ragdoll/firearm.h"
#include "game/ragdoll/held_weapons.h"
#include "game/ragdoll/ragdoll_controller.h"
#include "game/ragdoll/ragdoll_states.h"
#include "tests/game/sandbox_fixture.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <map>
#include <ostream>
#include <set>
#include <typeinfo>

namespace bb::game {
namespace {

// A gun's firearm as the holders see it: counts the shots.
class TestGun : public Component, public Firearm {
  BB_COMPONENT(TestGun)
 public:
  // Read by the tests, mostly as a difference between two moments.
  int shots = 0;
  void singleShoot() override { ++shots; }
  float currentFireDuration() const override { return 0.25f; }
  // At the right end of the gun: the collider that gun() gives it is 0.6 wide, so half of it is
  // 0.3. It turns with the gun, as it follows the object's own right.
  glm::vec2 shootPoint() const override { return transform().position2() + transform().right() * 0.3f; }
};

// A fist's melee component as the character sees it: remembers the switch.
class TestFist : public TakeDamageBehavior, public AttackSwitch {
  BB_COMPONENT(TestFist)
 public:
  bool active = false;
  // Only records the last order, so a test can see whether the switch has reached the fist.
  void setActive(bool on) override { active = on; }
};

// A state that sets no walking wish of its own, unlike the sandbox state it lets the wish walk.
struct Idle : RagdollControllerState {
  const char* name() const override { return "idle"; }
};

struct Fighting : testing::SandboxFixture {
  void SetUp() override { loadSandbox(1); }
  // The manager must already exist, which holds once SetUp has loaded the scene.
  AutoAttackManager& autoAttack() { return *AutoAttackManager::existing(engine); }
  // toggle() flips the state, so it is called only while the switch is off; calling this twice
  // leaves the switch on.
  void switchOn() {
    if (!autoAttack().isActive) autoAttack().toggle();
  }
  // Made from the template without the HUD. One frame runs before the controller is handed out, so
  // its components have started.
  RagdollController& spawnMan(glm::vec2 at) {
    SceneObject* o = engine.instantiate(TemplateRef{"templates/characters/man.json"}, at, 0);
    EXPECT_NE(o, nullptr);
    frames(1);
    return *o->getComponent<RagdollController>();
  }
  SceneObject& spawnItem(const std::string& name, glm::vec2 at) {
    SceneObject* o = engine.instantiate(TemplateRef{"templates/items/" + name + ".json"}, at, 0);
    EXPECT_NE(o, nullptr);
    return *o;
  }
  // The axe held in both hands, a two-hand blade.
  SceneObject& twoHandAxe(glm::vec2 at) {
    SceneObject& o = spawnItem("axe", at);
    // The axe comes with a holder of another kind. It is destroyed, and a frame passes before the
    // new one is added, so that a later search for the weapon finds only the two-hand holder.
    engine.destroy(*o.getComponent<RagdollWeapon>());
    frames(1);
    o.addComponent<RagdollDualHandWeapon>();
    return o;
  }
  // A gun item with the test firearm and the given holder kind, standing on its own.
  template <class Kind>
  SceneObject& gun(glm::vec2 at, TestGun** out) {
    SceneObject& o = engine.createObject("TestGun");
    // Kept inactive while it is put together, so that nothing starts half built and the holder
    // finds the body and the firearm in place when it does.
    o.setActive(false);
    o.transform().setPosition(at);
    o.addComponent<Rigidbody2D>().mass = 1;
    o.addComponent<BoxCollider2D>().size = {0.6f, 0.2f};
    *out = &o.addComponent<TestGun>();
    o.addComponent<Kind>();
    o.setActive(true);
    return o;
  }
  // At 60 frames a second; a part of a frame is cut off, so 0.5 gives 30 frames.
  void seconds(float s) { frames(static_cast<int>(s * 60)); }
  template <class S>
  static bool in(const RagdollController& c) {
    // Compares the exact type: a state derived from S does not count, and neither does a character
    // without a state.
    const RagdollControllerState* s = c.currentState.get();
    return s && typeid(*s) == typeid(S);
  }
  // Goes through the body part, so the cut has its full effect on the character, damage included.
  // unhinge below removes the joint alone.
  static void cut(RagdollController& c, const char* segment) {
    c.object().find(segment)->getComponent<BodyPart>()->destroyHingeJoint();
  }
  // The limb hangs by nothing, without the damage a cut does to what it hung from.
  void unhinge(RagdollController& c, const char* segment) {
    engine.destroy(*c.object().find(segment)->getComponent<HingeJoint2D>());
  }
  static float headGap(RagdollController& a, RagdollController& b) {
    return glm::distance(a.headPosition(), b.headPosition());
  }
};

// ---------------------------------------------------------------- walking

TEST_F(Fighting, WalksOnlyOutsideTheSandboxStateAndNotWhileEditing) {
  RagdollController& man = spawnMan({0, 0.1f});
  seconds(1);
  // Measured after a second of standing, so the settling after the spawn is not taken for walking.
  const float start = man.headPosition().x;
  man.moveRight = true;  // left set by hand: a passive character never walks
  seconds(2);
  EXPECT_NEAR(man.headPosition().x, start, 0.3f);
  EXPECT_TRUE(in<RagdollSandboxState>(man));

  // In a state of its own (one that sets no wish) the wish walks it right, with hops.
  man.changeState(std::make_shared<Idle>());
  PropertiesPanelController& panel = *PropertiesPanelController::existing(engine);
  // Only the flag is set and the edit button is not tapped, so the standing still has to come from
  // the walking code's own look at the flag.
  panel.propertiesActive = true;
  frames(1);
  seconds(2);
  EXPECT_NEAR(man.headPosition().x, start, 0.3f) << "no walking while the properties panel is open";
  panel.propertiesActive = false;
  // The wish to go right is still set, so the man has to start off without being told again.
  seconds(4);
  EXPECT_GT(man.headPosition().x, start + 1) << "walks right once editing ends";
}

// ---------------------------------------------------------------- enemies and weapons

TEST_F(Fighting, TheEnemyIsTheNearestLivingOtherWithinRangeTheFirstOnATie) {
  RagdollController& me = spawnMan({0, 0.1f});
  RagdollController& a = spawnMan({3, 0.1f});
  RagdollController& b = spawnMan({-3, 0.1f});
  RagdollController& far = spawnMan({9, 0.1f});
  // Heads placed by hand, read before any physics moves them.
  auto place = [](RagdollController& c, float x) { c.headObject()->transform().setPosition(glm::vec2(x, 5)); };
  place(me, 0);
  place(a, 3);
  place(b, -3);
  place(far, 9);
  // Both are 3 away. A later character has to be strictly nearer to replace one already found, so
  // the order of arrival decides.
  EXPECT_EQ(me.getEnemy(), &a) << "equally near: the one that came first";
  place(b, -2.9f);
  EXPECT_EQ(me.getEnemy(), &b) << "the nearer";
  b.die();
  EXPECT_EQ(me.getEnemy(), &a) << "a dead character is no enemy";
  a.die();
  // The only one left stands at exactly 9. The range excludes its own limit, so 9 finds no one and
  // 9.01 does.
  me.attackRange = 9;
  EXPECT_EQ(me.getEnemy(), nullptr) << "one at exactly the range is not seen";
  me.attackRange = 9.01f;
  EXPECT_EQ(me.getEnemy(), &far);
  me.die();
  EXPECT_EQ(me.getEnemy(), nullptr) << "the dead look for no one";
}

TEST_F(Fighting, AWeaponTakesUpOnlyALivingWeaponlessCharacterWithTheArmsItNeeds) {
  struct Row {
    const char* kind;
    const char* lost;  // an arm cut off first, or null
    // In order: the auto-attack switch is on, the character is dead, it already holds a weapon.
    bool on, dead, armed;
    bool takes;
  };
  // The pistol needs the right arm. The knife and the plain axe do without the left one, while the
  // rifle and the two-hand axe need both arms. A switch that is off, a dead character or a weapon
  // already in hand rules out taking another.
  const Row rows[] = {
      {"pistol", nullptr, true, false, false, true},        {"pistol", nullptr, false, false, false, false},
      {"pistol", "LeftUpperArm", true, false, false, true}, {"pistol", "RightUpperArm", true, false, false, false},
      {"rifle", "LeftUpperArm", true, false, false, false}, {"rifle", nullptr, true, true, false, false},
      {"rifle", nullptr, true, false, true, false},         {"knife", "LeftUpperArm", true, false, false, true},
      {"axe2", "LeftUpperArm", true, false, false, false},  {"axe2", nullptr, true, false, false, true},
      {"axe", "LeftUpperArm", true, false, false, true},
  };
  float x = -24;
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.kind) + (r.lost ? r.lost : ""));
    // The switch keeps its state from row to row, so it is flipped only when the row wants the
    // other one.
    if (autoAttack().isActive != r.on) autoAttack().toggle();
    RagdollController& man = spawnMan({x, 0.1f});
    x += 5;
    TestGun* firearm = nullptr;
    SceneObject* item = nullptr;
    if (std::string(r.kind) == "pistol") item = &gun<RagdollRangedSingleHand>({x, 3}, &firearm);
    if (std::string(r.kind) == "rifle") item = &gun<RagdollRangedDualHandWeapon>({x, 3}, &firearm);
    if (std::string(r.kind) == "axe2") item = &twoHandAxe({x, 3});
    if (!item) item = &spawnItem(r.kind, {x, 3});
    frames(1);
    if (r.lost) cut(man, r.lost);
    if (r.dead) man.die();
    // Assigned directly, without going through the pick-up, because only the occupied place
    // matters here.
    if (r.armed) man.currentWeapon = spawnItem("knife", {x - 2, 3}).getComponent<RagdollWeapon>();  // holds one
    // A touch built by hand. It names a segment, and the weapon has to find the character it
    // belongs to.
    Collision touch;
    touch.object = man.object().find("MiddleTorso");
    RagdollWeapon* weapon = item->getComponent<RagdollWeapon>();
    // The answer and the weapon's own flag must agree, so that a refused pick-up leaves no trace
    // on the weapon.
    EXPECT_EQ(weapon->checkAutoAttack(touch), r.takes);
    EXPECT_EQ(weapon->hasPicked, r.takes);
    if (r.takes) {
      EXPECT_EQ(man.currentWeapon.get(), weapon);
      EXPECT_TRUE(in<RagdollAttackState>(man));
    }
  }
}

TEST_F(Fighting, AFreeHandFighterFetchesAWeaponInRangeFirst) {
  RagdollController& me = spawnMan({0, 0.1f});
  spawnMan({1.2f, 0.1f});  // an enemy within reach
  // The weapon lies to the left and the enemy stands to the right, so the direction of the walk
  // tells which of the two it has chosen.
  SceneObject& axe = spawnItem("axe", {-4, 0.3f});
  seconds(1);
  switchOn();
  frames(2);
  EXPECT_TRUE(in<RagdollGetWeaponState>(me));
  EXPECT_TRUE(me.moveLeft);
  EXPECT_EQ(me.getWeapon(), axe.getComponent<RagdollWeapon>());
  engine.destroy(axe);
  frames(2);
  EXPECT_TRUE(in<RagdollAttackState>(me)) << "no weapon left to fetch: back to fighting";
  EXPECT_EQ(me.attackUpdater, "FreehandUpdater");
  // One that has lost an arm fights on bare-handed beside a free weapon.
  spawnItem("knife", {-4, 0.3f});
  cut(me, "LeftUpperArm");
  // Checked on each frame, since a short change to fetching and back would not be seen at the end.
  for (int i = 0; i < 30; ++i) {
    frames(1);
    EXPECT_TRUE(in<RagdollAttackState>(me));
  }
}

// ---------------------------------------------------------------- the switch

TEST_F(Fighting, TheSwitchArmsTheFistsAndItsButtonShowsIt) {
  RagdollController& man = spawnMan({0, 0.1f});
  TestFist& fist = man.object().find("RightLowerArm")->addComponent<TestFist>();
  // The fist is added by hand, so it also has to be entered in the list through which the switch
  // reaches a character's fists.
  man.autoAttackPaths.push_back(&fist);
  auto* button = hud("Tools/AutoAttack").getComponent<UiSelectedButton>();
  ASSERT_NE(button, nullptr);
  // Through the HUD rather than toggle(), so that the button's look is tested along with the
  // switch.
  tapHud("Tools/AutoAttack");
  EXPECT_TRUE(autoAttack().isActive);
  EXPECT_TRUE(fist.active);
  EXPECT_TRUE(button->isSelectedLook());
  EXPECT_TRUE(in<RagdollAttackState>(man));
  tapHud("Tools/AutoAttack");
  EXPECT_FALSE(fist.active);
  EXPECT_FALSE(button->isSelectedLook());
  EXPECT_TRUE(in<RagdollSandboxState>(man));
  // A character that starts while the switch is on fights from its first frame, fists armed.
  tapHud("Tools/AutoAttack");
  // Spawned after the switch was turned on, so it has to read the state itself and cannot rely on
  // the moment of change.
  RagdollController& late = spawnMan({3, 0.1f});
  frames(1);
  EXPECT_TRUE(in<RagdollAttackState>(late));
}

// ---------------------------------------------------------------- bare hands

// Floating without gravity, so that a push shows whole in the character's momentum.
struct Afloat : Fighting {
  // The base class goes first: it loads the scene, and with it the world whose gravity is then
  // turned off.
  void SetUp() override {
    Fighting::SetUp();
    engine.system<PhysicsWorld>().setGravity({0, 0});
  }
  // Runs frames until exactly one physics step has applied what was pushed.
  void oneStep() {
    // A frame need not bring a physics step, as the two run at different rates, so the step
    // counter decides when to stop.
    const uint64_t at = engine.system<PhysicsWorld>().stepCount();
    while (engine.system<PhysicsWorld>().stepCount() == at) frames(1);
  }
  // Summed over all segments. The joints push both their sides equally and cancel out, so what is
  // left is the push from outside, however it spreads through the body.
  static glm::vec2 momentum(RagdollController& c) {
    glm::vec2 p{0, 0};
    for (Rigidbody2D* rb : c.object().getComponentsInChildren<Rigidbody2D>()) p += rb->currentMass() * rb->velocity();
    return p;
  }
};

struct Strike {
  // The number that picks the blow, handed in so that each outcome can be tested at will.
  int draw;
  bool enemyLeft;
  const char* pushed;  // the limb pushed towards the enemy, or null
  bool hop;
};

// A strike must push one limb towards the enemy with the full attack force for one step, and a
// punch must add a hop. Both are read from the change in the fighter's momentum.
TEST_F(Afloat, AStrikePushesTheLimbOnTheEnemysSideAndAPunchHops) {
  // The rows sit on the limits: 75 and above does nothing, 51 to 74 punches, 50 and below kicks.
  // The limb is a right one when the enemy is on the left, and a left one when it is on the right.
  const Strike cases[] = {
      {98, false, nullptr, false},       {75, true, nullptr, false},         {74, true, "RightLowerArm", true},
      {51, false, "LeftLowerArm", true}, {50, true, "RightLowerLeg", false}, {0, false, "LeftLowerLeg", false},
  };
  const float dt = engine.time().fixedDeltaTime;
  float x = -28;
  for (const Strike& s : cases) {
    SCOPED_TRACE(s.draw);
    // A fighter of its own each time, at rest, and an enemy on the given side.
    RagdollController& me = spawnMan({x, 4});
    RagdollController& enemy = spawnMan({x + (s.enemyLeft ? -4.0f : 4.0f), 4});  // out of reach of the blow
    x += 10;
    std::map<std::string, float> before;
    for (const char* limb : {"RightLowerArm", "LeftLowerArm", "RightLowerLeg", "LeftLowerLeg"})
      before[limb] = me.object().find(limb)->getComponent<Rigidbody2D>()->velocity().x;
    const glm::vec2 p0 = momentum(me);
    FreehandUpdater::strike(me, enemy, s.draw);
    oneStep();
    const glm::vec2 dp = momentum(me) - p0;
    // Turns the sideways values so that towards the enemy is positive on either side.
    const float dir = s.enemyLeft ? -1 : 1;
    // A force held for one step changes the momentum by force times step time. A hop may push
    // sideways as well, so the tolerance then grows by half of what both feet can give.
    EXPECT_NEAR(dp.x * dir, s.pushed ? me.attackForce * dt : 0, 15 + (s.hop ? 0.5f * 2200 * 2 * dt : 0));
    // Each foot takes 1700 to 2199 upwards on a hop.
    if (s.hop) {
      EXPECT_GT(dp.y, 2 * 1700 * dt - 5);
      EXPECT_LT(dp.y, 2 * 2200 * dt + 5);
    } else {
      EXPECT_NEAR(dp.y, 0, 5);
    }
    if (s.pushed) {
      std::string fastest;
      float most = 0;
      // The joints drag the neighbouring limbs along within the same step, so the pushed limb is
      // told by the greatest gain in speed towards the enemy.
      for (auto& [limb, v] : before) {
        const float dv = (me.object().find(limb)->getComponent<Rigidbody2D>()->velocity().x - v) * dir;
        if (dv > most) most = dv, fastest = limb;
      }
      EXPECT_EQ(fastest, s.pushed);
    }
  }
}

// The same orders are given to a whole man and to one without legs; only the first may gain
// momentum from walking and from the hop.
TEST_F(Afloat, WalkingAndHoppingPushOnlyValidLegs) {
  struct Row {
    std::vector<const char*> lost;
    bool pushes;
  };
  const Row rows[] = {{{}, true}, {{"LeftUpperLeg", "RightUpperLeg"}, false}};
  float x = -10;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.lost.size());
    RagdollController& man = spawnMan({x, 4});
    x += 8;
    for (const char* leg : r.lost) unhinge(man, leg);
    man.changeState(std::make_shared<Idle>());
    frames(2);
    // Being alive rules out the other reason for standing still, so the result rests on the legs
    // alone.
    ASSERT_TRUE(man.isAlive);
    ASSERT_EQ(man.leftLegValid(), r.pushes);
    const glm::vec2 p0 = momentum(man);
    man.moveLeft = true;
    frames(20);
    EXPECT_EQ(momentum(man).x < -5, r.pushes) << momentum(man).x - p0.x;
    // Fills the hop timer up to its limit, so there is no wait for the next hop.
    man.jumpDelta = man.jumpDuration;  // a hop is due
    const float y0 = momentum(man).y;
    frames(1);  // the hop is due in this frame's update
    // The frame before queues the push, and this brings the step that turns it into momentum.
    oneStep();
    EXPECT_EQ(momentum(man).y - y0 > 30, r.pushes) << momentum(man).y - y0;
  }
}

TEST_F(Afloat, AHopPushesOnlyValidLegs) {
  RagdollController& man = spawnMan({0, 4});
  const float dt = engine.time().fixedDeltaTime;
  struct Row {
    const char* cut;
    int feet;
  };
  // The rows work on one man in turn, so the losses add up: two legs, then one, then none. Without
  // a foot the bounds shrink to -5 and 5, meaning no hop at all.
  for (Row r : {Row{nullptr, 2}, Row{"RightUpperLeg", 1}, Row{"LeftUpperLeg", 0}}) {
    SCOPED_TRACE(r.feet);
    if (r.cut) cut(man, r.cut);
    frames(2);
    const glm::vec2 p0 = momentum(man);
    man.jump();
    oneStep();
    const float dp = momentum(man).y - p0.y;
    EXPECT_GT(dp, r.feet * 1700 * dt - 5);
    EXPECT_LT(dp, r.feet * 2200 * dt + 5);
  }
}

TEST_F(Fighting, BareHandedTheyCloseInAndWoundEachOther) {
  RagdollController& a = spawnMan({-2.5f, 0.1f});
  RagdollController& b = spawnMan({2.5f, 0.1f});
  // Fists and feet hurt what they meet hard enough, standing in for the melee rule.
  for (RagdollController* c : {&a, &b})
    for (const char* limb : {"RightLowerArm", "LeftLowerArm", "RightLowerLeg", "LeftLowerLeg"}) {
      auto& fist = c->object().find(limb)->addComponent<WallDamageBehavior>();
      fist.impulseDamage = 3;
      fist.damage = 5;
    }
  seconds(1);
  switchOn();
  seconds(12);
  EXPECT_EQ(a.attackUpdater, "FreehandUpdater");
  // The men start 5 apart, so they have to cover about half of that to get here.
  EXPECT_LT(headGap(a, b), 2.6f) << "they walked up to each other";
  for (RagdollController* c : {&a, &b}) {
    // Counts the segments that have lost health. Each fighter must have at least one, so the fight
    // goes both ways.
    int hurt = 0;
    for (BodyPart* p : c->object().getComponentsInChildren<BodyPart>(true))
      hurt += p->currentState && p->currentState->currentHealth() < 100;
    EXPECT_GE(hurt, 1) << c->object().name() << " took blows";
    EXPECT_GE(c->blowsDealt, 1) << "and dealt them";
  }
}

// ---------------------------------------------------------------- blades

TEST_F(Fighting, SwingTablesRunFromWindUpToReturn) {
  struct Row {
    bool left, windUp;
    float t, angle;
  };
  // The left swing goes from 90 to -90 and back up to 45, the right one from 160 to 360 and back
  // to 45. The return starts where the wind-up ends, so the blade does not jump. In the last row a
  // time of 2 is held at the end value.
  const Row rows[] = {{true, true, 0, 90},   {true, true, 1, -90},   {true, false, 1, 45},
                      {true, false, 0, -90}, {false, true, 0, 160},  {false, true, 1, 360},
                      {false, false, 1, 45}, {false, false, 0, 360}, {true, true, 2, -90}};
  for (const Row& r : rows)
    EXPECT_FLOAT_EQ(RagdollSingleHandWeapon::swingAngle(r.left, r.windUp, r.t), r.angle) << r.left << r.windUp << r.t;
  // With two hands the swing closes on itself: 150 down to -45 and back to 150.
  EXPECT_FLOAT_EQ(RagdollDualHandWeapon::swingAngle(true, 0), 150);
  EXPECT_FLOAT_EQ(RagdollDualHandWeapon::swingAngle(true, 1), -45);
  EXPECT_FLOAT_EQ(RagdollDualHandWeapon::swingAngle(false, 0), -45);
  EXPECT_FLOAT_EQ(RagdollDualHandWeapon::swingAngle(false, 1), 150);
}

TEST_F(Fighting, ACharacterPicksUpABladeItTouchesAndFightsWithIt) {
  RagdollController& a = spawnMan({-3, 0.1f});
  RagdollController& b = spawnMan({3, 0.1f});
  SceneObject& axe = twoHandAxe({-1.5f, 0.3f});
  SceneObject& knife = spawnItem("knife", {1.5f, 0.3f});
  // The blades hurt whatever segment they meet hard enough, standing in for the melee rule.
  for (SceneObject* blade : {&axe, &knife}) {
    auto& edge = blade->addComponent<WallDamageBehavior>();
    edge.impulseDamage = 1;
    edge.damage = 20;
  }
  seconds(1);
  switchOn();
  // Remembered once seen, because a fighter may die or lose its weapon again before the ten
  // seconds are over.
  bool aArmed = false, bArmed = false;
  for (int i = 0; i < 600; ++i) {
    frames(1);
    aArmed |= a.currentWeapon.get() == axe.getComponent<RagdollWeapon>();
    bArmed |= b.currentWeapon.get() == knife.getComponent<RagdollWeapon>();
  }
  EXPECT_TRUE(aArmed);
  EXPECT_TRUE(bArmed);
  seconds(20);
  // A long fight may end in a death, and a dead fighter has dropped its weapon, so that outcome is
  // accepted as well.
  EXPECT_TRUE(a.attackUpdater == "DualHandUpdater" || !a.isAlive) << a.attackUpdater;
  EXPECT_TRUE(b.attackUpdater == "SingleHandUpdater" || !b.isAlive) << b.attackUpdater;
  EXPECT_GT(a.blowsDealt + b.blowsDealt, 0) << "blows are credited to the fighters";
  // The game's own counter takes in blows that belong to no fighter too, so the credited ones can
  // at most equal it.
  EXPECT_LE(a.blowsDealt + b.blowsDealt, GameStats::of(engine).counters().blows);
}

TEST_F(Fighting, WithoutARightArmBalanceAOneHandWeaponStaysFree) {
  RagdollController& man = spawnMan({0, 0.1f});
  seconds(0.5f);
  TestGun* firearm = nullptr;
  SceneObject& pistol = gun<RagdollRangedSingleHand>({3, 0.5f}, &firearm);
  SceneObject& knife = spawnItem("knife", {-3, 0.3f});
  // Only the reference is cleared and the arm stays on. Both weapons have to look for it before
  // they attach, and must leave themselves and the man unchanged.
  man.upperRightHand = nullptr;
  pistol.getComponent<RagdollWeapon>()->applyToRagdoll(man);
  knife.getComponent<RagdollWeapon>()->applyToRagdoll(man);
  EXPECT_FALSE(pistol.getComponent<RagdollWeapon>()->hasPicked);
  EXPECT_FALSE(knife.getComponent<RagdollWeapon>()->hasPicked);
  EXPECT_EQ(man.currentWeapon.get(), nullptr);
}

// ---------------------------------------------------------------- edge cases

// Two fighters, each holding a blade, mid-fight.
struct ArmedFight : Fighting {
  RagdollController* a = nullptr;
  RagdollController* b = nullptr;
  SceneObject* axe = nullptr;
  SceneObject* knife = nullptr;
  void SetUp() override {
    Fighting::SetUp();
    a = &spawnMan({-1, 0.1f});
    b = &spawnMan({1, 0.1f});
    axe = &twoHandAxe({-3, 1});
    knife = &spawnItem("knife", {3, 1});
    seconds(1);
    switchOn();
    // The weapons are handed over directly instead of being touched. The attack state is entered
    // again after that, so that the updater it chooses fits the weapon now held.
    axe->getComponent<RagdollWeapon>()->applyToRagdoll(*a);
    a->enterAttackState();
    knife->getComponent<RagdollWeapon>()->applyToRagdoll(*b);
    b->enterAttackState();
    seconds(3);
  }
  // Both sides of the hold have to be gone: the weapon's flag and its link to the character.
  static bool free(SceneObject& w) {
    auto* weapon = w.getComponent<RagdollWeapon>();
    return !weapon->hasPicked && !weapon->currentController;
  }
  // A free weapon falls and lies on the ground: it follows no hand.
  void expectFallsFree(SceneObject& w) {
    seconds(3);
    EXPECT_TRUE(free(w));
    EXPECT_LT(w.getComponent<Rigidbody2D>()->position().y, 0.6f) << "lies on the ground";
    // The weapon must get its normal weight back; otherwise it could float where it was let go.
    EXPECT_EQ(w.getComponent<Rigidbody2D>()->gravityScale, 1);
  }
};

TEST_F(ArmedFight, TheEnemyErasedMidSwing) {
  // Confirms the setup of the fight before it is disturbed.
  EXPECT_EQ(a->attackUpdater, "DualHandUpdater");
  EXPECT_EQ(b->attackUpdater, "SingleHandUpdater");
  auto* knifeHolder = knife->getComponent<RagdollSingleHandWeapon>();
  // Waits for a swing to begin, for two seconds at most, so that a fighter that never swings fails
  // the test instead of hanging it.
  for (int i = 0; i < 120 && !knifeHolder->isOnAttack; ++i) frames(1);
  ASSERT_TRUE(knifeHolder->isOnAttack);
  // The swing is under way and its target vanishes with all its segments. The routine has to
  // finish without it, and the axe the erased fighter held must come free.
  engine.destroy(a->object());
  seconds(2);
  EXPECT_FALSE(knifeHolder->isOnAttack) << "the swing ran out";
  EXPECT_TRUE(in<RagdollAttackState>(*b));
  EXPECT_FALSE(b->moveLeft || b->moveRight) << "no enemy: it stands";
  EXPECT_TRUE(free(*axe));
}

TEST_F(ArmedFight, ErasingTheHeldWeapon) {
  engine.destroy(*axe);
  seconds(1);
  EXPECT_EQ(a->currentWeapon.get(), nullptr);
  EXPECT_EQ(a->attackUpdater, "FreehandUpdater") << "fights on bare-handed";
}

TEST_F(ArmedFight, TheHolderLosesItsWeaponArmOrDies) {
  // The knife is held in the right hand, so losing that arm has to end the hold.
  cut(*b, "RightUpperArm");
  frames(2);
  EXPECT_EQ(b->currentWeapon.get(), nullptr);
  expectFallsFree(*knife);
  // No frame runs between the death and the check below it, so the weapon has to be let go within
  // die() itself.
  a->die();
  EXPECT_EQ(a->currentWeapon.get(), nullptr) << "dropped as it dies";
  expectFallsFree(*axe);
}

TEST_F(ArmedFight, AutoAttackOffDropsTheWeaponsAndTheyStand) {
  // The switch is on from SetUp, so this turns it off. Both fighters have to drop what they hold
  // and clear their walking wishes.
  autoAttack().toggle();
  frames(1);
  for (RagdollController* c : {a, b}) {
    EXPECT_TRUE(in<RagdollSandboxState>(*c));
    EXPECT_EQ(c->currentWeapon.get(), nullptr);
    EXPECT_FALSE(c->moveLeft || c->moveRight);
  }
  expectFallsFree(*axe);
  expectFallsFree(*knife);
}

TEST_F(Fighting, TwoCharactersReachingForOneWeaponOnlyOneGetsIt) {
  RagdollController& a = spawnMan({-2.5f, 0.1f});
  RagdollController& b = spawnMan({2.5f, 0.1f});
  // Halfway between the two, so neither has a head start.
  SceneObject& axe = spawnItem("axe", {0, 0.3f});
  seconds(1);
  switchOn();
  seconds(8);
  RagdollWeapon* weapon = axe.getComponent<RagdollWeapon>();
  ASSERT_TRUE(weapon->hasPicked);
  // Unequal truth values mean that exactly one of them holds it: both or neither would fail.
  EXPECT_TRUE((a.currentWeapon.get() == weapon) != (b.currentWeapon.get() == weapon));
  RagdollController& holder = a.currentWeapon ? a : b;
  RagdollController& other = a.currentWeapon ? b : a;
  EXPECT_EQ(weapon->currentController.get(), &holder);
  EXPECT_TRUE(in<RagdollAttackState>(other)) << "the other fights bare-handed";
  // The holder dies: the other may take the weapon up.
  holder.die();
  seconds(8);
  EXPECT_NE(weapon->currentController.get(), &holder);
}

// ---------------------------------------------------------------- guns

TEST_F(Fighting, AGunnerClosesInToOneUnitInsideItsDistanceAndShootsOncePerSecondAtMost) {
  RagdollController& gunner = spawnMan({-7, 0.1f});
  RagdollController& target = spawnMan({6.5f, 0.1f});
  TestGun* firearm = nullptr;
  SceneObject& pistol = gun<RagdollRangedSingleHand>({-7, 3}, &firearm);
  seconds(1);
  switchOn();
  // This has to come after the switch, which puts the characters into their attack state and would
  // undo it.
  target.changeState(std::make_shared<Idle>());  // it does not walk up to the gunner
  pistol.getComponent<RagdollWeapon>()->applyToRagdoll(gunner);
  gunner.enterAttackState();
  // The distance differs from gunner to gunner, so it is read from the updater inside the attack
  // state, and the checks below are worked out from it.
  auto* state = dynamic_cast<RagdollAttackState*>(gunner.currentState.get());
  ASSERT_NE(state, nullptr);
  auto* updater = dynamic_cast<RangedSingleHandUpdater*>(state->attackUpdater.get());
  ASSERT_NE(updater, nullptr);
  EXPECT_GE(updater->attackDistance, 8);
  EXPECT_LE(updater->attackDistance, 13);
  std::vector<int> shotFrames;
  float gapAtFirstShot = 0;
  // Fourteen seconds, frame by frame, noting in which frame the shot count rises.
  for (int i = 0; i < 60 * 14; ++i) {
    const int before = firearm->shots;
    frames(1);
    if (firearm->shots == before) continue;
    if (shotFrames.empty()) gapAtFirstShot = headGap(gunner, target);
    shotFrames.push_back(i);
  }
  ASSERT_GE(shotFrames.size(), 3u);
  const float far = 13.5f;  // the heads' first gap, give or take the fall of the target's head
  // With a distance close to the starting gap or above it there is no need to walk, so nothing is
  // checked then. Otherwise the gunner stops one unit inside it: for a distance of 10 the first
  // shot comes at 9.3 or nearer, with 0.3 as slack.
  if (updater->attackDistance < far - 0.5f) {
    EXPECT_LE(gapAtFirstShot, updater->attackDistance - 1 + 0.3f) << "walked in before shooting";
  }
  // One second is 60 frames; one frame is allowed for the timer's rounding.
  for (std::size_t i = 1; i < shotFrames.size(); ++i) EXPECT_GE(shotFrames[i] - shotFrames[i - 1], 59);
}

TEST_F(Fighting, AGunnerKeepsItsDistanceShootsInBurstsAndLetsGoWithItsArm) {
  // Five units from the target, which is inside the smallest distance a gunner can have, so it can
  // shoot from where it stands.
  RagdollController& gunner = spawnMan({-2, 0.1f});
  RagdollController& target = spawnMan({3, 0.1f});
  TestGun* firearm = nullptr;
  SceneObject& pistol = gun<RagdollRangedSingleHand>({-2, 3}, &firearm);
  seconds(1);
  switchOn();
  pistol.getComponent<RagdollWeapon>()->applyToRagdoll(gunner);
  gunner.enterAttackState();
  seconds(6);
  EXPECT_EQ(gunner.attackUpdater, "RangedSingleHandUpdater");
  EXPECT_GE(firearm->shots, 2);
  EXPECT_EQ(pistol.getComponent<RagdollWeapon>()->currentTargetController.get(), &target);
  // Shooting stops while the properties panel is open.
  PropertiesPanelController& panel = *PropertiesPanelController::existing(engine);
  panel.propertiesActive = true;
  // One frame with the flag set before the count is read, so that the comparison starts when the
  // pause is in force.
  frames(1);
  const int shots = firearm->shots;
  seconds(4);
  EXPECT_EQ(firearm->shots, shots);
  panel.propertiesActive = false;
  cut(gunner, "RightUpperArm");
  frames(2);
  EXPECT_FALSE(pistol.getComponent<RagdollWeapon>()->hasPicked);
  EXPECT_EQ(gunner.currentWeapon.get(), nullptr);
}

TEST_F(Fighting, ATwoHandGunSwapsHandsWhenTheTargetCrosses) {
  RagdollController& gunner = spawnMan({0, 0.1f});
  RagdollController& target = spawnMan({4, 0.1f});
  TestGun* firearm = nullptr;
  SceneObject& rifle = gun<RagdollRangedDualHandWeapon>({0, 2}, &firearm);
  seconds(1);
  switchOn();
  auto* holder = rifle.getComponent<RagdollRangedDualHandWeapon>();
  holder->applyToRagdoll(gunner);
  gunner.enterAttackState();
  seconds(2);
  EXPECT_EQ(gunner.attackUpdater, "RagdollRangedDualHandUpdater");
  EXPECT_GE(firearm->shots, 1) << "shoots at once";
  // The target is on the right, so the first hand is on the first joint.
  EXPECT_FALSE(holder->armLeft);
  EXPECT_EQ(holder->firstJoint->connectedBody.get(), gunner.firstHand.get());
  // The target moves to the other side.
  target.object().transform().setPosition(glm::vec2(-4, 0.1f));
  // Each segment has a body of its own, so all of them are moved along with the root, by the 8
  // units from 4 to -4.
  for (Rigidbody2D* rb : target.object().getComponentsInChildren<Rigidbody2D>())
    rb->setPosition(rb->position() - glm::vec2(8, 0));
  frames(3);
  EXPECT_TRUE(holder->armLeft);
  // The hands trade places: the joints stay with the gun, and each is now tied to the other hand.
  EXPECT_EQ(holder->secondJoint->connectedBody.get(), gunner.firstHand.get());
  EXPECT_EQ(holder->firstJoint->connectedBody.get(), gunner.secondHand.get());
  cut(gunner, "LeftUpperArm");
  frames(2);
  EXPECT_FALSE(holder->hasPicked) << "a two-hand gun needs both arms";
  EXPECT_EQ(holder->firstJoint.get(), nullptr);
}

TEST_F(Fighting, ASceneGunGoesIntoItsCharactersHandsOnItsFirstFrame) {
  RagdollController& man = spawnMan({0, 0.1f});
  SceneObject& o = engine.createObject("SceneGun");
  o.setActive(false);
  o.transform().setPosition(glm::vec2(0, 1.2f));
  o.addComponent<Rigidbody2D>();
  o.addComponent<BoxCollider2D>().size = {0.6f, 0.2f};
  auto& holder = o.addComponent<RagdollTwoHandGunWeapon>();
  // Set while the object is still inactive, because the weapon looks at it when it starts.
  holder.debugRagdoll = &man;
  o.setActive(true);
  frames(2);
  EXPECT_EQ(man.currentWeapon.get(), &holder);
  ASSERT_TRUE(holder.firstPoint && holder.secondPoint);
  EXPECT_EQ(holder.firstPoint->connectedBody.get(), man.firstHand.get());
  EXPECT_EQ(holder.secondPoint->connectedBody.get(), man.secondHand.get());
  switchOn();
  seconds(1);
  // This kind of weapon has no updater of its own. The state must cope with that and leave the
  // holder without a walking wish.
  EXPECT_TRUE(in<RagdollAttackState>(man)) << "no updater drives it: the holder stands";
  EXPECT_FALSE(man.moveLeft || man.moveRight);
}

TEST_F(Fighting, AddRagdollSpawnsAtAWholeNumberFromMinusThreeToTwo) {
  auto& adder = engine.createObject("Adder").addComponent<AddRagdoll>();
  adder.ragdollPrefab.path = "templates/characters/woman.json";
  std::set<int> xs;
  // Six places are possible. If each is equally likely, 40 tries miss a given end about 7 times in
  // 10,000, so both ends can be expected to turn up.
  for (int i = 0; i < 40; ++i) {
    SceneObject* o = adder.spawn();
    ASSERT_NE(o, nullptr);
    const float x = o->transform().position().x;
    EXPECT_EQ(x, std::round(x));
    xs.insert(static_cast<int>(x));
    // Removed at once, so that forty characters do not pile up on six places.
    engine.destroy(*o);
  }
  // The set is sorted, so its first and last entries are the lowest and highest places seen.
  EXPECT_EQ(*xs.begin(), -3);
  EXPECT_EQ(*xs.rbegin(), 2);
}

}  // namespace
}  // namespace bb::game
