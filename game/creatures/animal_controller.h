#pragma once
// What bees, leeches and piranhas share: a controller with a small state machine that notices
// body parts within its reach and bites them through their health state, and the hittable body
// that any weapon's blow kills the creature through.
#include "engine/core/component.h"
#include "game/body/creature_target.h"
#include "game/body/take_damage_behavior.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <string>

namespace bb {
class Animator;
class Collider;
class Rigidbody2D;
}  // namespace bb

namespace bb::game {

class AnimalController;
class BodyPart;

// One behaviour state; a new one is made for every transition.
class AnimalState {
 public:
  virtual ~AnimalState() = default;
  virtual void enterState(AnimalController& controller) = 0;
  virtual void updateState(AnimalController& controller) = 0;
  virtual void exitState(AnimalController& controller) = 0;
  // For the run report ("idle", "jump", "attack", "bite").
  virtual const char* name() const = 0;
};

// Abstract: its subclasses are the components. The inherited damage is what a bite, sting or
// feeding takes from a segment.
class AnimalController : public TakeDamageBehavior {
 public:
  float attackDuration = 2;  // seconds between attacks
  float attackRange = 2;     // radius in which segments are noticed
  Ref<Rigidbody2D> rb;
  Ref<SceneObject> groundedPoint;  // where ground contact is tested; the creature itself when unset
  Ref<Animator> animator;
  float groundedRadius = 0.2f;
  std::string biteSound;  // played with every bite or sting
  std::shared_ptr<AnimalState> currentState;

  static void declare(Fields& f);

  virtual void changeState(std::shared_ptr<AnimalState> newState);
  // Faces the target: local scale (attackDirection(), 1, 1).
  virtual void updateCharacterDirection();
  // The trigger "dead", the controller removed at once, the creature gone 3 s later.
  virtual void dead();
  // A circle of groundedRadius at groundedPoint touches a collider not the creature's own.
  virtual bool isGrounded();

  // The first collider within attackRange (in the query's order) whose object is a segment.
  BodyPart* getTarget();
  // 1 with no target; -1 when the target lies to the left, else 1.
  float attackDirection();
  // The segment the creature last found or holds, for the run report.
  BodyPart* lastTarget() const;

  // "bee", "leech", "piranha".
  virtual const char* kind() const = 0;
  glm::vec2 position() const;
  // A bite: the segment's state takes an animal hit of `damage` at the point along the direction.
  void bite(BodyPart& target, glm::vec2 point, glm::vec2 direction);
  // The creature's local scale (its facing and size), written only when it changes.
  void setScale(glm::vec3 scale);
  void setTrigger(const std::string& name);
  void setBool(const std::string& name, bool value);

  void onStart() override;
  void update() override;

 protected:
  Ref<BodyPart> lastTarget_;
  // Whether `c` belongs to this creature.
  bool isOwn(const Collider& c) const;
};

// The creature's hittable body: one blow of anything kills the creature.
class AnimalBody : public Component, public CreatureTarget {
  BB_COMPONENT(AnimalBody)
 public:
  Ref<Rigidbody2D> rb;       // taken on the first frame
  bool destroyBody = false;  // vanish at once instead of falling apart

  static void declare(Fields& f);

  // No controller (already dead): nothing. Otherwise dead(); then the body vanishes, or every
  // sprite of it is shattered into pieces (2 random cuts, pushed with the blow's strength) that
  // go 3 s later; the creature goes 1 s later.
  void attackToBody(float force);
  void takeHit(const Hit& hit) override { attackToBody(hit.strength); }

  // The kind of creature this was, known from its first frame on (also once it is dead).
  const std::string& kind() const { return kind_; }
  bool alive() const;

  void onStart() override;

 private:
  std::string kind_;
};

}  // namespace bb::game
