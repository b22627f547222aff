#include "game/body/game_stats.h"

namespace bb::game {

void GameStats::itemSpawned(SceneObject& root, const std::string& item, const TemplateRef& from) {
  ++counters_.itemsSpawned;
  // Forget what is gone, so a long session does not keep a record of every erased item.
  std::erase_if(spawned_, [](const SpawnedObject& s) { return !s.object; });
  spawned_.push_back({Ref<SceneObject>(&root), item, from});
}

std::vector<SpawnedObject> GameStats::spawned() const {
  std::vector<SpawnedObject> out;
  for (const SpawnedObject& s : spawned_)
    if (s.object && !s.object->isDestroying()) out.push_back(s);
  return out;
}

const SpawnedObject* GameStats::spawnedAs(const SceneObject& root) const {
  for (const SpawnedObject& s : spawned_)
    if (s.object.get() == &root) return &s;
  return nullptr;
}

}  // namespace bb::game
