#include "game/body/clothing_attach_controller.h"

#include "engine/physics/collider.h"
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

void ClothesTriggerPart::touched(SceneObject* other) {
  if (!other || !controller) return;
  BodyPart* part = other->getComponent<BodyPart>();
  if (!part || !part->currentState) return;
  // Through a reference: typeid of *shared_ptr would be an expression evaluated for its effects.
  const BodyPartState& state = *part->currentState;
  if (typeid(state) != typeid(BodyPartFullState)) return;
  controller->apply(other->getComponentInParent<Character>(true));
}

void ClothesTriggerPart::onCollisionEnter(const Collision& c) {
  touched(c.collider ? &c.collider->object() : c.object);
}

void ClothesTriggerPart::onTriggerEnter(Collider& other) { touched(&other.object()); }

}  // namespace bb::game
