// A character spawned in the sandbox with real touches: it stands by itself, goes limp while the
// player holds it, and gets up again over three seconds once let go.
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/sprite_renderer.h"
#include "game/app/ui_controller.h"
#include "game/body/body_part.h"
#include "game/interaction/interactor_controller.h"
#include "game/interaction/item_bar_controller.h"
#include "game/ragdoll/balance.h"
#include "game/ragdoll/ragdoll_controller.h"
#include "tests/game/sandbox_fixture.h"

#include <cmath>
#include <ostream>

namespace bb::game {
namespace {

struct StandingTest : testing::SandboxFixture {
  RagdollController* man = nullptr;

  void choose(const std::string& item) {
    ItemBarController* bar = ItemBarController::instance(engine);
    if (bar->selectedItem.name == item) return;
    for (auto& c : bar->categories)
      for (auto& it : c->items)
        if (it->itemData.name == item) it->selectByDefault();
    ASSERT_EQ(bar->selectedItem.name, item);
  }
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

// Held by the upper body it hangs below the hand and lands on its feet. (Dropped in a tangle -- held
// upside down by a foot, say -- it may stay down: each segment turns upright on its own, the
// shortest way, and joint limits can lock two opposite turns.)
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
      p += b->mass * b->velocity();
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
