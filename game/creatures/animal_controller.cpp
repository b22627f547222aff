/*
 * Runs what the creatures share. Each frame the controller passes update to its current state, and
 * its queries find body parts, ground and facing for the states to act on; a bite goes through the
 * bitten part's own health state. AnimalBody takes the blows: it looks up the controller, has it
 * die, then removes the creature or has the slicer shatter its sprites. A creature counts as alive
 * while that lookup finds a controller, so dead() must come before the body is broken up.
 */
#include "game/creatures/animal_controller.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/animator.h"
#include "engine/render/sprite_renderer.h"
#include "engine/slicer/sprite_slicer.h"
#include "game/body/body_part.h"
#include "game/body/body_part_state.h"
#include "game/body/body_pieces.h"
#include "game/body/body_services.h"

#include <glm/geometric.hpp>

namespace bb::game {

void AnimalController::declare(Fields& f) {
  TakeDamageBehavior::declare(f);
  f.field("attackDuration", &AnimalController::attackDuration)
      .field("attackRange", &AnimalController::attackRange)
      .field("rb", &AnimalController::rb)
      .field("groundedPoint", &AnimalController::groundedPoint)
      .field("animator", &AnimalController::animator)
      .field("groundedRadius", &AnimalController::groundedRadius)
      .field("biteSound", &AnimalController::biteSound);
}

void AnimalController::onStart() {
  if (!rb) rb = getComponent<Rigidbody2D>();
}

void AnimalController::update() {
  // Held here: the state may hand over to another in its own update.
  std::shared_ptr<AnimalState> state = currentState;
  if (state) state->updateState(*this);
}

void AnimalController::changeState(std::shared_ptr<AnimalState> newState) {
  // The state being left may be the one whose operation asked for the change: keep it alive
  // until that operation has returned.
  std::shared_ptr<AnimalState> leaving = currentState;
  if (leaving) leaving->exitState(*this);
  // Assigned before enterState runs, so the new state already sees itself as current and may ask
  // for a further change. A null state leaves the creature idle, since update skips it.
  currentState = std::move(newState);
  if (currentState) currentState->enterState(*this);
}

void AnimalController::updateCharacterDirection() {
  glm::vec3 s = transform().localScale();
  // Only x changes, to 1 or -1, whatever its size was; y and z are kept.
  setScale({attackDirection(), s.y, s.z});
}

void AnimalController::setScale(glm::vec3 scale) {
  // Only a real change: a new scale moves the body in the physics world (and rebuilds its
  // colliders), which a creature facing the same way every frame must not pay for.
  if (transform().localScale() != scale) transform().setLocalScale(scale);
}

void AnimalController::dead() {
  setTrigger("dead");
  Engine& e = engine();
  SceneObject& creature = object();
  // The engine and the object were fetched above because the component they come from is given up
  // here. From now on AnimalBody's lookup finds no controller.
  e.destroy(*this);  // the creature stops acting now
  e.destroy(creature, 3);
}

bool AnimalController::isOwn(const Collider& c) const {
  if (&c.object() == &object()) return true;
  // Walks up from the collider's object, so colliders on child limbs count as the creature's own
  // at any depth.
  for (const SceneObject* o = c.object().parent(); o; o = o->parent())
    if (o == &object()) return true;
  return false;
}

bool AnimalController::isGrounded() {
  const glm::vec2 at = groundedPoint ? groundedPoint->transform().position2() : position();
  for (Collider* c : engine().system<PhysicsWorld>().overlapCircleAll(at, groundedRadius, kDefaultRaycastLayers))
    if (!isOwn(*c) && !c->isTrigger) return true;
  return false;
}

BodyPart* AnimalController::getTarget() {
  for (Collider* c : engine().system<PhysicsWorld>().overlapCircleAll(position(), attackRange, kDefaultRaycastLayers))
    if (BodyPart* part = c->object().getComponent<BodyPart>(); part && !part->isBeingDestroyed()) {
      lastTarget_ = part;
      return part;
    }
  return nullptr;
}

float AnimalController::attackDirection() {
  BodyPart* target = getTarget();
  if (!target) return 1;
  return position().x > target->transform().position2().x ? -1.0f : 1.0f;
}

BodyPart* AnimalController::lastTarget() const { return lastTarget_.get(); }

glm::vec2 AnimalController::position() const { return rb ? rb->position() : transform().position2(); }

void AnimalController::bite(BodyPart& target, glm::vec2 point, glm::vec2 direction) {
  // A part without a health state has nothing to take the hit, so neither the sound nor
  // lastTarget_ changes.
  if (target.isBeingDestroyed() || !target.currentState) return;
  lastTarget_ = &target;
  Hit h = hit(HitKind::Animal);
  h.point = point;
  // Normalizing a zero vector would divide by zero, so a bite from the target's very centre
  // carries no direction.
  h.direction = glm::length(direction) > 1e-5f ? glm::normalize(direction) : glm::vec2(0, 0);
  if (SoundSink* sounds = soundSink(engine()); sounds && !biteSound.empty()) sounds->playFxSound(biteSound);
  std::shared_ptr<BodyPartState> state = target.currentState;  // the bite may move it on
  state->takeDamageToBodyPart(h);
}

void AnimalController::setTrigger(const std::string& name) {
  if (Animator* a = animator.get()) a->setTrigger(name);
}

void AnimalController::setBool(const std::string& name, bool value) {
  if (Animator* a = animator.get()) a->setBool(name, value);
}

// ---------------------------------------------------------------- the body

void AnimalBody::declare(Fields& f) { f.field("destroyBody", &AnimalBody::destroyBody); }

void AnimalBody::onStart() {
  if (!rb) rb = getComponent<Rigidbody2D>();
  // Copied while the controller exists, because kind() must still answer after dead() has removed
  // it.
  if (AnimalController* c = getComponentInParent<AnimalController>(true)) kind_ = c->kind();
}

bool AnimalBody::alive() const { return getComponentInParent<AnimalController>(true) != nullptr; }

void AnimalBody::attackToBody(float force) {
  AnimalController* controller = getComponentInParent<AnimalController>(true);
  if (!controller) return;  // already dead: a second blow finds nothing to kill
  // A blow can land before onStart has run; the kind is then taken here, ahead of dead().
  if (kind_.empty()) kind_ = controller->kind();
  SceneObject& creature = controller->object();
  controller->dead();
  Engine& e = engine();
  if (destroyBody) {
    e.destroy(creature);
    return;
  }
  SpriteSlicer& slicer = SpriteSlicer::of(e);
  for (SpriteRenderer* r : creature.getComponentsInChildren<SpriteRenderer>()) {
    // The slicer may run the cut in a later frame, when the sprite's object may be gone. The
    // lambda therefore holds a Ref and tests it instead of keeping a raw pointer.
    Ref<SceneObject> target(&r->object());
    slicer.schedule(*target, [target, force, &slicer] {
      if (!target) return;
      for (SliceResult& result : slicer.explode(*target, 2, force))
        for (Ref<SceneObject>& piece : result.pieces) {
          // Pieces can already be gone when they are handed over, for example those too small to
          // keep.
          if (!piece) continue;
          // Taken out of the creature first, so that a piece lasts its own 3 seconds and not just
          // the 1 second the creature has left.
          detachFromParent(*piece);
          piece->engine().destroy(*piece, 3);
        }
    });
  }
  // Sooner than the 3 seconds dead() asked for, yet late enough to give the scheduled cuts time to
  // run.
  e.destroy(creature, 1);
}

}  // namespace bb::game
