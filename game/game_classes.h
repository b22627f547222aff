#pragma once
namespace bb::game {
// Registers every game component class by name, for templates.
void registerGameComponentClasses();
}  // namespace bb::game
