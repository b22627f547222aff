#pragma once
// The small builders the HUD's parts share: a node on the UI layer with its rect, and that rect.
#include "engine/core/engine.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"

#include <string>

namespace bb::game {

inline SceneObject& uiNode(Engine& e, const std::string& name, SceneObject& parent) {
  SceneObject& o = e.createObject(name, &parent);
  o.setLayer(ui::kUiLayer);
  o.addComponent<RectTransform>();
  return o;
}

inline RectTransform& rt(SceneObject& o) { return *o.getComponent<RectTransform>(); }

}  // namespace bb::game
