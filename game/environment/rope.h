#pragma once
// Ropes: a joint from a first body to a second one (or to a pin in empty space) and the link that
// ties the joint to its rope object. The rope object carries one Rope kind and the drawn rope
// (rope_bridge.h); the link sits on the first body's object beside the joint.
//
// A rope and everything it made go together: the joint breaking, either body or the pin going,
// or the rope object being destroyed removes the rope object, its pin, the link and the joint.
#include "engine/core/engine.h"

#include <glm/vec2.hpp>

namespace bb {
class Joint;
class Rigidbody2D;
class SpringJoint2D;
}  // namespace bb

namespace bb::game {

enum class RopeType { None = 0, Wire, Steel, Spring, Bandage };

// "wire", "steel", "spring", "bandage" ("none" for None).
const char* ropeTypeName(RopeType type);

class RopeConnectJoint;

class Rope : public Component {
  BB_COMPONENT(Rope)
 public:
  // The force (N) at which the joint breaks; the wire and the steel rod also break at this torque.
  float breakForce = 1000;
  Ref<SceneObject> connectedPin;
  RopeType kind = RopeType::None;  // what the run report calls this rope

  static void declare(Fields& f);

  // Destroys the rope object (and with it the pin and the link).
  virtual void destroyRope();
  // Joins start at startPoint to end at endPoint (world points); pin is the end's pin, if any.
  virtual void setupRope(Rigidbody2D& start, glm::vec2 startPoint, Rigidbody2D& end, glm::vec2 endPoint,
                         SceneObject* pin);

  RopeConnectJoint* link() const { return link_.get(); }
  // The world distance between the two ends now (0 once the rope has let go).
  float currentLength() const;

  void onDestroy() override;

 protected:
  // The common steps: the joint J on start's object connected to end at the two points, and the
  // link beside it. The kind sets its own fields on the returned joint, then calls finishSetup.
  template <class J>
  J& addJoint(Rigidbody2D& start, glm::vec2 startPoint, Rigidbody2D& end, glm::vec2 endPoint, SceneObject* pin);
  void finishSetup(Joint& joint);

  Ref<RopeConnectJoint> link_;
};

// A slack wire: the ends can come closer but not part further than when it was tied.
class WiredRope : public Rope {
  BB_COMPONENT(WiredRope)
 public:
  static void declare(Fields& f) { Rope::declare(f); }
  void setupRope(Rigidbody2D& start, glm::vec2 startPoint, Rigidbody2D& end, glm::vec2 endPoint,
                 SceneObject* pin) override;
};

// A rigid rod: the ends stay at the distance they were tied at.
class SteelRope : public Rope {
  BB_COMPONENT(SteelRope)
 public:
  float distance = 0;  // the rod's length, set when tied

  static void declare(Fields& f);
  void setupRope(Rigidbody2D& start, glm::vec2 startPoint, Rigidbody2D& end, glm::vec2 endPoint,
                 SceneObject* pin) override;
};

// A spring resting at the distance it was tied at, critically damped. With distanceOnly it only
// pulls: closer than its rest length it goes slack.
class SpringRope : public Rope {
  BB_COMPONENT(SpringRope)
 public:
  float distance = 0;
  float frequency = 1;  // Hz
  bool distanceOnly = false;
  float startDistance = 0;  // the rest length, set when tied
  Ref<SpringJoint2D> springJoint;

  static void declare(Fields& f);
  void setupRope(Rigidbody2D& start, glm::vec2 startPoint, Rigidbody2D& end, glm::vec2 endPoint,
                 SceneObject* pin) override;
  void fixedUpdate() override;
};

// On the first body's object, one for each rope that starts there: the rope's joint and its rope.
class RopeConnectJoint : public Component {
  BB_COMPONENT(RopeConnectJoint)
 public:
  Ref<Joint> currentJoint;
  Ref<Rope> myRope;

  // The joint's anchor and connected anchor in the world. Reading an end that is gone (the joint,
  // or the connected body for the end) destroys the rope and gives (0, 0).
  glm::vec2 startPosition();
  glm::vec2 endPosition();
  // The joint and both its bodies are still there.
  bool holds() const;

  void destroyRope();

  void onJointBreak(Joint& joint) override;
  void onDestroy() override;
};

// A hanging weight: hinged 0.6 units below the origin of the body at a chain's end.
class Weight : public Component {
  BB_COMPONENT(Weight)
 public:
  float distanceFromChainEnd = 0.6f;

  static void declare(Fields& f) { f.field("distanceFromChainEnd", &Weight::distanceFromChainEnd); }
  void connectRopeEnd(Rigidbody2D& endRb);
};

}  // namespace bb::game
