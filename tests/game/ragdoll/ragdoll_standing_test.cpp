// A character spawned in the sandbox with real touches: it stands by itself, goes limp while the
// player holds it, and gets up again over three seconds once let go.
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/sprite_renderer.h"
#include "game/app/ui_controller.h"
#include "game/body/body_part.h"
#include "game/body/body_part_state.h"
#include "game/interaction/interactor_controller.h"
#include "game/interaction/item_bar_controller.h"
#include "game/ragdoll/balance.h"
#include "game/ragdoll/ragdoll_controller.h"
#include "tests/game/sandbox_fixture.h"

#include <glm/geometric.hpp>
#include <glm/mat2x2.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>
#include <ostream>

namespace bb::game {
namespace {

struct StandingTest : testing::SandboxFixture {
  RagdollController* man = nullptr;

  void spawnMan(const std::string& who = "Man", glm::vec2 tapAt = {0.5f, 3}) {
    loadSandbox(0);
    ItemBarController* bar = ItemBarController::instance(engine);
    ASSERT_EQ(bar->selectedItem.name, "Man");
    choose(who);
    tapWorld(tapAt);
    auto all = engine.findObjectsOfType<RagdollController>();
    ASSERT_EQ(all.size(), 1u);
    man = all.front();
    // Nothing is selected from here on, so touches grab and tap instead of spawning.
    bar->setCurrentSelectedItem(bar->selectedItem);
    ASSERT_TRUE(bar->selectedItem.itemPrefab.empty());
  }
  Transform& seg(const char* name) { return man->object().find(name)->transform(); }
  // The neck above the soles (the lowest point of the feet); about 1.3 for a man standing straight,
  // 1.24 for the stockier golem.
  float height() {
    auto sole = [&](const char* leg) { return man->object().find(leg)->getComponent<Collider>()->bounds().min.y; };
    return seg("Head").position().y - std::min(sole("LeftLowerLeg"), sole("RightLowerLeg"));
  }
  bool standing() {
    return height() > 1.1f && std::fabs(Balance::shortestTurn(0, seg("UpperTorso").rotation())) < 15 &&
           std::fabs(Balance::shortestTurn(0, seg("LowerTorso").rotation())) < 15;
  }
  std::vector<Balance*> balances() { return man->object().getComponentsInChildren<Balance>(true); }
};

TEST_F(StandingTest, ASpawnedCharacterStandsByItself) {
  spawnMan();
  frames(60 * 3);
  EXPECT_TRUE(man->isAlive);
  EXPECT_TRUE(standing()) << "height " << height() << ", torso " << seg("UpperTorso").rotation();
  // And keeps standing.
  float minHeight = height();
  for (int i = 0; i < 120; ++i) {
    frames(1);
    minHeight = std::min(minHeight, height());
  }
  EXPECT_GT(minHeight, 1.1f);
  EXPECT_EQ(UiController::existing(engine)->liveCharacters(), 1);
}

// Held by the upper body it hangs below the hand and lands on its feet.
struct Hold {
  const char* character;
  const char* segment;  // where the finger takes hold
};
void PrintTo(const Hold& c, std::ostream* os) { *os << c.character << " by " << c.segment; }

class HoldAndLetGo : public StandingTest, public ::testing::WithParamInterface<Hold> {};

TEST_P(HoldAndLetGo, HeldItGoesLimpAndLetGoItRecoversOverThreeSeconds) {
  spawnMan(GetParam().character);
  frames(60 * 2);
  ASSERT_TRUE(standing());
  glm::vec2 grip = man->object().find(GetParam().segment)->getComponent<Collider>()->bounds().center();
  down(screenOf(grip));
  EXPECT_TRUE(InteractorController::instance(engine)->holding);
  EXPECT_TRUE(man->isHolding);
  for (Balance* b : balances()) EXPECT_EQ(b->currentBalanceForce, 0) << b->name();
  // Lift it and hold it up: nothing holds the limbs straight any more.
  for (int i = 1; i <= 30; ++i) move(screenOf(grip + glm::vec2(0, 1.5f * i / 30)));
  frames(60);
  for (Balance* b : balances()) EXPECT_EQ(b->currentBalanceForce, 0) << b->name();
  up(screenOf(grip + glm::vec2(0, 1.5f)));
  EXPECT_FALSE(man->isHolding);
  // The ramp: a third of the way after one second, full after three.
  Balance* hips = man->object().find("LowerTorso")->getComponent<Balance>();
  ASSERT_NE(hips, nullptr);
  frames(59);
  EXPECT_NEAR(hips->currentBalanceForce, hips->balanceForce / 3, hips->balanceForce * 0.03f);
  EXPECT_TRUE(hips->waitingForPlayBalance);
  frames(130);
  EXPECT_FLOAT_EQ(hips->currentBalanceForce, hips->balanceForce);
  EXPECT_FALSE(hips->waitingForPlayBalance);
  frames(60);
  EXPECT_TRUE(standing()) << "height " << height() << ", torso " << seg("UpperTorso").rotation();
}

INSTANTIATE_TEST_SUITE_P(Characters, HoldAndLetGo,
                         ::testing::Values(Hold{"Man", "UpperTorso"}, Hold{"Man", "Head"}, Hold{"Woman", "MiddleTorso"},
                                           Hold{"Woman", "Head"}, Hold{"Robot", "UpperTorso"},
                                           Hold{"Golem", "UpperTorso"}),
                         [](const auto& info) {
                           return std::string(info.param.character) + "_by_" + info.param.segment;
                         });

// ---------------------------------------------------------------- getting up after a fall

// A pose a character can land in: the whole body turned about the hips, then each limb bent at
// its joints (within the joints' limits; degrees, counter-clockwise).
struct Fall {
  const char* name;
  const char* character;
  float whole;
  float leftShoulder, leftElbow, rightShoulder, rightElbow;
  float leftHip, leftKnee, rightHip, rightKnee;
};

void PrintTo(const Fall& f, std::ostream* os) { *os << f.character << " " << f.name; }

struct GettingUp : StandingTest {
  // The lowest point of the character: the floor, while it stands.
  float lowest() {
    float y = 1e9f;
    for (Collider* c : man->getColliders()) y = std::min(y, c->bounds().min.y);
    return y;
  }
  Rigidbody2D* body(const char* name) { return man->object().find(name)->getComponent<Rigidbody2D>(); }
  std::vector<Rigidbody2D*> bodies() { return man->object().getComponentsInChildren<Rigidbody2D>(); }
  // Turns the bodies about a pivot, as one piece (each segment's pivot is its joint).
  static void turn(const std::vector<Rigidbody2D*>& parts, glm::vec2 pivot, float degrees) {
    float r = glm::radians(degrees);
    glm::mat2 m(std::cos(r), std::sin(r), -std::sin(r), std::cos(r));
    for (Rigidbody2D* b : parts) {
      b->setPosition(pivot + m * (b->position() - pivot));
      b->setRotation(b->rotation() + degrees);
    }
  }
  // Lays the standing character down in the pose, at rest, its lowest point just over the floor.
  void lay(const Fall& f) {
    float floor = lowest();
    auto bend = [&](const char* upper, const char* lower, float atUpper, float atLower) {
      turn({body(lower)}, body(lower)->position(), atLower);
      turn({body(upper), body(lower)}, body(upper)->position(), atUpper);
    };
    bend("LeftUpperArm", "LeftLowerArm", f.leftShoulder, f.leftElbow);
    bend("RightUpperArm", "RightLowerArm", f.rightShoulder, f.rightElbow);
    bend("LeftUpperLeg", "LeftLowerLeg", f.leftHip, f.leftKnee);
    bend("RightUpperLeg", "RightLowerLeg", f.rightHip, f.rightKnee);
    turn(bodies(), body("LowerTorso")->position(), f.whole);
    float lift = floor + 0.05f - lowest();
    for (Rigidbody2D* b : bodies()) {
      b->setPosition(b->position() + glm::vec2(0, lift));
      b->setVelocity({0, 0});
      b->setAngularVelocity(0);
    }
  }
  // Frames until it stands, or -1 if it does not within `seconds`.
  int framesToStand(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      frames(1);
      if (standing()) return i;
    }
    return -1;
  }
};

// Limbs folded past the hips or crossed under the body used to lock it down for good: each segment
// turned upright the short way, and a leg's short way ran into its hip joint while the hips turned
// the other way.
struct GettingUpFromAPose : GettingUp, ::testing::WithParamInterface<Fall> {};

TEST_P(GettingUpFromAPose, AfterAFallItIsUpWithinAFewSecondsAndStaysUp) {
  spawnMan(GetParam().character);
  frames(60 * 2);
  ASSERT_TRUE(standing());
  lay(GetParam());
  frames(1);
  ASSERT_FALSE(standing());
  EXPECT_GE(framesToStand(4), 0) << "still down: height " << height() << ", torso " << seg("UpperTorso").rotation()
                                 << ", hips " << seg("LowerTorso").rotation();
  // Arms left overhead may sway it, but it does not go down again.
  float minHeight = height();
  for (int i = 0; i < 90; ++i) {
    frames(1);
    minHeight = std::min(minHeight, height());
  }
  EXPECT_GT(minHeight, 1.0f);
  EXPECT_TRUE(man->isAlive);
}

INSTANTIATE_TEST_SUITE_P(Poses, GettingUpFromAPose,
                         ::testing::Values(Fall{"OnItsBack", "Man", 90, 0, 0, 0, 0, 0, 0, 0, 0},
                                           Fall{"OnItsFace", "Man", -90, 0, 0, 0, 0, 0, 0, 0, 0},
                                           Fall{"OnItsHead", "Man", 180, 0, 0, 0, 0, 0, 0, 0, 0},
                                           Fall{"ArmsCrossedUnderTheChest", "Man", -90, 160, 100, 160, 100, 0, 0, 0, 0},
                                           Fall{"LegsCrossedUnderTheHips", "Man", 90, 0, 0, 0, 0, 110, -20, -30, -130},
                                           Fall{"Curled", "Man", 90, 150, 140, 150, 140, 110, -140, 110, -140},
                                           Fall{"UpsideDownFolded", "Man", 170, 160, 0, -60, 140, 110, -140, -30, 0},
                                           Fall{"OnItsSideLegsUp", "Man", -120, 0, 0, 0, 0, 110, -10, 110, -10},
                                           Fall{"WomanCurled", "Woman", 90, 150, 140, 150, 140, 110, -140, 110, -140},
                                           Fall{"RobotLegsCrossed", "Robot", 90, 0, 0, 0, 0, 110, -20, -30, -130},
                                           Fall{"GolemCurled", "Golem", 90, 150, 140, 150, 140, 110, -140, 110, -140}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GettingUp, DeadOrHeldItStaysDown) {
  const Fall curled{"Curled", "Man", 90, 150, 140, 150, 140, 110, -140, 110, -140};
  spawnMan();
  frames(60 * 2);
  // Held by a foot: lying curled on the floor, the hand still on it.
  lay(curled);
  glm::vec2 grip = man->object().find("LeftLowerLeg")->getComponent<Collider>()->bounds().center();
  down(screenOf(grip));
  ASSERT_TRUE(man->isHolding);
  EXPECT_EQ(framesToStand(3), -1);
  up(screenOf(grip));
  EXPECT_GE(framesToStand(6), 0) << "let go, it gets up";
  // Dead.
  man->die();
  lay(curled);
  EXPECT_EQ(framesToStand(4), -1);
}

// ---------------------------------------------------------------- a limb cut off

// The arm used to pass through the torso it fell from: the parts of a character ignore each other,
// and cutting a segment off turned contacts back on only with the segments listed after it.
struct CutArm {
  const char* name;
  bool lyingDead;  // dead on its back, the arm along the body, rather than standing
};

struct CuttingAnArmOff : GettingUp, ::testing::WithParamInterface<CutArm> {};

void PrintTo(const CutArm& c, std::ostream* os) { *os << c.name; }

TEST_P(CuttingAnArmOff, TheArmComesToRestOnOrBesideTheBodyNeverInsideIt) {
  spawnMan();
  frames(60 * 2);
  ASSERT_TRUE(standing());
  const float floor = lowest();
  if (GetParam().lyingDead) {
    man->die();
    lay(Fall{"OnItsBack", "Man", 90, 0, 0, 0, 0, 0, 0, 0, 0});
    frames(60);
  }
  const char* armParts[] = {"RightUpperArm", "RightLowerArm"};
  // The body proper; the other limbs lie over the arm in a side view.
  std::vector<Collider*> body;
  for (const char* s : {"Head", "UpperTorso", "MiddleTorso", "LowerTorso"})
    body.push_back(man->object().find(s)->getComponent<Collider>());
  BodyPart& arm = *man->object().find(armParts[0])->getComponent<BodyPart>();
  arm.changeState(std::make_shared<BodyPartCutState>());
  ASSERT_FALSE(man->rightHandValid());
  // Where the arm is inside the body: the middle of either of its segments within the head or the
  // torso.
  auto inside = [&]() -> std::string {
    for (const char* a : armParts) {
      glm::vec2 middle = man->object().find(a)->getComponent<Collider>()->bounds().center();
      for (Collider* c : body)
        if (c->overlapPoint(middle)) return std::string(a) + " in " + c->object().name();
    }
    return {};
  };
  frames(20);  // pushed out of the body it overlapped when it fell off
  int framesInside = 0;
  std::string where;
  for (int i = 0; i < 60 * 3; ++i) {
    frames(1);
    std::string w = inside();
    if (!w.empty()) {
      ++framesInside;
      where = w;
    }
  }
  EXPECT_EQ(framesInside, 0) << "last: " << where;
  EXPECT_LT(glm::length(arm.getComponent<Rigidbody2D>()->velocity()), 0.05f) << "at rest";
  // Down on the floor, not wedged on the other arm, which in a side view lies in the same place.
  for (const char* a : armParts)
    EXPECT_LT(man->object().find(a)->getComponent<Collider>()->bounds().max.y, floor + 0.45f) << a;
}

INSTANTIATE_TEST_SUITE_P(Poses, CuttingAnArmOff,
                         ::testing::Values(CutArm{"Standing", false}, CutArm{"LyingDeadOnItsBack", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StandingTest, ADeadCharacterLetGoStaysLimp) {
  spawnMan();
  frames(60);
  man->die();
  glm::vec2 grip = seg("UpperTorso").position2() + glm::vec2(0, 0.12f);
  down(screenOf(grip));
  frames(20);
  up(screenOf(grip));
  frames(60 * 4);
  for (Balance* b : balances()) {
    EXPECT_EQ(b->currentBalanceForce, 0) << b->name();
    EXPECT_FALSE(b->waitingForPlayBalance);
  }
  EXPECT_FALSE(standing());
}

TEST_F(StandingTest, ATapKicksTheWholeCharacterUpwards) {
  spawnMan();
  frames(60 * 2);
  ASSERT_TRUE(standing());
  auto centreVelocity = [&] {
    glm::vec2 p(0, 0);
    float m = 0;
    for (Rigidbody2D* b : man->object().getComponentsInChildren<Rigidbody2D>()) {
      p += b->mass.get() * b->velocity();
      m += b->mass;
    }
    return p / m;
  };
  float before = centreVelocity().y;
  tapWorld(seg("MiddleTorso").position2() + glm::vec2(0, 0.05f));
  float best = -1;
  for (int i = 0; i < 4; ++i) {
    frames(1);
    best = std::max(best, centreVelocity().y);
  }
  // 50 x the whole mass for one 0.02 s step is one metre a second for the whole body, less what
  // gravity takes back meanwhile.
  EXPECT_GT(best - before, 0.6f);
  EXPECT_LT(best - before, 1.2f);
}

TEST_F(StandingTest, AnOutfitDroppedOnAStandingCharacterDressesIt) {
  spawnMan();
  frames(60 * 2);
  const Sprite* torsoBefore = man->object().find("UpperTorso")->getComponent<SpriteRenderer>()->sprite.get();
  choose("Casual clothes");
  tapWorld(seg("Head").position2() + glm::vec2(0, 2.2f));  // spawned a unit below the tap, above the head
  int shirts = 0;
  for (SceneObject* r : engine.roots()) shirts += r->name() == "Casual Clothes";
  ASSERT_EQ(shirts, 1);
  frames(60 * 2);
  EXPECT_TRUE(man->clothApplied);
  EXPECT_NE(man->object().find("UpperTorso")->getComponent<SpriteRenderer>()->sprite.get(), torsoBefore);
  shirts = 0;
  for (SceneObject* r : engine.roots()) shirts += r->name() == "Casual Clothes";
  EXPECT_EQ(shirts, 0) << "worn, not lying about";
  EXPECT_TRUE(standing());
}

}  // namespace
}  // namespace bb::game
