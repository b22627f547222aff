#include "game/body/game_stats.h"

namespace bb::game {

void GameStats::itemSpawned(SceneObject& root, const std::string& item, const TemplateRef& from) {
  ++counters_.itemsSpawned;
  // Forget what is gone, so a long session does not keep a record of every erased item.
  std::erase_if(spawned_, [](const SpawnedObject& s) { return !s.object; });
  spawned_.push_back({Ref<SceneObject>(&root), item, from});
}

void GameStats::objectBroken(const SceneObject& whole, const std::vector<Ref<SceneObject>>& pieces) {
  ++counters_.objectsDestroyed;
  const SpawnedObject* from = spawnedAs(whole);
  if (!from) return;
  const SpawnedObject origin = *from;  // the list grows below
  for (const Ref<SceneObject>& p : pieces)
    if (p) spawned_.push_back({p, origin.item, origin.templateRef, true});
}

std::vector<SpawnedObject> GameStats::spawned() const {
  std::vector<SpawnedObject> out;
  for (const SpawnedObject& s : spawned_)
    if (s.object && !s.object->isDestroying()) out.push_back(s);
  return out;
}

const SpawnedObject* GameStats::spawnedAs(const SceneObject& object) const {
  for (const SceneObject* o = &object; o; o = o->parent())
    for (const SpawnedObject& s : spawned_)
      if (s.object.get() == o) return &s;
  return nullptr;
}

}  // namespace bb::game
