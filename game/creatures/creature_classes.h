#pragma once
#include "engine/core/engine.h"

namespace bb::game {
// Registers the creature classes by name, for templates.
void registerCreatureClasses();
// The run report's "creatures" section: every creature body, alive or falling apart.
void addCreatureReportSection(Engine& engine);
}  // namespace bb::game
