/*
 * Builds interface objects in code: each function creates an object, puts it on the UI layer, adds
 * a RectTransform and returns the object so the caller can add further components.
 */
#include "engine/ui/ui_builder.h"

#include "engine/ui/ui_canvas.h"

namespace bb::ui {

SceneObject& canvas(Engine& engine, std::string name, int sortOrder) {
  SceneObject& o = engine.createObject(std::move(name));
  o.setLayer(kUiLayer);
  o.addComponent<RectTransform>();
  o.addComponent<UiCanvas>().sortOrder = sortOrder;
  return o;
}

SceneObject& element(SceneObject& parent, std::string name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                     glm::vec2 pivot) {
  SceneObject& o = parent.engine().createObject(std::move(name), &parent);
  o.setLayer(kUiLayer);
  auto& rt = o.addComponent<RectTransform>();
  rt.pivot = pivot;
  rt.setPoint(anchor, position, size);
  return o;
}

SceneObject& stretched(SceneObject& parent, std::string name, glm::vec2 anchorMin, glm::vec2 anchorMax, float inset) {
  SceneObject& o = parent.engine().createObject(std::move(name), &parent);
  o.setLayer(kUiLayer);
  // The far corner's offset is negated so that a positive inset shrinks both sides: 10 on a fully
  // stretched child leaves 180 of a parent's 200.
  o.addComponent<RectTransform>().setStretch(anchorMin, anchorMax, {inset, inset}, {-inset, -inset});
  return o;
}

}  // namespace bb::ui
