#pragma once
// What a weapon hits when it hits a creature (a bee, a leech, a piranha). Creatures live above the
// body layer, so blades, bullets, blasts, beams and damaging walls reach them through this: find it
// on the collider's object (creatureTargetOf) and hand it the same typed hit a body part would get.
// Any hit kills the creature, whatever its strength; a second one finds it dead and does nothing.
#include "engine/core/scene_object.h"
#include "game/body/hit.h"

namespace bb::game {

class CreatureTarget {
 public:
  virtual ~CreatureTarget() = default;
  // hit.strength is the blow's force (a bullet's force, a contact's impulse, a blast's push); the
  // pieces of a creature that falls apart fly with it.
  virtual void takeHit(const Hit& hit) = 0;
};

// The creature body on this object, or none.
inline CreatureTarget* creatureTargetOf(SceneObject& o) { return o.getComponent<CreatureTarget>(); }

}  // namespace bb::game
