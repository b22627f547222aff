#pragma once
// Breakable objects with hit points. MaterialBase does nothing by itself but offer the line cut;
// Brick loses hit points from hard impacts and shots and is cut when they run out, its pieces
// becoming bricks again (or crumbs that vanish in a puff when small).
#include "engine/core/component.h"
#include "engine/physics/physics_types.h"
#include "game/body/hit.h"

#include <glm/vec3.hpp>

namespace bb::game {

class MaterialBase : public Component {
  BB_COMPONENT(MaterialBase)
 public:
  int maxHitPoints = 100;    // hit points a piece of a broken brick starts with
  int hitPoints = 100;       // current hit points
  int impulseDamage = 10;    // impacts and shots at or below this strength do nothing
  float breakImpulse = 400;  // carried along; no rule of the material family reads it

  static void declare(Fields& f);

  // Entry points, in this order for subclasses. All do nothing here except sliceObject.
  // A bullet (hit.h): point, heading as direction, its force as strength.
  virtual void shoot(const Hit& hit);
  // As ObjectBodyBase::explosionToBody; no material reacts to it.
  virtual void explosion(const Hit& hit);
  virtual void onCollisionEntered(const Collision& collision);
  // Cuts the object along the line through pos along direction (the slicer's line cut, 50 units
  // each way, within the slicer's per-frame budget); every piece is taken out of its parent and
  // given addComponentToChild.
  virtual void sliceObject(glm::vec3 pos, glm::vec3 direction);
  virtual void addComponentToChild(SceneObject& piece);
  virtual void destroyObject(const Hit& hit);
  virtual void onCollisionExited(const Collision& collision);
  // Kept for callers of the material family; does nothing.
  void cut(const Hit& hit);

  void onCollisionEnter(const Collision& c) override { onCollisionEntered(c); }
  void onCollisionExit(const Collision& c) override { onCollisionExited(c); }
};

class Brick : public MaterialBase {
  BB_COMPONENT(Brick)
 public:
  TemplateRef hitEffect;  // spawned where the brick is hit and where a crumb vanishes

  static void declare(Fields& f);

  // The impact's strength, truncated, comes off the hit points when it exceeds impulseDamage; a
  // puff of hitEffect marks the spot; at 0 or below the brick is cut through the point along
  // the contact normal (see impactCutPoint for a contact at the corners).
  void onCollisionEntered(const Collision& collision) override;
  // The same for a bullet, whose strength is its force; the puff looks back along its heading
  // and the cut runs that way.
  void shoot(const Hit& hit) override;
  // Pieces under 0.2 units crumble into hitEffect; the others become bricks with this brick's
  // hitEffect and maxHitPoints as their hit points, and its whole mass.
  void addComponentToChild(SceneObject& piece) override;

 private:
  // Everything a hit does once its strength and place are known.
  void takeHit(int strength, glm::vec2 point, glm::vec2 direction);
};

}  // namespace bb::game
