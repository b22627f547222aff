#pragma once
namespace bb::game {
// Registers the firearms and projectiles by name, for templates.
void registerWeaponClasses();
}  // namespace bb::game
