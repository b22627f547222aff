#pragma once
// The sandbox scene (scene 1): its services, camera, hand, maps and HUD. The maps and items are
// templates under assets/; the HUD is laid out here, with the item bar made from the catalogue.
#include "engine/core/engine.h"

namespace bb::game {

constexpr int kMainScreenScene = 0;
constexpr int kSandboxScene = 1;

// Physics layers the game uses.
constexpr int kUiLayer = 5;
constexpr int kPermanentLayer = 11;  // ground and walls: erase mode cannot destroy them

void buildSandboxScene(Engine& engine);
// Registers every class the game's templates can name (engine and game), once per run.
void registerGameClasses();
// Registers the scenes with the engine.
void registerScenes(Engine& engine);

}  // namespace bb::game
