// Each line of the README's Controls table, played as a player would: touches on the laid-out
// HUD and the scene, the wheel and keys, each in a fresh sandbox.
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/camera.h"
#include "game/app/ui_controller.h"
#include "game/interaction/camera_drag.h"
#include "game/interaction/interactor_controller.h"
#include "game/interaction/item_bar_controller.h"
#include "tests/game/sandbox_fixture.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <functional>

namespace bb::game {
namespace {

// Runs a table of cases through one parameterized test: the test body loads the case's map, then
// hands the fixture to the case's function, which sends input and checks the scene, the camera or
// the HUD after it. The functions get the fixture as an argument because the table is built before
// a fixture exists. This forward declaration breaks a cycle, since a case takes the fixture by
// reference and the fixture is parameterized on the case type.
struct ControlsTest;

struct Control {
  // Also the suffix of the generated test name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* claim;  // the README's line, shortened to a test name
  int map;
  std::function<void(ControlsTest&)> play;  // plays the input and checks what it did
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Control;
// without it a failing case would be printed as raw bytes.
void PrintTo(const Control& c, std::ostream* os) { *os << c.claim; }

struct ControlsTest : testing::SandboxFixture, ::testing::WithParamInterface<Control> {
  // The table's cases play through the fixture's input.
  using SandboxFixture::down, SandboxFixture::engine, SandboxFixture::frames, SandboxFixture::hud,
      SandboxFixture::input, SandboxFixture::move, SandboxFixture::rootsNamed, SandboxFixture::screenOf,
      SandboxFixture::tap, SandboxFixture::tapHud, SandboxFixture::tapWorld, SandboxFixture::up;
  // Looked up at each call instead of being kept, and dereferenced unchecked, so a sandbox must be
  // loaded first.
  ItemBarController& bar() { return *ItemBarController::instance(engine); }
  Camera& camera() { return *Camera::main(engine); }
  // One item of a name, spawned by the player, left to settle on the ground.
  SceneObject& spawnAndSettle(const char* tab, const char* name, glm::vec2 at) {
    // A null tab keeps the current selection; the cases that spawn a Man rely on what a fresh
    // sandbox has selected.
    if (tab) tapHud(tab);
    tapWorld(at);
    frames(90);
    std::vector<SceneObject*> found = rootsNamed(name);
    // ASSERT_EQ returns nothing and so cannot be used in a function that returns a reference.
    // After a failed count the first match is returned, or the Sandbox object if there is none, so
    // the reference still refers to something.
    EXPECT_EQ(found.size(), 1u) << name;
    return found.empty() ? *engine.find("Sandbox") : *found.front();
  }
  glm::vec2 at(SceneObject& o) { return glm::vec2(o.transform().position()); }
  // The crate's body (its root carries it).
  Rigidbody2D& body(SceneObject& o) { return *o.getComponent<Rigidbody2D>(); }
};

const Control kControls[] = {
    {"ATapOnEmptySpaceSpawnsTheSelectedItemOneUnitBelow", 1,
     [](ControlsTest& t) {
       t.tapHud("Tabs/TabTools");
       ASSERT_EQ(t.bar().selectedItem.name, "Crate");
       t.tapWorld({1, 4});
       // Asserted rather than expected, because front() on an empty list is undefined. The
       // assertion leaves only the lambda, which also ends the test, as nothing follows play.
       ASSERT_EQ(t.rootsNamed("Wood Crate").size(), 1u);
       glm::vec2 p = t.at(*t.rootsNamed("Wood Crate").front());
       EXPECT_NEAR(p.x, 1, 0.02);
       EXPECT_GT(p.y, 2.8f);  // at y 3, just starting to fall
       EXPECT_LT(p.y, 3.01f);
     }},
    {"ATabChoosesItsDefaultAnItemButtonItsItemAndTheChosenItemAgainDeselects", 1,
     [](ControlsTest& t) {
       t.tapHud("Tabs/TabTools");
       EXPECT_EQ(t.bar().selectedItem.name, "Crate");
       t.tapHud("ItemPanel/RowTools/Content/Barrel");
       EXPECT_EQ(t.bar().selectedItem.name, "Barrel");
       t.tapHud("ItemPanel/RowTools/Content/Barrel");
       // An empty prefab is how the bar shows that nothing is selected.
       EXPECT_TRUE(t.bar().selectedItem.itemPrefab.empty());
       t.tapWorld({0, 4});
       t.frames(1);
       // Both names are checked, so falling back to the tab's default Crate would fail as surely
       // as keeping the Barrel.
       EXPECT_TRUE(t.rootsNamed("Barrel").empty());
       EXPECT_TRUE(t.rootsNamed("Wood Crate").empty());
     }},
    {"APressAndHoldGrabsADragMovesAndAReleaseWhileMovingThrows", 1,
     [](ControlsTest& t) {
       SceneObject& crate = t.spawnAndSettle("Tabs/TabTools", "Wood Crate", {0, 3});
       glm::vec2 start = t.at(crate);
       t.down(t.screenOf(start));
       EXPECT_TRUE(InteractorController::instance(t.engine)->holding);
       t.frames(20);  // past the quarter second the hand follows the finger
       // Thirty steps of 0.1 raise the finger 3 units; the check after it lets the crate lag by up
       // to 1.
       for (int i = 1; i <= 30; ++i) t.move(t.screenOf(start + glm::vec2(0, 0.1f * static_cast<float>(i))));
       EXPECT_GT(t.at(crate).y, start.y + 2);  // lifted with the finger
       // Six steps of 0.5 end at the same point where the finger is lifted, so the throw comes
       // from the motion and not from a jump at release.
       for (int i = 1; i <= 6; ++i) t.move(t.screenOf(start + glm::vec2(0.5f * static_cast<float>(i), 3)));
       t.up(t.screenOf(start + glm::vec2(3, 3)));
       EXPECT_FALSE(InteractorController::instance(t.engine)->holding);
       EXPECT_GT(t.body(crate).velocity().x, 4);
       float released = t.at(crate).x;
       t.frames(10);
       EXPECT_GT(t.at(crate).x, released + 0.5f);  // flying on by itself
     }},
    {"ATapOnALimbMakesItsCharacterHop", 1,
     [](ControlsTest& t) {
       SceneObject& man = t.spawnAndSettle(nullptr, "Man", {0, 3.5f});
       t.frames(60);
       // Weighted by mass, so limbs swinging against each other cancel out: masses 1 and 3 at
       // speeds 4 and 0 give 4 / 4 = 1.
       auto rising = [&] {  // the whole character's upward speed
         float p = 0, m = 0;
         for (Rigidbody2D* b : man.getComponentsInChildren<Rigidbody2D>()) {
           p += b->mass * b->velocity().y;
           m += b->mass;
         }
         return p / m;
       };
       ASSERT_NEAR(rising(), 0, 0.2);  // standing
       t.tapWorld(t.at(*man.find("MiddleTorso")));
       float fastest = 0;
       // Samples before each frame, so the speed right after the tap counts too, and keeps the
       // peak because gravity soon slows the hop.
       for (int i = 0; i < 5; ++i) {
         fastest = std::max(fastest, rising());
         t.frames(1);
       }
       EXPECT_GT(fastest, 0.6f);  // the kick gives the whole body a metre a second
     }},
    {"ATapOnAnItemWithoutATapActionOnlyGrabsAndLetsGo", 1,
     [](ControlsTest& t) {
       SceneObject& pistol = t.spawnAndSettle("Tabs/TabFirearms", "Pistol", {0, 3});
       glm::vec2 before = t.at(pistol);
       t.tapWorld(before);
       t.frames(30);
       EXPECT_NEAR(glm::length(t.at(pistol) - before), 0, 0.05);
       EXPECT_FALSE(InteractorController::instance(t.engine)->holding);
     }},
    {"ADragOnEmptySpacePansTheField", 1,
     [](ControlsTest& t) {
       float x0 = t.camera().transform().position().x;
       // Converted once, before the view moves; the drag is then 40 steps of 10 in screen units,
       // ending at the 400 used for the release.
       glm::vec2 p = t.screenOf({0, 6});
       t.down(p);
       for (int i = 1; i <= 40; ++i) t.move(p - glm::vec2(10.0f * static_cast<float>(i), 0));
       t.up(p - glm::vec2(400, 0));
       // Dragging left pulls the scene left, so the camera moves right.
       EXPECT_GT(t.camera().transform().position().x, x0 + 1);
     }},
    {"ADragOnEmptySpaceDoesNotPanTheRoom", 0,
     [](ControlsTest& t) {
       glm::vec3 c0 = t.camera().transform().position();
       glm::vec2 p = t.screenOf({0, 6});
       t.down(p);
       for (int i = 1; i <= 40; ++i) t.move(p - glm::vec2(10.0f * static_cast<float>(i), 0));
       t.up(p - glm::vec2(400, 0));
       // Compared exactly and on all axes: the same drag that pans map 1 must leave this camera
       // untouched.
       EXPECT_EQ(t.camera().transform().position(), c0);
     }},
    {"TheWheelZooms", 1,
     [](ControlsTest& t) {
       // A long press on the sky puts the pointer over the scene without spawning.
       t.tap(t.screenOf({0, 6}), 20);
       float size0 = t.camera().orthographicSize;
       t.input().injectScroll({0, 1});
       t.frames(1);
       EXPECT_LT(t.camera().orthographicSize, size0);  // away from the player: in
       // Two notches back after one forward, to end beyond the starting size and not merely return
       // to it.
       t.input().injectScroll({0, -2});
       t.frames(1);
       EXPECT_GT(t.camera().orthographicSize, size0);
     }},
    {"TheEraserRemovesTheTappedObjectAndEmptySpaceOrALongPressEndsIt", 1,
     [](ControlsTest& t) {
       SceneObject& crate = t.spawnAndSettle("Tabs/TabTools", "Wood Crate", {0, 3});
       // Copied by value while the crate exists, since the reference must not be used once it is
       // erased.
       glm::vec2 p = t.at(crate);
       t.tapHud("Tools/Eraser");
       ASSERT_TRUE(t.bar().eraseObject);
       t.tapWorld(p);
       t.frames(1);
       EXPECT_TRUE(t.rootsNamed("Wood Crate").empty());
       EXPECT_TRUE(t.bar().eraseObject);
       t.tapWorld({0, 6});
       EXPECT_FALSE(t.bar().eraseObject);
       // The tap on the sky ended the mode, so it is switched on again to test the long press
       // separately.
       t.tapHud("Tools/Eraser");
       ASSERT_TRUE(t.bar().eraseObject);
       t.tap(t.screenOf({0, 6}), 20);
       EXPECT_FALSE(t.bar().eraseObject);
     }},
    {"EscapeClosesTheQuitDialogOrQuits", 1,
     [](ControlsTest& t) {
       t.tapHud("Tools/Home");
       ASSERT_TRUE(t.hud("BackDialog").activeSelf());
       t.input().injectKey(SDLK_ESCAPE, true);
       t.frames(1);
       // The key is released for a frame so that the next press counts as a new one; with the
       // dialog closed, that press quits.
       t.input().injectKey(SDLK_ESCAPE, false);
       t.frames(1);
       EXPECT_FALSE(t.hud("BackDialog").activeSelf());
       EXPECT_FALSE(t.engine.quitRequested());
       t.input().injectKey(SDLK_ESCAPE, true);
       t.frames(1);
       EXPECT_TRUE(t.engine.quitRequested());
     }},
    {"HomeAsksToQuitStayGoesBackAndQuitQuits", 1,
     [](ControlsTest& t) {
       t.tapHud("Tools/Home");
       t.tapHud("BackDialog/Box/No");
       EXPECT_FALSE(t.hud("BackDialog").activeSelf());
       EXPECT_FALSE(t.engine.quitRequested());
       t.tapHud("Tools/Home");
       t.tapHud("BackDialog/Box/Yes");
       EXPECT_TRUE(t.engine.quitRequested());
     }},
    {"ResetReloadsTheMapEmpty", 1,
     [](ControlsTest& t) {
       t.spawnAndSettle(nullptr, "Man", {0, 3.5f});
       t.tapHud("Tools/Reset");
       t.frames(15);
       EXPECT_TRUE(t.rootsNamed("Man").empty());
       // The controller's count is checked besides the scene, as it could go stale even with the
       // bodies gone.
       EXPECT_EQ(UiController::existing(t.engine)->liveCharacters(), 0);
     }},
    {"TheEyeHidesTheHudButItselfAndShowsItAgain", 1,
     [](ControlsTest& t) {
       t.tapHud("HideUI");
       EXPECT_FALSE(t.hud("Tabs").activeSelf());
       EXPECT_FALSE(t.hud("Tools").activeSelf());
       EXPECT_FALSE(t.hud("Stats").activeSelf());
       // This tap can only work if the button outlived the hiding.
       t.tapHud("HideUI");
       EXPECT_TRUE(t.hud("Tabs").activeSelf());
       EXPECT_TRUE(t.hud("Tools").activeSelf());
       EXPECT_TRUE(t.hud("Stats").activeSelf());
     }},
};

TEST_P(ControlsTest, DoesWhatTheReadmeSays) {
  // Must come before play, whose helpers look up the item bar and camera in the loaded scene.
  loadSandbox(GetParam().map);
  GetParam().play(*this);
}

INSTANTIATE_TEST_SUITE_P(Readme, ControlsTest, ::testing::ValuesIn(kControls),
                         [](const ::testing::TestParamInfo<Control>& info) { return info.param.claim; });

}  // namespace
}  // namespace bb::game
