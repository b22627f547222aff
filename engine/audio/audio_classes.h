#pragma once
// Registers the audio components with the class registry, for templates.
namespace bb {
void registerAudioClasses();
}  // namespace bb
