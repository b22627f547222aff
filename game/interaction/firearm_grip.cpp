/*
 * Connects guns to the player's hand: touches go to the gun being held, and a gun can ask about or
 * change the hold through this component. The gun is looked up anew at each touch, so changing
 * weapons needs no new subscription.
 */
#include "game/interaction/firearm_grip.h"

#include "engine/physics/rigid_body_2d.h"
#include "game/interaction/interactor_controller.h"
#include "game/interaction/item_bar_controller.h"
#include "game/interaction/touch_event_manager.h"
#include "game/weapons/ranged_weapon.h"

namespace bb::game {
namespace {

// The gun the hand holds, if it holds one.
RangedWeapon* heldGun(Engine& e) {
  // Gives null when there is no hand, when it holds nothing, or when the held object has no
  // RangedWeapon; the touch is then dropped.
  InteractorController* hand = InteractorController::existing(e);
  if (!hand || !hand->holdingObject) return nullptr;
  return hand->holdingObject->object().getComponent<RangedWeapon>();
}

}  // namespace

// Without a touch manager the answer is the world origin, which a caller can't tell from a real
// touch there.
glm::vec2 FirearmGrip::firstPointWorld() const {
  TouchEventManager* tm = TouchEventManager::existing(engine());
  return tm ? glm::vec2(tm->firstPointInWorldPoint()) : glm::vec2(0, 0);
}

glm::vec2 FirearmGrip::secondPointWorld() const {
  TouchEventManager* tm = TouchEventManager::existing(engine());
  return tm ? glm::vec2(tm->secondPointInWorldPoint()) : glm::vec2(0, 0);
}

// The full qualification is needed because this member hides the free function of the same name;
// an unqualified call with two arguments would not compile.
glm::vec2 FirearmGrip::screenToWorld(glm::vec2 screen) const { return ::bb::game::screenToWorld(engine(), screen); }

// Compares identity, so another body of the same weapon does not count as held.
bool FirearmGrip::isHolding(const Rigidbody2D& body) const {
  InteractorController* hand = InteractorController::existing(engine());
  return hand && hand->holdingObject.get() == &body;
}

void FirearmGrip::keepHold(Rigidbody2D& body) {
  if (InteractorController* hand = InteractorController::existing(engine())) hand->keepHold(&body);
}

void FirearmGrip::unhold(Rigidbody2D& body) {
  if (InteractorController* hand = InteractorController::existing(engine())) hand->unhold(&body);
}

void FirearmGrip::clearSelectedItem() {
  if (ItemBarController* bar = ItemBarController::existing(engine())) bar->clearSelected();
}

// Without a touch manager nothing is subscribed and guns get no touches from here. Each handler
// tests self before it looks for the gun, so events that arrive after this component is gone do
// nothing.
void FirearmGrip::onStart() {
  TouchEventManager* tm = TouchEventManager::instance(engine());
  if (!tm) return;
  Engine* e = &engine();
  Ref<FirearmGrip> self(this);
  tm->firstPointDown.add([self, e](glm::vec2 p) {
    if (RangedWeapon* gun = self ? heldGun(*e) : nullptr) gun->onFirstPointDown(p);
  });
  tm->secondPointDown.add([self, e](glm::vec2 p) {
    if (RangedWeapon* gun = self ? heldGun(*e) : nullptr) gun->onSecondPointDown(p);
  });
  tm->firstPointUp.add([self, e](glm::vec2 p) {
    if (RangedWeapon* gun = self ? heldGun(*e) : nullptr) gun->onFirstPointUp(p);
  });
  tm->secondPointUp.add([self, e](glm::vec2 p) {
    if (RangedWeapon* gun = self ? heldGun(*e) : nullptr) gun->onSecondPointUp(p);
  });
}

}  // namespace bb::game
