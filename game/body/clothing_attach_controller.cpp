#include "game/body/clothing_attach_controller.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/body/body_part.h"
#include "game/body/body_part_state.h"
#include "game/body/character.h"

namespace bb::game {

void ClothingAttachController::declare(Fields& f) {
  f.field("spriteSets", &ClothingAttachController::spriteSets)
      .field("used", &ClothingAttachController::used)
      .field("flipUpperLeg", &ClothingAttachController::flipUpperLeg)
      .field("headAttach", &ClothingAttachController::headAttach);
}

void ClothingAttachController::apply(Character* targetController) {
  if (used || !targetController || targetController->dressed()) return;
  // No set for this character: the item stays for someone it fits.
  int index = targetController->clothingIndex();
  if (index < 0 || static_cast<std::size_t>(index) >= spriteSets.size()) return;
  used = true;
  targetController->applyCloth(*this);
  engine().destroy(object());
}

void ClothingAttachController::passThrough(Character& character) {
  PhysicsWorld& world = engine().system<PhysicsWorld>();
  const std::vector<Collider*> own = object().getComponentsInChildren<Collider>(true);
  for (Collider* theirs : character.object().getComponentsInChildren<Collider>(true))
    for (Collider* mine : own) world.ignoreCollision(*mine, *theirs, true);
}

void ClothesTriggerPart::touched(SceneObject* other) {
  if (!other || !controller) return;
  BodyPart* part = other->getComponent<BodyPart>();
  if (!part) return;
  Character* character = other->getComponentInParent<Character>(true);
  // Someone already dressed cannot take it: rather than rest on their head or shoulders, where
  // a grab would drag them along, it falls past them and lies about as a loose object.
  if (character && character->dressed()) {
    if (!controller->used) controller->passThrough(*character);
    return;
  }
  if (!part->currentState) return;
  // Through a reference: typeid of *shared_ptr would be an expression evaluated for its effects.
  const BodyPartState& state = *part->currentState;
  if (typeid(state) != typeid(BodyPartFullState)) return;
  controller->apply(character);
}

void ClothesTriggerPart::onCollisionEnter(const Collision& c) {
  touched(c.collider ? &c.collider->object() : c.object);
}

void ClothesTriggerPart::onTriggerEnter(Collider& other) { touched(&other.object()); }

}  // namespace bb::game
