#pragma once
namespace bb::game {
// Registers the damage and body classes by name, for templates.
void registerBodyClasses();
}  // namespace bb::game
