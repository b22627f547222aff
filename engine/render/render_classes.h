#pragma once
// Registers the rendering components (camera, renderers, particles, animator, mask) with the
// class registry, so templates can name them. Call once at start-up.
namespace bb {
void registerRenderClasses();
}
