#pragma once
// A headless UI world for the UI tests: an engine with Input at the canvas's reference size (so
// reference pixels are screen pixels), a root canvas, and touches injected frame by frame.
#include "engine/input/input.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_system.h"

#include <gtest/gtest.h>

namespace bb::test {

struct UiWorld : ::testing::Test {
  Engine engine;
  Input& input = engine.system<Input>();
  UiSystem& ui = engine.system<UiSystem>();
  SceneObject* canvas = nullptr;

  UiWorld() {
    input.setScreenSize(1920, 1080);
    canvas = &ui::canvas(engine, "Canvas");
  }
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) engine.runFrame(1.0f / 60.0f);
  }
  void down(glm::vec2 p, int finger = 0) {
    input.injectTouch(finger, TouchPhase::Began, p);
    frame();
  }
  void move(glm::vec2 p, int finger = 0) {
    input.injectTouch(finger, TouchPhase::Moved, p);
    frame();
  }
  void up(glm::vec2 p, int finger = 0) {
    input.injectTouch(finger, TouchPhase::Ended, p);
    frame();
  }
  void tap(glm::vec2 p, int finger = 0) {
    down(p, finger);
    up(p, finger);
  }
  // A button of the given size centred at a screen point, counting its clicks.
  UiButton& button(SceneObject& parent, const std::string& name, glm::vec2 center, glm::vec2 size, int* clicks) {
    SceneObject& o = ui::element(parent, name, {0, 0}, center, size);
    auto& b = o.addComponent<UiButton>();
    b.label = name;
    if (clicks) b.onClick.add([clicks] { ++*clicks; });
    return b;
  }
};

}  // namespace bb::test
