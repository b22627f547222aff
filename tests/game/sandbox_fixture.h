#pragma once
// A headless sandbox scene driven by real touches, frame by frame, for the game's tests.
#include "engine/assets/template_library.h"
#include "engine/audio/audio_system.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/app/sandbox_scene.h"
#include "game/body/player_prefs.h"
#include "game/interaction/item_bar_controller.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace bb::game::testing {

class SandboxFixture : public ::testing::Test {
 protected:
  ::bb::test::TempDir tempDir_{"sandbox"};
  std::filesystem::path dir = tempDir_.path();
  Engine engine;
  static constexpr float kFrame = 1.0f / 60.0f;

  SandboxFixture() {
    engine.system<TemplateLibrary>();
    registerGameClasses();
    PlayerPrefs::of(engine).open(dir / "settings.json");
    engine.system<Input>();
    engine.system<UiSystem>();
    engine.system<AudioSystem>().openDevice(true);
    engine.system<AudioSystem>().loadClips();
  }
  void loadSandbox(int map = 0) {
    PlayerPrefs::of(engine).setInt("CURRENT_MAP", map);
    registerScenes(engine);
    engine.loadScene(kSandboxScene);
    frames(12);  // the default selection comes 0.1 s after start
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.runFrame(kFrame);
  }
  Input& input() { return engine.system<Input>(); }
  glm::vec2 screenOf(glm::vec2 world) { return Camera::main(engine)->worldToScreenPoint(world); }

  void down(glm::vec2 screen, int finger = 0) {
    input().injectTouch(finger, TouchPhase::Began, screen);
    frames(1);
  }
  void up(glm::vec2 screen, int finger = 0) {
    input().injectTouch(finger, TouchPhase::Ended, screen);
    frames(1);
  }
  void move(glm::vec2 screen, int finger = 0) {
    input().injectTouch(finger, TouchPhase::Moved, screen);
    frames(1);
  }
  // A press held for the given number of frames (at least one) before it lifts.
  void tap(glm::vec2 screen, int heldFrames = 2) {
    down(screen);
    frames(heldFrames - 1);
    up(screen);
  }
  void tapWorld(glm::vec2 world) { tap(screenOf(world)); }
  // Chooses an item of the item bar by its catalogue name, as a tap on its button would (a
  // chosen item stays chosen).
  void choose(const std::string& item) {
    ItemBarController* bar = ItemBarController::instance(engine);
    ASSERT_NE(bar, nullptr) << "no item bar: load the sandbox first";
    if (bar->selectedItem.name == item) return;
    for (auto& c : bar->categories)
      for (auto& it : c->items)
        if (it->itemData.name == item) it->selectByDefault();
    ASSERT_EQ(bar->selectedItem.name, item);
  }
  // A HUD object by its path under the HUD ("Tools/Home"); fails the test when it is missing.
  SceneObject& hud(const std::string& path) {
    SceneObject* o = engine.find("Sandbox/HUD/" + path);
    EXPECT_NE(o, nullptr) << path;
    return o ? *o : *engine.find("Sandbox/HUD");
  }
  // A tap in the middle of a laid-out HUD element, as a finger would make it.
  void tapHud(const std::string& path) {
    SceneObject& o = hud(path);
    ASSERT_TRUE(o.activeInHierarchy()) << path << " is not on screen";
    tap(o.getComponent<RectTransform>()->rect().center());
    frames(1);
  }
  // The spawned items (scene roots) of one name.
  std::vector<SceneObject*> rootsNamed(const std::string& name) {
    std::vector<SceneObject*> out;
    for (SceneObject* r : engine.roots())
      if (r->name() == name) out.push_back(r);
    return out;
  }

 private:
  static int& counter() {
    static int c = 0;
    return c;
  }
};

}  // namespace bb::game::testing
