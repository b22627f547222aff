// Scripted runs of the sandbox checked through the run report: spawns by name, presses by label
// or id, refusals, and the report against the scene it describes.
#include "engine/platform/run_report.h"
#include "engine/input/scenario_player.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/slicer/sprite_slicer.h"
#include "game/app/game_report.h"
#include "game/app/scenario_actions.h"
#include "game/app/ui_controller.h"
#include "game/body/body_part.h"
#include "game/body/body_part_state.h"
#include "game/body/game_stats.h"
#include "game/body/object_body_base.h"
#include "game/ragdoll/ragdoll_controller.h"
#include "tests/game/sandbox_fixture.h"

#include <map>
#include <memory>

namespace bb::game::testing {
namespace {

// Objects of the report spawned as `item`, pieces or whole ones.
int itemsSpawnedAs(const RunReport::Json& report, const std::string& item, bool piece) {
  int n = 0;
  for (const auto& o : report["objects"]) n += o["item"] == item && o["piece"] == piece;
  return n;
}

class ScriptedRun : public SandboxFixture {
 protected:
  ScenarioPlayer& player = engine.system<ScenarioPlayer>();

  void start(int map = 0) {
    loadSandbox(map);
    engine.system<GameScenarioActions>();
    addGameReportSections(engine, 7);
    Engine* e = &engine;
    player.setWorldToScreen([e](glm::vec2 w) -> std::optional<glm::vec2> {
      Camera* cam = Camera::main(*e);
      if (!cam) return std::nullopt;
      return cam->worldToScreenPoint(w);
    });
  }
  void play(const std::string& events) { player.play(ScenarioPlayer::parse(events, "run.json"), "run.json"); }
  // Plays until the scenario ends (at most a minute of frames).
  void runToEnd() {
    for (int i = 0; i < 3600 && !player.ended(); ++i) frames(1);
    ASSERT_TRUE(player.ended());
  }
  RunReport::Json report() { return engine.system<RunReport>().build(); }
  std::string refusal(const std::string& events) {
    try {
      play(events);
    } catch (const ScenarioError& e) {
      return e.what();
    }
    return "accepted";
  }
};

TEST_F(ScriptedRun, AManSpawnedByNameIsReportedWithHisTwelveSegmentsAsTheSceneHasThem) {
  start();
  play(R"([{"t": 0.1, "spawn": "Man", "pos": [0, 2.5], "space": "world"}])");
  runToEnd();
  const std::vector<RagdollController*> men = engine.findObjectsOfType<RagdollController>();
  ASSERT_EQ(men.size(), 1u);
  RagdollController& man = *men.front();

  // Hurt what the report must tell apart: an arm cut off, a leg destroyed, the head hurt.
  auto part = [&](const char* name) { return man.object().find(name)->getComponent<BodyPart>(); };
  part("Head")->changeState(std::make_shared<BodyPartHurtState>());
  part("LeftLowerArm")->changeState(std::make_shared<BodyPartCutState>());
  part("RightLowerLeg")->destroyBodyPart();
  frames(2);

  RunReport::Json r = report();
  EXPECT_EQ(r["counters"]["itemsSpawned"], 1);
  EXPECT_EQ(r["map"]["index"], 0);
  EXPECT_EQ(r["seed"], 7);
  ASSERT_EQ(r["objects"].size(), 1u);
  EXPECT_EQ(r["objects"][0]["item"], "Man");
  EXPECT_EQ(r["objects"][0]["template"], "templates/characters/man.json");
  ASSERT_EQ(r["characters"].size(), 1u);
  const RunReport::Json& c = r["characters"][0];
  EXPECT_EQ(c["item"], "Man");
  EXPECT_EQ(c["alive"], true);
  EXPECT_TRUE(c["heldItem"].is_null());
  ASSERT_EQ(c["segments"].size(), 12u);
  // What was done to each, and what it did to the neighbour it hung from (a limb that falls off or
  // is destroyed hurts that one by 100).
  const std::map<std::string, std::pair<std::string, bool>> expected = {{"Head", {"hurt", true}},
                                                                        {"LeftLowerArm", {"cut", false}},
                                                                        {"LeftUpperArm", {"hurt", true}},
                                                                        {"RightLowerLeg", {"destroyed", false}},
                                                                        {"RightUpperLeg", {"hurt", true}}};
  int full = 0;
  for (const auto& s : c["segments"]) {
    const std::string name = s["name"];
    SCOPED_TRACE(name);
    auto it = expected.find(name);
    const std::string state = it == expected.end() ? "full" : it->second.first;
    EXPECT_EQ(s["state"], state);
    EXPECT_EQ(s["attached"], it == expected.end() || it->second.second);
    full += state == "full";
    BodyPart* live = man.object().find(name) ? part(name.c_str()) : nullptr;
    if (state == "destroyed") {
      EXPECT_EQ(live, nullptr);
      EXPECT_EQ(s["health"], 0);
    } else {
      ASSERT_NE(live, nullptr);
      EXPECT_EQ(s["health"], live->currentState->currentHealth());
    }
  }
  EXPECT_EQ(full, 7);

  // The position is the hips', where the man stands.
  Rigidbody2D* hips = man.object().find("LowerTorso")->getComponent<Rigidbody2D>();
  EXPECT_NEAR(r["objects"][0]["position"][0].get<double>(), hips->position().x, 1e-5);
  EXPECT_NEAR(r["objects"][0]["position"][1].get<double>(), hips->position().y, 1e-5);

  // Losing the head kills him, and a second blow to the fallen head does not kill him again.
  part("Head")->destroyHingeJoint();
  frames(1);
  part("Head")->destroyHingeJoint();
  frames(2);
  r = report();
  EXPECT_EQ(r["characters"][0]["alive"], false);
  EXPECT_EQ(r["counters"]["charactersKilled"], 1);
}

// Seventy crates dropped from the item bar and all broken in one frame, as under a row of blasts:
// the breaks the first frame cut at once heap; those that waited in the long queue are a mass
// break, and the report marks their pieces as debris.
TEST_F(ScriptedRun, PiecesOfAMassBreakAreReportedAsDebris) {
  start(1);
  std::string events = "[";
  for (int i = 0; i < 70; ++i) {
    const float x = -17.5f + 1.05f * static_cast<float>(i % 35), y = 0.6f + 1.05f * static_cast<float>(i / 35);
    events += (i ? "," : "") + std::string(R"({"frame": )") + std::to_string(2 * i) +
              R"(, "spawn": "Crate", "pos": [)" + std::to_string(x) + "," + std::to_string(y) +
              R"(], "space": "world"})";
  }
  play(events + "]");
  runToEnd();
  RunReport::Json r = report();
  ASSERT_EQ(itemsSpawnedAs(r, "Crate", false), 70);
  for (const auto& o : r["objects"]) EXPECT_EQ(o["debris"], false) << "whole crates are not debris";

  std::vector<ObjectBodyBase*> crates = engine.findObjectsOfType<ObjectBodyBase>();
  ASSERT_EQ(crates.size(), 70u);
  for (ObjectBodyBase* c : crates) c->sliceObject(4.0f);
  SpriteSlicer& slicer = SpriteSlicer::of(engine);
  EXPECT_TRUE(slicer.inMassBreak());
  for (int i = 0; i < 60 && slicer.pendingCuts() > 0; ++i) frames(1);
  frames(2);
  r = report();
  int debris = 0, solid = 0;
  for (const auto& o : r["objects"]) {
    ASSERT_EQ(o["piece"], true) << o.dump();
    (o["debris"].get<bool>() ? debris : solid)++;
  }
  const int atOnce = slicer.settings.cutsPerFrame;
  EXPECT_GE(solid, 2 * atOnce) << "the pieces of the crates cut at once";
  EXPECT_GE(debris, 2 * (70 - atOnce)) << "the pieces of the crates that waited";
  EXPECT_LT(solid, debris);
  EXPECT_EQ(r["counters"]["objectsDestroyed"], 70);
}

TEST_F(ScriptedRun, TheEraserButtonThenATapErasesAndTheHomeDialogIsAnsweredByItsLabel) {
  start();
  play(R"([
    {"t": 0.1, "spawn": "Crate", "pos": [0, 2.5], "space": "world"},
    {"t": 0.2, "spawn": "Crate", "pos": [0.1, 0.1], "space": "normalized", "comment": "on the item bar: refused"},
    {"t": 0.6, "button": "Home"},
    {"t": 0.9, "button": "Stay"},
    {"t": 1.5, "button": "Eraser"},
    {"t": 1.7, "phase": "tap", "pos": [0, 0.5], "space": "world", "comment": "on the crate"}
  ])");
  UiController* hud = UiController::existing(engine);
  ASSERT_NE(hud, nullptr);
  bool dialogSeen = false;
  for (int i = 0; i < 3600 && !player.ended(); ++i) {
    frames(1);
    dialogSeen = dialogSeen || hud->backDialog->activeSelf();
  }
  ASSERT_TRUE(player.ended());
  EXPECT_TRUE(player.failure().empty()) << player.failure();
  RunReport::Json r = report();
  // Neither the tap on the tab bar nor the one on "Stay" (which closed the dialog under the finger)
  // spawned anything.
  EXPECT_EQ(r["counters"]["itemsSpawned"], 1);
  EXPECT_EQ(r["counters"]["itemsErased"], 1);
  EXPECT_TRUE(r["objects"].empty()) << r["objects"].dump();
  EXPECT_TRUE(dialogSeen);
  EXPECT_FALSE(hud->backDialog->activeSelf());  // "Stay" closed it

