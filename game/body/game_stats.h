#pragma once
// What has happened in the run so far, for the run report. Each count has one function, called
// where the game decides the thing happened: the item bar's spawn and erase, a body breaking into
// pieces, a blow landing on a character's segment, a character dying, coins earned (and shots
// and explosions, for the firearms and blasts to call). It also remembers which objects the
// player spawned, and as what, so the report can list them.
//
// An engine system (GameStats::of(engine)), so every engine counts its own run from zero.
#include "engine/core/engine.h"
#include "engine/core/fields.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bb::game {

struct GameCounters {
  int64_t itemsSpawned = 0;
  int64_t itemsErased = 0;
  int64_t objectsDestroyed = 0;  // bodies broken into pieces (a crate shattered, a plank cut)
  int64_t blows = 0;             // blade, blunt and wall hits that reached a character's segment
  int64_t shots = 0;
  int64_t explosions = 0;
  int64_t charactersKilled = 0;
  int64_t coins = 0;  // earned
};

// An object the player spawned (the root of the template's copy), or a piece broken off one.
struct SpawnedObject {
  Ref<SceneObject> object;
  std::string item;         // the catalogue name ("Man", "Plank")
  TemplateRef templateRef;  // what it was copied from
  bool piece = false;
};

class GameStats : public EngineSystem {
 public:
  explicit GameStats(Engine&) {}
  static GameStats& of(Engine& engine) { return engine.system<GameStats>(); }

  const GameCounters& counters() const { return counters_; }

  void itemSpawned(SceneObject& root, const std::string& item, const TemplateRef& from);
  void itemErased() { ++counters_.itemsErased; }
  // A body broke into pieces; pieces of a spawned object (or of one of its pieces) are listed as
  // its pieces from then on.
  void objectBroken(const SceneObject& whole, const std::vector<Ref<SceneObject>>& pieces);
  // A blow landed; its source (may be null) is told to whoever credits blows to a fighter.
  void blowLanded(Component* source = nullptr) {
    ++counters_.blows;
    if (source) blowDealt.raise(source);
  }
  Event<Component*> blowDealt;
  void shotFired() { ++counters_.shots; }
  void explosionHappened() { ++counters_.explosions; }
  void characterKilled() { ++counters_.charactersKilled; }
  void coinsEarned(int amount) { counters_.coins += amount; }

  // The spawned objects that still exist, in the order they were spawned.
  std::vector<SpawnedObject> spawned() const;
  // What the object, or the nearest object above it, was spawned as; nullptr for anything the
  // player did not spawn.
  const SpawnedObject* spawnedAs(const SceneObject& object) const;

 private:
  GameCounters counters_;
  std::vector<SpawnedObject> spawned_;
};

}  // namespace bb::game
