#pragma once
// Shorthands for building interface trees in code: every object they make is on the UI layer (5)
// and has a RectTransform.
//
//   SceneObject& hud = ui::canvas(engine, "Hud");
//   SceneObject& pause = ui::element(hud, "Pause", {1, 1}, {-90, -90}, {140, 140});  // top right
//   auto& b = pause.addComponent<UiButton>();
#include "engine/core/engine.h"
#include "engine/ui/rect_transform.h"

#include <glm/vec2.hpp>

#include <string>

namespace bb::ui {

inline constexpr int kUiLayer = 5;

// A root canvas (reference 1920 x 1080, matched by height).
SceneObject& canvas(Engine& engine, std::string name, int sortOrder = 0);
// A child anchored at one point of its parent (0..1 each way), its pivot at its centre unless given.
SceneObject& element(SceneObject& parent, std::string name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                     glm::vec2 pivot = {0.5f, 0.5f});
// A child stretched over its parent between the anchors, edges inset by `inset` reference pixels.
SceneObject& stretched(SceneObject& parent, std::string name, glm::vec2 anchorMin = {0, 0},
                       glm::vec2 anchorMax = {1, 1}, float inset = 0);

}  // namespace bb::ui
