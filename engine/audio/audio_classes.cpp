/*
 * Adds AudioSource to the global class registry, where templates look up components.
 */
#include "engine/audio/audio_classes.h"

#include "engine/audio/audio_source.h"

namespace bb {

void registerAudioClasses() { ClassRegistry::global().add<AudioSource>(); }

}  // namespace bb
