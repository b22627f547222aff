/*
 * Places a new copy of the referenced template at a random spot; an empty path gives null, and a
 * template without a prototype is placed at rotation 0.
 */
#include "game/ragdoll/add_ragdoll.h"

namespace bb::game {

void AddRagdoll::declare(Fields& f) { f.field("ragdollPrefab", &AddRagdoll::ragdollPrefab); }

SceneObject* AddRagdoll::spawn() {
  if (ragdollPrefab.path.empty()) return nullptr;
  const float x = static_cast<float>(engine().random().range(-3, 3));
  const SceneObject* proto = engine().prototype(ragdollPrefab);
  const float rotation = proto ? proto->transform().rotation() : 0;
  return engine().instantiate(ragdollPrefab, {x, 0}, rotation);
}

}  // namespace bb::game
