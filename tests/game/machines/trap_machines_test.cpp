// The trap machines in the room map, built from their templates: their cycles in time, their
// hints, and the harm the laser and the acid do on their own.
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body_2d.h"
#include "game/body/body_part.h"
#include "game/body/body_texture_handle.h"
#include "game/body/player_prefs.h"
#include "game/machines/button_machines.h"
#include "game/machines/laser_controller.h"
#include "game/machines/presence_machines.h"
#include "tests/game/sandbox_fixture.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>

#include <string>

namespace bb::game {
namespace {

struct TrapMachines : testing::SandboxFixture {
  template <class T>
  T& machine(const std::string& file, glm::vec2 at) {
    SceneObject* o = engine.instantiate(TemplateRef{"templates/machines/" + file}, at, 0);
    EXPECT_NE(o, nullptr) << file;
    T* m = o ? o->getComponentInChildren<T>() : nullptr;
    EXPECT_NE(m, nullptr) << file;
    return *m;
  }
  SceneObject& man(glm::vec2 at) { return *engine.instantiate(TemplateRef{"templates/characters/man.json"}, at, 0); }
  // Runs frames of dt until `seconds` have passed.
  void run(float seconds, float dt = kFrame) {
    for (float t = 0; t < seconds - 1e-4f; t += dt) engine.runFrame(dt);
  }
  static float distance(const Rigidbody2D& body, const SceneObject& point) {
    return glm::length(body.position() - point.transform().position2());
  }
};

TEST_F(TrapMachines, ThePressClosesInFourSecondsHoldsThreeAndOpensInTwoWhateverTheFrameRate) {
  for (float dt : {1 / 30.0f, 1 / 60.0f, 1 / 120.0f}) {
    SCOPED_TRACE(dt);
    loadSandbox(0);
    auto& press = machine<PressureMachine>("press.json", {0, 1.77f});
    run(0.5f, dt);  // it lands
    press.active();
    run(3.8f, dt);
    EXPECT_GT(distance(*press.rb, *press.startPos), 0.1f);  // still closing
    EXPECT_GT(distance(*press.rb, *press.endPos), 0.01f);
    run(0.4f, dt);
    EXPECT_LT(distance(*press.rb, *press.endPos), 0.02f);  // closed at 4 s
    press.active();                                        // ignored while it runs
    run(2.7f, dt);
    EXPECT_LT(distance(*press.rb, *press.endPos), 0.02f);  // held until 7 s
    run(2.3f, dt);
    EXPECT_LT(distance(*press.rb, *press.startPos), 0.02f);  // open again at 9 s
    EXPECT_FALSE(press.running());
  }
}

TEST_F(TrapMachines, TheGuillotineDropsFasterAtHigherFrameRatesAndRestartsOnlyOnceBack) {
  float dropSeconds[2] = {0, 0};
  const float rates[2] = {1 / 30.0f, 1 / 120.0f};
  for (int i = 0; i < 2; ++i) {
    loadSandbox(0);
    auto& guillotine = machine<GuillotineMachineController>("guillotine.json", {0, 1.77f});
    run(0.5f, rates[i]);
    guillotine.slash();
    float t = 0;
    while (distance(*guillotine.slasherRb, *guillotine.endPos) > 0.02f && t < 5) {
      engine.runFrame(rates[i]);
      t += rates[i];
    }
    dropSeconds[i] = t;
    guillotine.slash();  // during the cycle: nothing
    run(3 + 2.2f, rates[i]);
    EXPECT_FALSE(guillotine.running());
    EXPECT_LT(distance(*guillotine.slasherRb, *guillotine.idlePos), 0.02f);
    guillotine.slash();  // back at rest: a new cycle
    EXPECT_TRUE(guillotine.running());
  }
  // The curve's value is added once a frame: four times the frames, about four times as fast.
  EXPECT_LT(dropSeconds[1] * 2, dropSeconds[0]);
}

TEST_F(TrapMachines, AHintShowsUntilTheFirstStartOfItsKindAndStaysHiddenAfter) {
  struct Case {
    const char* file;
    const char* key;
  } cases[] = {{"guillotine.json", "maychem"}, {"press.json", "maynen"}, {"washing_machine.json", "maygiat"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    loadSandbox(0);
    auto& first = machine<ButtonMachine>(c.file, {-3, 1.77f});
    frames(2);
    ASSERT_TRUE(first.guide);
    EXPECT_TRUE(first.guide->activeInHierarchy());
    first.start();
    EXPECT_FALSE(first.guide->activeInHierarchy());
    EXPECT_EQ(PlayerPrefs::of(engine).getInt(c.key), 1);
    auto& second = machine<ButtonMachine>(c.file, {3, 1.77f});
    frames(2);
    EXPECT_FALSE(second.guide->activeInHierarchy());
  }
}

TEST_F(TrapMachines, TheButtonInsideTheTemplateStartsItsMachineAndLeavesTheItemBarEmpty) {
  loadSandbox(0);
  auto& press = machine<PressureMachine>("press.json", {0, 1.77f});
  frames(30);
  choose("Crate");
  SceneObject* button = press.object().find("Button");
  ASSERT_NE(button, nullptr);
  tapWorld(button->transform().position2());
  frames(2);
  EXPECT_TRUE(press.running());
  EXPECT_TRUE(ItemBarController::instance(engine)->selectedItem.itemPrefab.empty());
  EXPECT_TRUE(rootsNamed("Wood Crate").empty());  // the tap spawned nothing
}

TEST_F(TrapMachines, TheWashingMachineSwirlsOnlyAboveATenthOfItsSpinAndOncePerBodyFound) {
  loadSandbox(0);
  auto& washer = machine<WashingMachine>("washing_machine.json", {0, 1.31f});
  run(0.5f);
  // Two loose boxes in the drum.
  for (float x : {-0.3f, 0.3f}) {
    SceneObject& box = engine.createObject("Box");
    box.transform().setPosition({x, 1.2f, 0});
    box.addComponent<Rigidbody2D>().gravityScale = 0;
    box.addComponent<BoxCollider2D>().size = {0.2f, 0.2f};
  }
  frames(2);
  washer.active();
  run(0.4f);
  EXPECT_LT(washer.spin(), 0.1f);
  EXPECT_EQ(washer.phase(), 0);  // nothing swirled yet
  run(0.3f);
  ASSERT_GT(washer.spin(), 0.1f);
  const float before = washer.phase();
  engine.runFrame(kFrame);
  EXPECT_NEAR(washer.phase() - before, 2 * washer.speed * kFrame, 1e-3f);
  run(5);
  EXPECT_NEAR(washer.spin(), 1, 0.02f);
  washer.active();  // on already: the minute is not lengthened
  run(60 - 5.7f + 0.1f);
  EXPECT_FALSE(washer.isOn());
  run(5.1f);
  EXPECT_FALSE(washer.running());
}

TEST_F(TrapMachines, TheLaserFiresEverySixSecondsOfOccupancyAndFreezesWhileTheRoomIsEmpty) {
  loadSandbox(0);
  auto& room = machine<LaserRoom>("laser_room.json", {0, 1.51f});
  LaserController& laser = *room.object().getComponentInChildren<LaserController>();
  run(0.5f);
  Ref<SceneObject> guest(&man({0, 1.3f}));
  run(3);
  EXPECT_TRUE(room.isActive);
  EXPECT_EQ(laser.travel(), 0);  // the still half of the period
  run(5.2f);
  EXPECT_EQ(laser.shotsFired(), 1);  // started at 6 s, fired 2 s later
  // Every segment on the beam's line was cut off: a laser hit detaches and takes no health.
  int detached = -1;  // the hips hang from nothing
  for (BodyPart* p : guest->getComponentsInChildren<BodyPart>()) {
    HingeJoint2D* hinge = p->getComponent<HingeJoint2D>();
    detached += !hinge || !hinge->isActiveAndEnabled();
  }
  EXPECT_GE(detached, 1);
  engine.destroy(*guest);
  run(1);
  const float frozen = laser.travel();
  run(4);
  EXPECT_FALSE(room.isActive);
  EXPECT_EQ(laser.travel(), frozen);
  EXPECT_EQ(laser.shotsFired(), 1);
}

TEST_F(TrapMachines, AcidReachesWhatFallsIntoThePoolAndWhatStandsInTheRain) {
  struct Case {
    const char* file;
    float y;
    float manY;
    float seconds;
  } cases[] = {{"acid_pool.json", 0.41f, 2.2f, 3}, {"acid_room.json", 1.51f, 1.3f, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    loadSandbox(0);
    ASSERT_NE(engine.instantiate(TemplateRef{std::string("templates/machines/") + c.file}, {0, c.y}, 0), nullptr);
    run(0.5f);
    SceneObject& guest = man({0, c.manY});
    run(c.seconds);
    int eaten = 0;
    for (BodyPart* p : guest.getComponentsInChildren<BodyPart>())
      eaten += p->textureHandle && p->textureHandle->acidApplied;
    EXPECT_GE(eaten, 1);
  }
}

TEST_F(TrapMachines, AMutantGunThatHitsABodyPartLeavesACopyOfItInTheSamePlace) {
  loadSandbox(0);
  auto& room = machine<MutantMachine>("mutant_room.json", {0, 1.51f});
  run(0.5f);
  SceneObject& guest = man({0, 1.3f});
  run(0.5f);
  MutantGunController& gun = *room.guns.front();
  BodyPart& head = *guest.find("Head")->getComponent<BodyPart>();
  // Aim the gun's muzzle straight at the head and shoot.
  const glm::vec2 to = head.transform().position2() - gun.gun->transform().position2();
  gun.gun->transform().setRotation(glm::degrees(std::atan2(to.y, to.x)));
  const std::size_t before = engine.findObjectsOfType<BodyPart>().size();
  gun.shot();
  ASSERT_EQ(gun.copiesMade(), 1);
  std::vector<BodyPart*> parts = engine.findObjectsOfType<BodyPart>();
  EXPECT_EQ(parts.size(), before + 1);
  int heads = 0;
  for (BodyPart* p : parts)
    heads += p != &head && p->object().name() == "Head" &&
             glm::length(p->transform().position2() - head.transform().position2()) < 0.05f;
  EXPECT_EQ(heads, 1);
}

TEST_F(TrapMachines, TheSkewerClosesAgainTwoSecondsAfterOpeningWhileSomeoneStaysInside) {
  loadSandbox(0);
  auto& skewer = machine<Skewer>("skewer.json", {0, 1.1f});
  run(0.5f);
  // A segment that stays put, whatever the spikes do (a ragdoll is thrown out or taken apart).
  SceneObject& post = engine.createObject("Post");
  post.transform().setPosition({0, 1.1f, 0});
  post.addComponent<Rigidbody2D>().bodyType = BodyType::Static;
  post.addComponent<BoxCollider2D>().size = {0.05f, 1};
  post.addComponent<BodyPart>();
  run(1);
  EXPECT_TRUE(skewer.running());
  EXPECT_NEAR(skewer.closing(), 1, 0.2f);  // closed in a fraction of a second
  run(3 + 2 + 0.5f);                       // held 3 s, opened in 2 s
  EXPECT_NEAR(skewer.closing(), 0, 0.01f);
  run(2);  // rested 2 s: closing again
  EXPECT_GT(skewer.closing(), 0.5f);
}

}  // namespace
}  // namespace bb::game
