/*
 * Applies the panel's values to real objects: transforms, rigid bodies, sprites, body parts and
 * guns. A control gathers its references once in take(), and methods that need them call it first,
 * so a control can be used before its onStart. Setters also remember the value given, which is
 * what the getters return. Segments additionally keep the original material, hinge anchor and
 * health as the base for resets and percentages. Weapons apply colour and gravity to a whole list
 * of sprites and bodies, and firearms pass gun settings on to their RangedProperties.
 */
#include "game/properties/properties_controls.h"

#include "engine/core/log.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/sprite_renderer.h"
#include "game/body/body_part.h"
#include "game/body/body_part_state.h"
#include "game/body/ranged_properties.h"
#include "game/properties/properties_panel_controller.h"
#include "game/properties/selection_marker.h"

#include <cmath>

namespace bb::game {

// Starts at the object itself and climbs, so a hit on a child body of a weapon finds the control
// on its root. On one object, the first matching component wins.
PropertiesControl* findPropertiesControl(SceneObject& object) {
  for (SceneObject* o = &object; o; o = o->parent())
    for (const auto& c : o->components())
      if (auto* p = dynamic_cast<PropertiesControl*>(c.get())) return p;
  return nullptr;
}

namespace {

Color markerColor(Engine& e) {
  PropertiesPanelController* panel = PropertiesPanelController::existing(e);
  return panel ? panel->selectedColor : PropertiesPanelController::kDefaultSelectedColor;
}

// Scale s on x and y, the sign of x kept so that a flipped object stays flipped.
void scaleTo(Transform& t, float s) {
  // The scale is absolute, not multiplied into the old one: 50 on a flipped object gives x -0.5
  // and y 0.5, whatever its size was before. z is left alone.
  const glm::vec3 old = t.localScale();
  t.setLocalScale(glm::vec3(old.x < 0 ? -s : s, s, old.z));
}

void mirror(Transform& t) {
  const glm::vec3 s = t.localScale();
  t.setLocalScale(glm::vec3(-s.x, s.y, s.z));
}

// Matches by name on the object or an ancestor. It keeps marker sprites out of a weapon's
// renderers, where setColor would tint them and onSelected would give them markers of their own.
bool isMarker(const SceneObject& o) {
  for (const SceneObject* p = &o; p; p = p->parent())
    if (p->name() == "SelectionMarker") return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------- segments

void SelectableObject::declare(Fields& f) {
  f.field("currentPath", &SelectableObject::currentPath)
      .field("currentHealth", &SelectableObject::currentHealth)
      .field("rootMaterial", &SelectableObject::rootMaterial)
      .field("rb", &SelectableObject::rb)
      .field("renderer", &SelectableObject::renderer)
      .field("scaledGravity", &SelectableObject::scaledGravity)
      .field("lastChangedColor", &SelectableObject::lastChangedColor)
      .field("joinAnchor", &SelectableObject::joinAnchor)
      .field("joint", &SelectableObject::joint)
      .field("scaledSize", &SelectableObject::scaledSize)
      .field("selectedVisible", &SelectableObject::selectedVisible);
}

void SelectableObject::onStart() { take(); }

// Runs its body once. rootMaterial and joinAnchor must be copied before a setter changes the
// originals, which is why setBodyMaterial and setSize call this before they write.
void SelectableObject::take() {
  if (taken_) return;
  taken_ = true;
  currentPath = getComponent<BodyPart>();
  rb = getComponent<Rigidbody2D>();
  renderer = getComponent<SpriteRenderer>();
  joint = getComponent<HingeJoint2D>();
  if (currentPath) {
    rootMaterial = currentPath->material;
    if (currentPath->currentState) currentHealth = currentPath->currentState->currentHealth();
  }
  if (joint) joinAnchor = joint->anchor;
}

void SelectableObject::onSelected() {
  take();
  if (!selectedVisible && renderer) selectedVisible = createSelectionMarker(*renderer, markerColor(engine()));
  if (selectedVisible) selectedVisible->setActive(true);
  // Read again at each call, so the base of the health editor moves: a segment cut from 200 to 100
  // and selected again has 100 as its 100 %, and resetHealth then returns it to 100. The panel
  // also calls this on objects already selected when another one joins them.
  if (currentPath && currentPath->currentState) currentHealth = currentPath->currentState->currentHealth();
}

void SelectableObject::onUnselected() {
  if (selectedVisible) selectedVisible->setActive(false);
}

void SelectableObject::setSize(int percent) {
  take();
  const float s = static_cast<float>(percent) / 100.0f;
  scaleTo(transform(), s);
  // Computed from the saved anchor, not the present one: 200 % gives joinAnchor x 1.01 however
  // often it is applied.
  if (joint) joint->anchor = joinAnchor * (1 + (s - 1) / 100);
  scaledSize = static_cast<float>(percent);
}

void SelectableObject::flip() { mirror(transform()); }

void SelectableObject::setColor(Color c) {
  take();
  if (renderer) renderer->color = c;
  lastChangedColor = c;
}

void SelectableObject::setGravity(float percent) {
  take();
  if (rb) rb->setGravityScale(percent / 100.0f);
  scaledGravity = percent;
}

BodyMaterial SelectableObject::bodyMaterial() const {
  return currentPath ? currentPath->material : BodyMaterial::Human;
}

void SelectableObject::setBodyMaterial(BodyMaterial material) {
  take();
  if (currentPath) currentPath->material = material;
}

void SelectableObject::resetMaterial() {
  take();
  if (currentPath) currentPath->material = rootMaterial;
}

void SelectableObject::setHealth(float percent) {
  take();
  if (!currentPath || !currentPath->currentState) return;
  // The cast drops the fraction: 50 % of 75 is 37. currentHealth itself is not changed, so
  // successive percentages all refer to the same base.
  const int health = static_cast<int>(percent / 100.0f * static_cast<float>(currentHealth));
  currentPath->currentState->setCurrentHealth(health);
  // Logs the value read back from the state, not the one requested.
  log::info("{}: health set to {}", name(), currentPath->currentState->currentHealth());
}

void SelectableObject::resetHealth() {
  take();
  if (currentPath && currentPath->currentState) currentPath->currentState->setCurrentHealth(currentHealth);
}

// Turns the rigid body, not the transform; a segment without a body stays as it is.
void SelectableObject::setRotation(float degrees) {
  take();
  if (rb) rb->setRotation(degrees);
}

// ---------------------------------------------------------------- weapons

void WeaponPropertiesBase::onStart() { take(); }

// Collects the bodies and sprites once, so parts added to the weapon later are not in the lists.
// The loops over these lists test each Ref before using it.
void WeaponPropertiesBase::take() {
  if (taken_) return;
  taken_ = true;
  for (Rigidbody2D* b : object().getComponentsInChildren<Rigidbody2D>(true)) rbs.emplace_back(b);
  for (SpriteRenderer* r : object().getComponentsInChildren<SpriteRenderer>(true))
    if (!isMarker(r->object())) renderers.emplace_back(r);
}

void WeaponPropertiesBase::onSelected() {
  take();
  // Markers are made while the list is empty and reused afterwards, so a change of the panel's
  // selectedColor does not reach markers that already exist.
  if (selectedVisibles.empty()) {
    const Color c = markerColor(engine());
    for (const Ref<SpriteRenderer>& r : renderers)
      if (r)
        if (SceneObject* m = createSelectionMarker(*r, c)) selectedVisibles.emplace_back(m);
  }
  for (const Ref<SceneObject>& m : selectedVisibles)
    if (m) m->setActive(true);
}

void WeaponPropertiesBase::onUnselected() {
  for (const Ref<SceneObject>& m : selectedVisibles)
    if (m) m->setActive(false);
}

// Needs no take(): scaling the root's transform is enough, and no collected reference is used.
void WeaponPropertiesBase::setSize(int percent) {
  scaleTo(transform(), static_cast<float>(percent) / 100.0f);
  scaledSize = static_cast<float>(percent);
}

void WeaponPropertiesBase::flip() { mirror(transform()); }

void WeaponPropertiesBase::setColor(Color c) {
  take();
  for (const Ref<SpriteRenderer>& r : renderers)
    if (r) r->color = c;
  lastChangedColor = c;
}

void WeaponPropertiesBase::setGravity(float percent) {
  take();
  for (const Ref<Rigidbody2D>& b : rbs)
    if (b) b->setGravityScale(percent / 100.0f);
  scaledGravity = percent;
}

void WeaponPropertiesBase::setRotation(float degrees) {
  take();
  for (const Ref<Rigidbody2D>& b : rbs)
    if (b) {
      // Stops after the first body that still exists. If the first entry is null, the next live
      // one is turned instead.
      b->setRotation(degrees);
      return;
    }
}

// Searches this object's own components, not its children, and does so at each call. Without a
// match the setters change nothing and the getters give the neutral factor 1.
RangedProperties* RangedWeaponObject::rangedProperties() const {
  for (const auto& c : object().components())
    if (auto* r = dynamic_cast<RangedProperties*>(c.get())) return r;
  return nullptr;
}

void RangedWeaponObject::setShootDuration(float percent) {
  if (RangedProperties* r = rangedProperties()) r->setShootDuration(percent);
}

float RangedWeaponObject::bulletFireRate() const {
  RangedProperties* r = rangedProperties();
  return r ? r->bulletFireRate() : 1;
}

void RangedWeaponObject::setBulletSpeed(float percent) {
  log::info("{}: bullet speed set to {}", name(), percent);
  if (RangedProperties* r = rangedProperties()) r->setBulletSpeed(percent);
}

float RangedWeaponObject::bulletSpeed() const {
  RangedProperties* r = rangedProperties();
  return r ? r->bulletSpeed() : 1;
}

void RangedWeaponObject::setBulletSize(float percent) {
  if (RangedProperties* r = rangedProperties()) r->setBulletSize(percent);
}

float RangedWeaponObject::bulletSize() const {
  RangedProperties* r = rangedProperties();
  return r ? r->bulletSize() : 1;
}

}  // namespace bb::game
