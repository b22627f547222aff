#pragma once
// Helpers for what a break leaves behind: the size of a piece, taking it out of its parent,
// and the one-shot effects that mark a hit or a crumb.
#include "engine/core/engine.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace bb::game {

// The length of the size of the box around every collider of the piece (0 without colliders).
float PieceSize(const SceneObject& piece);

// Takes the object out of its parent, keeping where it is in the world.
void DetachFromParent(SceneObject& object);

// Unit length, or the zero vector for a direction of length 1e-5 or less.
glm::vec3 NormalizedOrZero(glm::vec3 v);

// The rotation (degrees) that points an object's x axis along the direction.
float LookRotation(glm::vec2 direction);

// Spawns an effect template at a point, turned to the rotation, and removes it once its
// particles have played out; nullptr when the template is empty or cannot be loaded.
SceneObject* SpawnEffect(Engine& engine, const TemplateRef& effect, glm::vec2 position, float rotation);

}  // namespace bb::game
