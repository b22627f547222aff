#pragma once
// The game's sections of the run report (engine/platform/run_report.h), read when the run ends:
//   "map":        {"index", "name"}  the map played
//   "seed":       the random seed of the run
//   "counters":   GameStats' counts since the start
//   "objects":    every live object the player spawned, and every piece broken off one: item,
//                 template, piece, position, angle, velocity, asleep (of its own body, or of the
//                 first body below it: a character's hips)
//   "characters": every live character: item, template, alive, heldItem, and its segments from
//                 its template, each with name, state, health, attached and acid
//   "machines":   every trap machine: kind, running (the laser's shots, the mutant room's copies)
//   "creatures":  every bee, leech and piranha: kind, alive, state, target, position (a leech's growth)
// The README's "Run report" section documents every field; keep the two in step.
#include "engine/core/engine.h"

#include <cstdint>

namespace bb::game {

void addGameReportSections(Engine& engine, uint64_t seed);

}  // namespace bb::game
