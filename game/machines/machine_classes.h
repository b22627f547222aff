#pragma once
#include "engine/core/engine.h"

namespace bb::game {
// Registers the trap machine classes by name, for templates.
void registerMachineClasses();
// The run report's "machines" section: every trap machine, its kind and whether it runs.
void addMachineReportSection(Engine& engine);
}  // namespace bb::game
