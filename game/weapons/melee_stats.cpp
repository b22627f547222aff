/*
 * Tallies blows per item name and exposes the tally to the run report. The section callback looks
 * the counts up when it runs, so blows dealt after registration are included.
 */
#include "game/weapons/melee_stats.h"

#include "engine/platform/run_report.h"
#include "game/body/game_stats.h"
#include "game/weapons/melee_attack.h"

namespace bb::game {

void MeleeStats::blowDealt(const MeleeAttack& weapon) {
  const SpawnedObject* s = GameStats::of(weapon.engine()).spawnedAs(weapon.object());
  ++blows_[s ? s->item : std::string(weapon.classInfo().name)];
}

void MeleeStats::addReportSection(Engine& engine) {
  // The callback keeps this pointer, so the engine must outlive it.
  Engine* e = &engine;
  engine.system<RunReport>().addSection("weapons", [e] {
    RunReport::Json j = RunReport::Json::object();
    for (const auto& [item, blows] : MeleeStats::of(*e).blowsByItem()) j[item] = {{"blows", blows}};
    return j;
  });
}

}  // namespace bb::game
