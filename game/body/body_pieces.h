#pragma once
// Helpers for what a break leaves behind: the size of a piece, taking it out of its parent,
// and the one-shot effects that mark a hit or a crumb.
#include "engine/core/engine.h"
#include "engine/physics/physics_types.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace bb::game {

// The length of the size of the box around every collider of the piece (0 without colliders).
float pieceSize(const SceneObject& piece);

// Takes the object out of its parent, keeping where it is in the world.
void detachFromParent(SceneObject& object);

// Unit length, or the zero vector for a direction of length 1e-5 or less.
glm::vec3 normalizedOrZero(glm::vec3 v);

// Where an impact cuts: through the contact's first point along its normal. A box struck
// squarely on a face touches at its corners, and a line through a corner only grazes the
// outline, so then the cut moves to the middle of the contact points and, failing that, to the
// body's centre: an impact that breaks the object always parts it.
glm::vec2 impactCutPoint(SceneObject& object, const Collision& collision);

// Spawns an effect template at a point, turned to the rotation, and removes it once its
// particles have played out; nullptr when the template is empty or cannot be loaded.
SceneObject* spawnEffectAt(Engine& engine, const TemplateRef& effect, glm::vec2 position, float rotation);

}  // namespace bb::game
