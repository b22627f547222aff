/*
 * Enters the concrete rigid body, collider, joint and effector components into the global
 * ClassRegistry through one chained call.
 */
#include "engine/physics/physics_classes.h"

#include "engine/physics/area_effector_2d.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body_2d.h"

namespace bb {

// A new component type needs its own add line here. Joint has a pure virtual create() and cannot
// be instantiated, so its concrete subclasses are listed instead.
void registerPhysicsClasses() {
  ClassRegistry::global()
      .add<Rigidbody2D>()
      .add<BoxCollider2D>()
      .add<CircleCollider2D>()
      .add<CapsuleCollider2D>()
      .add<PolygonCollider2D>()
      .add<EdgeCollider2D>()
      .add<ChainCollider2D>()
      .add<HingeJoint2D>()
      .add<SpringJoint2D>()
      .add<DistanceJoint2D>()
      .add<WheelJoint2D>()
      .add<FixedJoint2D>()
      .add<RelativeJoint2D>()
      .add<TargetJoint2D>()
      .add<AreaEffector2D>();
}

}  // namespace bb
