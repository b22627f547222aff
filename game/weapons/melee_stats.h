#pragma once
// Blows dealt by melee weapons in this run, by the item that dealt them, for the run report's
// "weapons" section. A blade of a spawned item counts under its catalogue name ("Knife"); a
// character's fists under the character's ("Man"); anything not spawned from the item bar under
// the class of its blade ("Sword").
#include "engine/core/engine.h"

#include <map>
#include <string>

namespace bb::game {

class MeleeAttack;

class MeleeStats : public EngineSystem {
 public:
  explicit MeleeStats(Engine&) {}
  static MeleeStats& of(Engine& engine) { return engine.system<MeleeStats>(); }

  void blowDealt(const MeleeAttack& weapon);
  const std::map<std::string, int64_t>& blowsByItem() const { return blows_; }

  // Adds the "weapons" section to the engine's run report.
  static void addReportSection(Engine& engine);

 private:
  std::map<std::string, int64_t> blows_;
};

}  // namespace bb::game
