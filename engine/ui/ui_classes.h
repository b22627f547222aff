#pragma once
// Registers the UI components with the class registry, for templates.
namespace bb {
void registerUiClasses();
}  // namespace bb
