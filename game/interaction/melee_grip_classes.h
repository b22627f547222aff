#pragma once
// Registers the player's grips on melee weapons for templates.
namespace bb::game {
void registerMeleeGripClasses();
}
