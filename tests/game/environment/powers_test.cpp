// The environment powers in a headless sandbox, driven by real touches: the choice of a power,
// the fire and ice holds, the gravity well and the wind, the laser's arming and its shot, the
// water level and what the water does to frozen and burning limbs and to wood.
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_emitter.h"
#include "game/app/power_hud.h"
#include "game/body/body_part.h"
#include "game/body/body_texture_handle.h"
#include "game/body/tool_selection.h"
#include "game/environment/natural_controller.h"
#include "game/interaction/item_bar_controller.h"
#include "tests/game/sandbox_fixture.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <vector>

namespace bb::game::testing {
namespace {

class PowersTest : public SandboxFixture {
 protected:
  NaturalController* powers = nullptr;

  void SetUp() override {
    loadSandbox(0);
    powers = NaturalController::existing(engine);
    ASSERT_NE(powers, nullptr);
    powers->showPanel();  // the power buttons on screen
    frames(1);
  }
  // A power button's click, as a tap on it makes it.
  void press(Natural n) {
    if (!powers->isShowing) {  // a tap on the scene closes the panel
      powers->showPanel();
      frames(1);
    }
    for (NaturalSelector* s : engine.findObjectsOfType<NaturalSelector>())
      if (s->natural == n) s->buttonClicked();
    frames(1);
  }
  void downAt(glm::vec2 world) { down(screenOf(world)); }
  void upAt(glm::vec2 world) { up(screenOf(world)); }
  int uses(Natural n) const { return powers->uses[static_cast<std::size_t>(n)]; }
  // A free body with no gravity, so only the power moves it.
  Rigidbody2D& floatingBox(glm::vec2 at, float mass, int layer = 0) {
    SceneObject& o = engine.createObject("Box");
    o.setLayer(layer);
    o.transform().setPosition(at);
    auto& rb = o.addComponent<Rigidbody2D>();
    rb.gravityScale = 0;
    rb.mass = mass;
    o.addComponent<BoxCollider2D>().size = {0.4f, 0.4f};
    frames(1);
    return rb;
  }
  SceneObject* spawnItem(const std::string& tmpl, glm::vec2 at) { return engine.instantiate(TemplateRef{tmpl}, at, 0); }
  std::vector<SceneObject*> named(const std::string& name) { return rootsNamed(name); }
};

TEST_F(PowersTest, ButtonsChooseSwitchAndClearThePower) {
  struct Case {
    std::vector<Natural> clicks;
    Natural expected;
  };
  const Case cases[] = {
      {{Natural::Fire}, Natural::Fire},
      {{Natural::Fire, Natural::Fire}, Natural::None},  // a second click switches it off
      {{Natural::Fire, Natural::Ice}, Natural::Ice},    // another switches straight over
      {{Natural::Laser, Natural::Water, Natural::Water}, Natural::None},
  };
  for (const Case& c : cases) {
    powers->clearAllNatural();
    for (Natural n : c.clicks) press(n);
    EXPECT_EQ(powers->currentNature, c.expected) << naturalName(c.expected);
    // The buttons show the current power, and only it.
    for (NaturalSelector* s : engine.findObjectsOfType<NaturalSelector>())
      EXPECT_EQ(s->isSelectedLook(), s->natural == c.expected) << naturalName(s->natural);
  }
}

TEST_F(PowersTest, ItemAndPowerClearEachOther) {
  choose("Crate");
  press(Natural::Gravity);
  EXPECT_TRUE(ItemBarController::instance(engine)->selectedItem.name.empty());
  EXPECT_EQ(powers->currentNature, Natural::Gravity);
  choose("Crate");
  EXPECT_EQ(powers->currentNature, Natural::None);
}

TEST_F(PowersTest, TheStopButtonClearsThePowerAndClosesItsPanel) {
  press(Natural::Wind);
  ASSERT_TRUE(powers->isShowing);
  ToolSelection::of(engine).clearAll();
  EXPECT_EQ(powers->currentNature, Natural::None);
  EXPECT_FALSE(powers->isShowing);
  EXPECT_FALSE(powers->panel->activeSelf());
}

TEST_F(PowersTest, FireTapLeavesOneFireAndAHoldTurnsIntoTheLastingFire) {
  press(Natural::Fire);
  const glm::vec2 p{-3, 5};
  tap(screenOf(p), 3);  // 0.05 s: a tap
  frames(2);
  ASSERT_EQ(named("PowerFire").size(), 1u);
  EXPECT_NEAR(named("PowerFire")[0]->transform().position2().x, p.x, 0.05f);
  EXPECT_FALSE(powers->currentFireLoop);

  downAt({2, 5});
  frames(12);  // past 0.1 s
  ASSERT_TRUE(powers->currentFireLoop);
  EXPECT_FALSE(powers->currentSingleFire);  // this press's single fire gave way to it
  SceneObject* loop = powers->currentFireLoop.get();
  EXPECT_TRUE(loop->getComponent<ParticleEmitter>()->isEmitting());
  upAt({2, 5});
  frames(1);
  EXPECT_FALSE(loop->getComponent<ParticleEmitter>()->isEmitting());
  // The next hold restarts the same fire where the finger is.
  downAt({4, 6});
  frames(12);
  EXPECT_EQ(powers->currentFireLoop.get(), loop);
  EXPECT_TRUE(loop->getComponent<ParticleEmitter>()->isEmitting());
  EXPECT_NEAR(loop->transform().position2().x, 4, 0.05f);
  EXPECT_EQ(uses(Natural::Fire), 3);  // every press
}

TEST_F(PowersTest, IceScattersSingleEffectsForHalfASecondThenStreams) {
  press(Natural::Ice);
  downAt({0, 5});
  frames(18);  // 0.3 s
  const std::size_t singles = named("PowerIce").size();
  EXPECT_GE(singles, 2u);
  EXPECT_LE(singles, 4u);
  EXPECT_FALSE(powers->currentIceLoop);
  frames(30);  // past 0.5 s
  ASSERT_TRUE(powers->currentIceLoop);
  EXPECT_LE(named("PowerIce").size(), singles + 2);  // no more singles once it streams
  upAt({0, 5});
}

TEST_F(PowersTest, GravityPullsAndWindPushesByDistance) {
  // Bodies at 0.25 and 0.5 of the radius from the finger, one heavy: the well pulls each by its
  // distance alone, whatever its mass; the wind pushes with a force, so the heavy one moves less.
  struct Case {
    Natural power;
    float sign;  // +1 towards the finger
    bool byMass;
  };
  for (const Case c : {Case{Natural::Gravity, 1, true}, Case{Natural::Wind, -1, false}}) {
    SCOPED_TRACE(naturalName(c.power));
    const glm::vec2 f{0, 6};
    Rigidbody2D& nearLight = floatingBox(f + glm::vec2(-2.5f, 0), 1);
    Rigidbody2D& farLight = floatingBox(f + glm::vec2(5, 0), 1);
    Rigidbody2D& nearHeavy = floatingBox(f + glm::vec2(0, -2.5f), 4);
    Rigidbody2D& centre = floatingBox(f, 1, 2);  // out of the hand's reach
    press(c.power);
    downAt(f);
    frames(3);
    const float vNear = nearLight.velocity().x * c.sign;   // finger is to its right
    const float vFar = -farLight.velocity().x * c.sign;    // finger is to its left
    const float vHeavy = nearHeavy.velocity().y * c.sign;  // finger is above
    EXPECT_GT(vNear, 0);
    EXPECT_NEAR(vFar / vNear, 0.5f / 0.75f, 0.1f);  // w = 1 - d / radius
    EXPECT_NEAR(vHeavy / vNear, c.byMass ? 1.0f : 0.25f, 0.1f);
    EXPECT_NEAR(glm::length(centre.velocity()), 0, 1e-4f);  // exactly at the finger: no direction
    upAt(f);
    // Lifted, the effect stops and nothing more is added.
    const glm::vec2 v = nearLight.velocity();
    frames(3);
    EXPECT_NEAR(nearLight.velocity().x, v.x, 1e-3f);
    for (Rigidbody2D* rb : {&nearLight, &farLight, &nearHeavy, &centre}) engine.destroy(rb->object());
    press(c.power);  // off again
    frames(1);
  }
}

TEST_F(PowersTest, LaserArmsAfterItsDelayAndFiresFromDownToUp) {
  struct Case {
    int heldFrames;
    bool fires;
  };
  // 0.05 s is three frames at 60 Hz; a finger up in the frame after the down never arms it.
  for (const Case c : {Case{1, false}, Case{10, true}}) {
    SCOPED_TRACE(c.heldFrames);
    powers->clearAllNatural();
    press(Natural::Laser);
    const int before = uses(Natural::Laser);
    downAt({-4, 5});
    frames(c.heldFrames - 1);
    upAt({4, 5});
    EXPECT_EQ(uses(Natural::Laser) - before, c.fires ? 1 : 0);
    if (c.fires) {
      EXPECT_NEAR(powers->laserStart.x, -4, 0.05f);
      EXPECT_NEAR(powers->laserEnd.x, 4, 0.05f);
    }
  }
}

TEST_F(PowersTest, SwitchingPowerMidStrokeStopsTheOldOne) {
  // A laser being drawn is dropped, not fired, when the power changes before the finger lifts.
  press(Natural::Laser);
  downAt({-4, 5});
  frames(6);
  ASSERT_TRUE(powers->laserTracked);
  press(Natural::Gravity);
  frames(2);
  EXPECT_FALSE(powers->laserTracked);
  EXPECT_FALSE(powers->laserArm->enabled());
  EXPECT_TRUE(powers->gravityEffect->isEmitting());  // the well takes over the held finger
  upAt({4, 5});
  EXPECT_EQ(uses(Natural::Laser), 0);
  EXPECT_FALSE(powers->gravityEffect->isEmitting());

  // A lasting fire goes out when ice takes over mid-hold, and the ice streams instead.
  press(Natural::Fire);
  downAt({0, 5});
  frames(12);
  ASSERT_TRUE(powers->currentFireLoop);
  press(Natural::Ice);
  frames(40);
  EXPECT_FALSE(powers->currentFireLoop->getComponent<ParticleEmitter>()->isEmitting());
  ASSERT_TRUE(powers->currentIceLoop);
  EXPECT_TRUE(powers->currentIceLoop->getComponent<ParticleEmitter>()->isEmitting());
  upAt({0, 5});
}

TEST_F(PowersTest, WaterLevelFollowsTheSliderAndHidesBelowATenth) {
  struct Case {
    float value;
    float height;
    bool shown;
  };
  const Case cases[] = {{-1, 0, false},  {0, 0, false}, {0.05f, 0.5f, false}, {0.1f, 1, true},
                        {0.5f, 5, true}, {1, 10, true}, {2, 10, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    powers->waterLevelChanged(c.value);
    frames(1);  // the area moves with the next physics step
    EXPECT_NEAR(powers->waterObjects->transform().position().y, c.height, 1e-4f);
    EXPECT_EQ(powers->waterObjects->activeSelf(), c.shown);
    EXPECT_EQ(powers->isInsideWater(glm::vec2(0, c.height - 0.3f)), c.shown);
    EXPECT_FALSE(powers->isInsideWater(glm::vec2(0, c.height + 0.3f)));
  }
}

TEST_F(PowersTest, TheSliderShowsOnlyWithWaterAndATouchOnTheSceneEndsIt) {
  EXPECT_FALSE(powers->waterSlider->activeSelf());
  press(Natural::Water);
  frames(1);
  EXPECT_TRUE(powers->waterSlider->activeSelf());
  tapHud("WaterLevel");
  EXPECT_EQ(powers->currentNature, Natural::Water);  // the slider is UI, not the scene
  EXPECT_GT(powers->waterLevel, 0.1f);
  tapWorld({-5, 6});
  frames(1);
  EXPECT_EQ(powers->currentNature, Natural::None);
  EXPECT_FALSE(powers->waterSlider->activeSelf());
  EXPECT_TRUE(powers->waterObjects->activeSelf());  // the water stays
}

TEST_F(PowersTest, WaterThawsFrozenLimbsPutsOutFireAndFloatsWood) {
  SceneObject* man = spawnItem("templates/characters/man.json", {0, 1.2f});
  Ref<SceneObject> crate = spawnItem("templates/items/wood_crate.json", {4, 0.6f});
  Ref<SceneObject> barrel = spawnItem("templates/items/metal_barrel.json", {-4, 0.8f});
  ASSERT_TRUE(man && crate && barrel);
  frames(30);
  std::vector<BodyTextureHandle*> limbs = man->getComponentsInChildren<BodyTextureHandle>();
  ASSERT_GE(limbs.size(), 4u);
  limbs[0]->getComponent<BodyPart>()->affectIce();
  limbs[2]->getComponent<BodyPart>()->affectHot();
  frames(2);
  ASSERT_TRUE(limbs[0]->iceBodyProcessing);
  ASSERT_TRUE(limbs[2]->isFiring);
  powers->waterLevelChanged(0.5f);
  frames(240);
  ASSERT_TRUE(crate) << "crate broken";
  ASSERT_TRUE(barrel) << "barrel broken";
  EXPECT_FALSE(limbs[0]->iceBodyProcessing);
  EXPECT_FALSE(limbs[2]->isFiring);
  EXPECT_GT(crate->getComponent<Rigidbody2D>()->position().y, 4);
  EXPECT_LT(barrel->getComponent<Rigidbody2D>()->position().y, 2);
}

TEST_F(PowersTest, LightningBurnsTheLimbsInReachAndNothingOnEmptyGround) {
  SceneObject* man = spawnItem("templates/characters/man.json", {3, 1.2f});
  frames(30);
  press(Natural::Lightning);
  tapWorld({-5, 1});  // far from him
  frames(2);
  EXPECT_EQ(uses(Natural::Lightning), 1);
  for (BodyTextureHandle* h : man->getComponentsInChildren<BodyTextureHandle>()) EXPECT_FALSE(h->isFiring);
  tapWorld({4.2f, 1.4f});
  frames(2);
  int burning = 0;
  for (BodyTextureHandle* h : man->getComponentsInChildren<BodyTextureHandle>()) burning += h->isFiring;
  EXPECT_GE(burning, 3);
}

TEST_F(PowersTest, LaserAcrossTheWholeMapCutsEveryManAndCrateOnIt) {
  std::vector<SceneObject*> men;
  for (float x : {-6.0f, 0.0f, 6.0f}) men.push_back(spawnItem("templates/characters/man.json", {x, 1.2f}));
  spawnItem("templates/items/wood_crate.json", {-3, 0.6f});
  spawnItem("templates/items/wood_crate.json", {3, 0.6f});
  frames(40);
  press(Natural::Laser);
  // Wall to wall at knee height, then once more from beyond the map's edge.
  downAt({-9.4f, 0.45f});
  frames(6);
  upAt({9.4f, 0.45f});
  frames(3);
  for (SceneObject* m : men) {
    int detached = 0;
    for (BodyPart* p : m->getComponentsInChildren<BodyPart>(true))
      detached += p->object().getComponent<HingeJoint2D>() == nullptr && p->object().name() != "LowerTorso";
    EXPECT_GE(detached, 1) << m->transform().position2().x;
  }
  EXPECT_GE(named("Wood Crate").size(), 4u);  // both cut in two
  downAt({-30, 0.45f});
  frames(6);
  upAt({30, 0.45f});
  frames(3);
  EXPECT_EQ(uses(Natural::Laser), 2);
}

TEST_F(PowersTest, ErasingBurningAndFrozenLimbsMidEffectIsSafe) {
  SceneObject* man = spawnItem("templates/characters/man.json", {0, 1.2f});
  frames(30);
  std::vector<BodyPart*> parts = man->getComponentsInChildren<BodyPart>();
  for (std::size_t i = 0; i < parts.size(); ++i) (i % 2 ? parts[i]->affectIce() : parts[i]->affectHot());
  frames(2);
  engine.destroy(parts[0]->object());  // a burning limb alone
  engine.destroy(parts[1]->object());  // a frozen one
  frames(2);
  engine.destroy(*man);
  powers->waterLevelChanged(1);                       // the water's pass over limbs that are gone
  for (int i = 0; i < 7; ++i) engine.runFrame(1.0f);  // past a burning pass (5 s)
  EXPECT_TRUE(rootsNamed("Man").empty());
}

TEST_F(PowersTest, APowerHeldForAMinuteOverFiftyBodiesKeepsThemInTheRoom) {
  for (int i = 0; i < 50; ++i)
    spawnItem(i % 2 ? "templates/items/wood_crate.json" : "templates/items/wood_plank.json",
              {-8 + static_cast<float>(i % 10) * 1.7f, 1 + static_cast<float>(i / 10) * 1.2f});
  frames(20);
  press(Natural::Gravity);
  downAt({0, 4});
  // A minute in tenth-of-a-second frames (five physics steps each).
  for (int i = 0; i < 600; ++i) engine.runFrame(0.1f);
  upAt({0, 4});
  press(Natural::Wind);
  downAt({0, 4});
  for (int i = 0; i < 100; ++i) engine.runFrame(0.1f);
  upAt({0, 4});
  for (Rigidbody2D* rb : engine.findObjectsOfType<Rigidbody2D>()) {
    if (rb->bodyType != BodyType::Dynamic) continue;
    const glm::vec2 p = rb->position();
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_GT(p.x, -10.5f);
    EXPECT_LT(p.x, 10.5f);
    EXPECT_GT(p.y, -0.5f);
    EXPECT_LT(p.y, 13);
  }
}

}  // namespace
}  // namespace bb::game::testing
