#pragma once
// Registers the melee weapons' component classes for templates.
namespace bb::game {
void registerMeleeClasses();
}
