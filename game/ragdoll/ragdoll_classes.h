#pragma once
namespace bb::game {
// Registers the character, body-part state, blood and clothing classes by name, for templates.
void registerRagdollClasses();
}  // namespace bb::game
