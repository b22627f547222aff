#pragma once
// The properties panel's component classes, registered for templates, and its section of the run
// report:
//   "editMode": {"active": whether edit mode is on, "selected": the selected objects in the order
//                selected, each {"name", "kind" ("segment", "melee", "ranged"), "size", "gravity",
//                "color" [r, g, b, a], "rotation", "scale" [x, y], "position" [x, y], and for a
//                segment "material" and "health", for a firearm "fireRate", "bulletSpeed",
//                "bulletSize" (factors)}}
#include "engine/core/engine.h"

namespace bb::game {

void registerPropertiesClasses();
void addEditModeReportSection(Engine& engine);

}  // namespace bb::game
