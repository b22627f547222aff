#pragma once
// Spawns a character for a button the scene sets up: at a whole-number x from -3 to 2 on the
// ground line, with the template's own rotation.
#include "engine/core/engine.h"

namespace bb::game {

class AddRagdoll : public Component {
  BB_COMPONENT(AddRagdoll)
 public:
  TemplateRef ragdollPrefab;

  static void declare(Fields& f);

  SceneObject* spawn();
};

}  // namespace bb::game
