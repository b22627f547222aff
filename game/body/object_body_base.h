#pragma once
// Objects that break in one blow: a hit, shot or blast stronger than breakImpulse cuts them in two
// along a line or shatters them into 5 to 14 pieces. The subclasses decide what the pieces
// become, so a broken plank is still a plank and a broken sword still cuts. Every break goes
// through the slicer's per-frame budget (SpriteSlicer::schedule): when many objects break in one
// step, each stays whole until its turn in the following frames.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/physics/physics_types.h"
#include "game/body/hit.h"

#include <glm/vec3.hpp>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace bb {
struct SliceResult;
}

namespace bb::game {

class TakeDamageBehavior;

// Abstract: its subclasses are the components.
class ObjectBodyBase : public Component {
 public:
  float breakImpulse = 400;  // strength above which the object breaks
  std::string breakSound;    // played on an impact break; empty for none
  Event<> onExplosion;       // raised after a line cut by sliceObject(pos, direction)

  static void declare(Fields& f);

  // Overridable, in this order.
  // Impact break: a contact whose impulse exceeds breakImpulse plays breakSound and cuts the
  // object through its first point along its normal (see impactCutPoint for a contact at the
  // corners, where that line would only graze the object).
  virtual void onCollisionEntered(const Collision& collision);
  virtual void onCollisionExited(const Collision& collision);
  // A blow or beam: a strength above breakImpulse cuts along the line through the point in the
  // hit's direction.
  virtual void attackToBody(const Hit& hit);
  // A blast: pushes the body with direction x strength in its own frame; a push longer than
  // breakImpulse shatters it.
  virtual void explosionToBody(const Hit& hit);
  // A hard press: pushes with direction x strength at the point, then always shatters.
  virtual void explosionToBodyA(const Hit& hit);
  // A bullet flying along the direction with the strength of its force: a force above
  // breakImpulse cuts through the point along the reverse of the heading.
  virtual void shootToBody(const Hit& hit);
  // Shatter: constraints cleared, 5 to 14 random cuts pushed apart with the force.
  virtual void sliceObject(float force);
  // Shatters every sprite of the object and its descendants, then destroys the object.
  virtual void sliceChildObject(float force);
  // Line cut: constraints cleared, objects with colliders taken out of their parents, the cut
  // along the line through pos (50 units each way), then onExplosion.
  virtual void sliceObject(glm::vec3 pos, glm::vec3 direction);
  // Once for every piece a break makes, after it has been taken out of its parent.
  virtual void addComponentToChild(SceneObject& piece);

  void onCollisionEnter(const Collision& c) override { onCollisionEntered(c); }
  void onCollisionExit(const Collision& c) override { onCollisionExited(c); }

 protected:
  // A component of this object's, also while the object is being destroyed by the cut that is
  // handing out its pieces (plain lookups skip destroyed components).
  template <class T>
  T* ownComponent() const {
    for (auto& c : object().components())
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  // The first damage source of this object's whose class is one of the kinds.
  TakeDamageBehavior* ownAttack(std::initializer_list<std::string_view> kinds) const;
  void clearConstraints();
  // What a break hands its pieces to once they are made (some may be gone already: too small to
  // keep).
  using PiecesHandler = std::function<void(std::vector<Ref<SceneObject>>&)>;
  // Asks the slicer to shatter the target (first clearing this body's constraints, when asked).
  void shatter(SceneObject& target, float force, bool unfreeze, PiecesHandler then);
  // Every piece out of its parent and given addComponentToChild; the pieces.
  std::vector<Ref<SceneObject>> takePieces(std::vector<SliceResult>& results);
};

// A brittle thing (glass, pottery): a hard enough impact shatters it into 5 to 14 pieces, thrown
// apart with shatterForce, instead of cutting it in two; its pieces stay as they fall.
class BrittleBody : public ObjectBodyBase {
  BB_COMPONENT(BrittleBody)
 public:
  float shatterForce = 30;  // newtons over one step, pushing the pieces apart

  static void declare(Fields& f);
  void onCollisionEntered(const Collision& collision) override;
};

// An axe's body: breaks, and its pieces are plain pieces.
class AxeBody : public ObjectBodyBase {
  BB_COMPONENT(AxeBody)
 public:
  static void declare(Fields& f) { ObjectBodyBase::declare(f); }
};

// Wood: pieces of 0.2 units or more are wood again (with this breakImpulse) and stab like a
// stick; smaller ones vanish.
class WoodBody : public ObjectBodyBase {
  BB_COMPONENT(WoodBody)
 public:
  static void declare(Fields& f) { ObjectBodyBase::declare(f); }
  void addComponentToChild(SceneObject& piece) override;
};

// An ice sword: pieces of 0.2 units or more are ice swords again and still cut with this
// sword's damage; smaller ones vanish.
class IceSwordBody : public ObjectBodyBase {
  BB_COMPONENT(IceSwordBody)
 public:
  static void declare(Fields& f) { ObjectBodyBase::declare(f); }
  void addComponentToChild(SceneObject& piece) override;
};

// A melee weapon's body: pieces smaller than destroyThreshold vanish; the others become melee
// weapon bodies with a copy of the weapon's melee attack.
class MeleeAttackBody : public ObjectBodyBase {
  BB_COMPONENT(MeleeAttackBody)
 public:
  float destroyThreshold = 0.5f;

  static void declare(Fields& f);
  void addComponentToChild(SceneObject& piece) override;
};

}  // namespace bb::game
