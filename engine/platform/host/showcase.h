#pragma once
// The engine showcase: one scene that exercises every part of the engine at once, for eyes
// (the program's --showcase) and for tests and screenshots. A field with hills, a tree and clouds;
// crates, barrels and balls falling onto the grass; a bomb hanging from a rope of hinged links
// (drawn with a line); a wheel turned by an animator; a sliced crate drawn as polygon pieces;
// sparks bursting from the ground and bouncing on it; and a panel with every UI element.
//
// Sprites come from the sheets in assets/art (the Sprites library's root).
#include "engine/core/engine.h"

namespace bb {

// Builds the scene into the engine (adds a camera and registers nothing global).
void buildShowcase(Engine& engine);

}  // namespace bb
