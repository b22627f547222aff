#pragma once
// Objects that break in one blow: a hit, shot or blast stronger than breakImplus cuts them in two
// along a line or shatters them into 5 to 14 pieces. The subclasses decide what the pieces
// become, so a broken plank is still a plank and a broken sword still cuts. Every break goes
// through the slicer's per-frame budget (SpriteSlicer::schedule): when many objects break in one
// step, each stays whole until its turn in the following frames.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/physics/physics_types.h"
#include "game/body/take_damage_behavior.h"

#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace bb {
struct SliceResult;
}

namespace bb::game {

// Abstract: its subclasses are the components.
class ObjectBodyBase : public Component {
 public:
  float breakImplus = 400;  // strength above which the object breaks
  std::string breakSound;   // played on an impact break; empty for none
  Event<> OnExpolision;     // raised after a line cut by SliceObject(pos, direction)

  static void declare(Fields& f);

  // Overridable, in this order.
  // Impact break: a contact whose impulse exceeds breakImplus plays breakSound and cuts the
  // object through its first point along its normal (see ImpactCutPoint for a contact at the
  // corners, where that line would only graze the object).
  virtual void OnCollisionEntered(const Collision& collision);
  virtual void OnCollisionExited(const Collision& collision);
  // [0] vec2 point of the blow, [1] vec2 cut direction, [2] int strength: a strength above
  // breakImplus cuts along the line.
  virtual void AttackToBody(const DamageArgs& args);
  // [0] vec2 closest point of the bounds to the blast, [1] vec2 force, [2] (unread): pushes the
  // body with the force in its own frame; a force longer than breakImplus shatters it.
  virtual void ExploisionToBody(const DamageArgs& args);
  // [0] vec2 contact point, [1] vec2 contact normal: pushes at the point, then always shatters.
  virtual void ExploisionToBodyA(const DamageArgs& args);
  // [0] vec3 closest point of the collider to the bullet, [1] vec3 heading x bullet force,
  // [2] vec2 reverse heading: a force longer than breakImplus cuts through the point.
  virtual void ShootToBody(const DamageArgs& args);
  // Shatter: constraints cleared, 5 to 14 random cuts pushed apart with the force.
  virtual void SliceObject(float force);
  // Shatters every sprite of the object and its descendants, then destroys the object.
  virtual void SliceChildObject(float force);
  // Line cut: constraints cleared, objects with colliders taken out of their parents, the cut
  // along the line through pos (50 units each way), then OnExpolision.
  virtual void SliceObject(glm::vec3 pos, glm::vec3 direction);
  // Once for every piece a break makes, after it has been taken out of its parent.
  virtual void AddComponentToChild(SceneObject& piece);

  void onCollisionEnter(const Collision& c) override { OnCollisionEntered(c); }
  void onCollisionExit(const Collision& c) override { OnCollisionExited(c); }

 protected:
  // A component of this object's, also while the object is being destroyed by the cut that is
  // handing out its pieces (plain lookups skip destroyed components).
  template <class T>
  T* ownComponent() const {
    for (auto& c : object().components())
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  void clearConstraints();
  // Asks the slicer to shatter the target (first clearing this body's constraints, when asked);
  // the pieces come to takePieces when it is cut.
  void shatter(SceneObject& target, float force, bool unfreeze);
  void takePieces(std::vector<SliceResult>& results);
};

// A brittle thing (glass, pottery): it breaks like any object body and its pieces stay as they
// fall.
class BrittleBody : public ObjectBodyBase {
  BB_COMPONENT(BrittleBody)
 public:
  static void declare(Fields& f) { ObjectBodyBase::declare(f); }
};

// An axe's body: breaks, and its pieces are plain pieces.
class AxeBody : public ObjectBodyBase {
  BB_COMPONENT(AxeBody)
 public:
  static void declare(Fields& f) { ObjectBodyBase::declare(f); }
};

// Wood: pieces of 0.2 units or more are wood again (with this breakImplus) and stab like a
// stick; smaller ones vanish.
class WoodBody : public ObjectBodyBase {
  BB_COMPONENT(WoodBody)
 public:
  static void declare(Fields& f) { ObjectBodyBase::declare(f); }
  void AddComponentToChild(SceneObject& piece) override;
};

// An ice sword: pieces of 0.2 units or more are ice swords again and still cut with this
// sword's damage; smaller ones vanish.
class IceSwordBody : public ObjectBodyBase {
  BB_COMPONENT(IceSwordBody)
 public:
  static void declare(Fields& f) { ObjectBodyBase::declare(f); }
  void AddComponentToChild(SceneObject& piece) override;
};

// A melee weapon's body: pieces smaller than destroyThreshold vanish; the others become melee
// weapon bodies with a copy of the weapon's melee attack.
class MeleeAttackBody : public ObjectBodyBase {
  BB_COMPONENT(MeleeAttackBody)
 public:
  float destroyThreshold = 0.5f;

  static void declare(Fields& f);
  void AddComponentToChild(SceneObject& piece) override;
};

}  // namespace bb::game
