#pragma once
// Dear ImGui's draw data onto SDL's software renderer, filling flat rectangles itself.
//
// Most of what the HUD covers reaches the renderer as flat, axis-aligned, one-colour rectangles
// (the box painter's straight parts and middles). SDL's software renderer blends those pixel by
// pixel through its general fill; blending them straight into the surface it draws on, with the
// same arithmetic, does the same work in a fraction of the time. Everything else (text, images,
// the few triangles left) goes to SDL exactly as Dear ImGui's own SDL_Renderer backend sends it,
// in the same order.
#include <imgui.h>

struct SDL_Renderer;
struct SDL_Surface;

namespace bb {

// Draws the frame's UI. False, with nothing drawn, when the surface is not one this fills (a
// pixel format other than ARGB8888, a surface that must be locked, a scaled renderer): the caller
// then uses Dear ImGui's backend.
bool renderDrawDataInSoftware(SDL_Renderer* renderer, SDL_Surface* surface, ImDrawData* data);

}  // namespace bb
