#include "game/body/clothing_attach_controller.h"

#include "engine/physics/collider.h"
#include "game/body/body_path.h"
#include "game/body/body_path_state.h"
#include "game/ragdoll/ragdoll_controller.h"

namespace bb::game {

void ClothingAttachController::declare(Fields& f) {
  f.field("spriteDatas", &ClothingAttachController::spriteDatas)
      .field("uesed", &ClothingAttachController::uesed)
      .field("flipUpperLeg", &ClothingAttachController::flipUpperLeg)
      .field("headAttach", &ClothingAttachController::headAttach);
}

void ClothingAttachController::Apply(RagdollController* targetController) {
  if (uesed || !targetController || targetController->clothApplied) return;
  // No set for this character: the item stays for someone it fits.
  int index = targetController->CharacterIndex;
  if (index < 0 || static_cast<std::size_t>(index) >= spriteDatas.size()) return;
  uesed = true;
  targetController->ApplyCloth(*this);
  engine().destroy(object());
}

void ClotherTriggerPath::touched(SceneObject* other) {
  if (!other || !controller) return;
  BodyPath* part = other->getComponent<BodyPath>();
  if (!part || !part->currentState) return;
  // Through a reference: typeid of *shared_ptr would be an expression evaluated for its effects.
  const BodyPathState& state = *part->currentState;
  if (typeid(state) != typeid(BodyFullPathState)) return;
  controller->Apply(other->getComponentInParent<RagdollController>(true));
}

void ClotherTriggerPath::onCollisionEnter(const Collision& c) {
  touched(c.collider ? &c.collider->object() : c.object);
}

void ClotherTriggerPath::onTriggerEnter(Collider& other) { touched(&other.object()); }

}  // namespace bb::game