  // The dialog is closed now: its "Quit" cannot be pressed, and the run fails there.
  play(R"([{"t": 0, "button": "Quit"}, {"t": 0.1, "button": "Home"}])");
  runToEnd();
  EXPECT_EQ(player.failure(), "run.json: events[0]: cannot press \"Quit\": it is not shown");
  EXPECT_FALSE(hud->backDialog->activeSelf());  // what followed never played
}

TEST_F(ScriptedRun, UnknownItemsAndButtonsAreRefusedWhenTheScenarioIsLoaded) {
  start();
  struct Case {
    const char* events;
    const char* message;
  };
  const Case cases[] = {
      {R"([{"t": 0, "spawn": "Swrod", "pos": [0, 0]}])",
       "run.json: events[0].spawn: no item \"Swrod\" in the item bar (it has Man,"},
      {R"([{"t": 0, "spawn": "man", "pos": [0, 0]}])", "run.json: events[0].spawn: no item \"man\""},
      {R"([{"t": 0, "key": "a"}, {"t": 1, "button": "Erazer"}])", "run.json: events[1].button: no button \"Erazer\""},
  };
  for (const Case& c : cases) {
    const std::string got = refusal(c.events);
    EXPECT_NE(got.find(c.message), std::string::npos) << got;
    EXPECT_FALSE(player.playing());
  }
  // Names the bar and the HUD have, shown or not, are accepted.
  EXPECT_EQ(refusal(R"([{"t": 0, "spawn": "Brick wall", "pos": [0, 0]}, {"t": 0, "button": "Quit"},
                        {"t": 0, "button": "TabTools"}, {"t": 0, "button": "Plank"}])"),
            "accepted");
}

}  // namespace
}  // namespace bb::game::testing
