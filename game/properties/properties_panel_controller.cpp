/*
 * Runs edit mode: it freezes the physics world, lets the player pick objects by click or by
 * dragging a rectangle, and opens editors for them. Picking fills currentSelectedObjects, and
 * showSelectPanel then derives the kinds present, the buttons to offer and the panel's place from
 * that list. isInControl marks an open editor and blocks rectangle selection; isSelecting marks a
 * rectangle in progress and links update, which tracks the finger, to fixedUpdate, which queries
 * physics. Leaving edit mode clears the selection, restores gravity and the hidden UI, and sets
 * the world running again.
 */
#include "game/properties/properties_panel_controller.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/rect_transform.h"
#include "game/properties/properties_control.h"
#include "game/properties/properties_controls.h"

#include <box2d/b2_world.h>

#include <glm/common.hpp>

#include <algorithm>

namespace bb::game {

namespace {

// Kinds are combined with bitwise or, so these masks rely on each SelectedKind being a bit of its
// own. 7 covers the three lowest bits.
constexpr uint8_t kAllKinds = 7;
constexpr uint8_t kSegmentOnly = static_cast<uint8_t>(SelectedKind::Segment);
constexpr uint8_t kRangedOnly = static_cast<uint8_t>(SelectedKind::Ranged);
constexpr uint8_t kWeapons = static_cast<uint8_t>(SelectedKind::Melee) | kRangedOnly;

// The zero vector stands for "not set yet" in lastGravity and initialMousePosition. Comparing the
// squared length with 1e-10 means a length below 0.00001 counts as zero.
bool unset(glm::vec2 v) { return v.x * v.x + v.y * v.y < 1e-10f; }

void setActive(const Ref<SceneObject>& o, bool on) {
  if (o) o->setActive(on);
}

}  // namespace

// Binds the panels, buttons and settings by name. Running state such as hiddenUi_, lastGravity and
// isSelecting is not listed.
void PropertiesPanelController::declare(Fields& f) {
  f.field("propertiesActive", &PropertiesPanelController::propertiesActive)
      .field("gridObjects", &PropertiesPanelController::gridObjects)
      .field("selectPanel", &PropertiesPanelController::selectPanel)
      .field("scalePanel", &PropertiesPanelController::scalePanel)
      .field("colorPanel", &PropertiesPanelController::colorPanel)
      .field("gravityPanel", &PropertiesPanelController::gravityPanel)
      .field("materialPanel", &PropertiesPanelController::materialPanel)
      .field("healthPanel", &PropertiesPanelController::healthPanel)
      .field("rotationPanel", &PropertiesPanelController::rotationPanel)
      .field("spinSpeedPanel", &PropertiesPanelController::spinSpeedPanel)
      .field("fireRatePanel", &PropertiesPanelController::fireRatePanel)
      .field("bulletSizePanel", &PropertiesPanelController::bulletSizePanel)
      .field("bulletSpeedPanel", &PropertiesPanelController::bulletSpeedPanel)
      .field("scaleButton", &PropertiesPanelController::scaleButton)
      .field("flipButton", &PropertiesPanelController::flipButton)
      .field("colorButton", &PropertiesPanelController::colorButton)
      .field("gravityButton", &PropertiesPanelController::gravityButton)
      .field("materialButton", &PropertiesPanelController::materialButton)
      .field("healthButton", &PropertiesPanelController::healthButton)
      .field("rotationButton", &PropertiesPanelController::rotationButton)
      .field("spinSpeedButton", &PropertiesPanelController::spinSpeedButton)
      .field("fireRateButton", &PropertiesPanelController::fireRateButton)
      .field("bulletSizeButton", &PropertiesPanelController::bulletSizeButton)
      .field("bulletSpeedButton", &PropertiesPanelController::bulletSpeedButton)
      .field("totalDisableObjects", &PropertiesPanelController::totalDisableObjects)
      .field("rect", &PropertiesPanelController::rect)
      .field("selectedColor", &PropertiesPanelController::selectedColor)
      .field("lineRend", &PropertiesPanelController::lineRend)
      .field("selectMask", &PropertiesPanelController::selectMask)
      .field("multiselectThreshold", &PropertiesPanelController::multiselectThreshold)
      .field("normalUiComponents", &PropertiesPanelController::normalUiComponents);
}

// Starts in the same mode that leaving edit mode restores.
void PropertiesPanelController::onStart() {
  engine().system<PhysicsWorld>().setSimulationMode(SimulationMode::Automatic);
}

// ---------------------------------------------------------------- edit mode

void PropertiesPanelController::stopClicked() {
  PhysicsWorld& world = engine().system<PhysicsWorld>();
  if (!propertiesActive) {
    propertiesActive = true;
    // What was shown comes back on leaving; a panel the player had closed stays closed.
    hiddenUi_.clear();
    // Objects already inactive are not recorded, so the way out switches on just what was switched
    // off here.
    for (const Ref<SceneObject>& o : normalUiComponents)
      if (o && o->activeSelf()) {
        hiddenUi_.push_back(o);
        o->setActive(false);
      }
    // Only the first time: a map's own gravity is what every exit brings back.
    if (unset(lastGravity)) lastGravity = world.gravity();
    // Comes before the events, so listeners find the world already standing still.
    freeze();
    onEditModeEntered.raise();
    for (const Ref<SceneObject>& o : gridObjects) setActive(o, true);
    onEditModeChanged.raise(true);
    return;
  }
  propertiesActive = false;
  for (const Ref<SceneObject>& o : hiddenUi_) setActive(o, true);
  hiddenUi_.clear();
  world.setGravity(lastGravity);
  // Hides the markers and empties the selection. It does not close an open editor; hideSelectPanel
  // below does that.
  closeProperties();
  // The rotation editor may have let things move: everything starts again from rest.
  stopBodies();
  world.setSimulationMode(SimulationMode::Automatic);
  hideSelectPanel();
  for (const Ref<SceneObject>& o : gridObjects) setActive(o, false);
  isSelecting = false;
  multiselectDelta = 0;
  initialMousePosition = {0, 0};
  if (lineRend) lineRend->setEnabled(false);
  // Raised last, when the physics mode, grid and drag state are already back to normal.
  onEditModeChanged.raise(false);
}

void PropertiesPanelController::stopBodies() {
  for (Rigidbody2D* b : engine().findObjectsOfType<Rigidbody2D>()) {
    b->setVelocity({0, 0});
    b->setAngularVelocity(0);
  }
  // Forces that components kept adding while the world stood still would all act in the first
  // step afterwards.
  PhysicsWorld& world = engine().system<PhysicsWorld>();
  world.b2().ClearForces();
}

// Manual mode alone would keep the velocities, and bodies would carry on with them once stepping
// resumes; stopBodies removes them.
void PropertiesPanelController::freeze() {
  engine().system<PhysicsWorld>().setSimulationMode(SimulationMode::Manual);
  stopBodies();
}

// ---------------------------------------------------------------- editors

void PropertiesPanelController::openEditor(const Ref<SceneObject>& panel) {
  isInControl = true;
  hideSelectPanel();
  setActive(panel, true);
}

void PropertiesPanelController::gotoResize() { openEditor(scalePanel); }
void PropertiesPanelController::color() { openEditor(colorPanel); }
void PropertiesPanelController::gravity() { openEditor(gravityPanel); }
void PropertiesPanelController::material() { openEditor(materialPanel); }
void PropertiesPanelController::health() { openEditor(healthPanel); }
void PropertiesPanelController::changeSpinSpeed() { openEditor(spinSpeedPanel); }
void PropertiesPanelController::changeFireRate() { openEditor(fireRatePanel); }
void PropertiesPanelController::changeBulletSpeed() { openEditor(bulletSpeedPanel); }
void PropertiesPanelController::changeBulletSize() { openEditor(bulletSizePanel); }

void PropertiesPanelController::rotate() {
  openEditor(rotationPanel);
  // Unlike the other editors, this one lets the world step while it is open. isInControl is still
  // true when showSelectPanel is called to come back, and that makes it freeze the bodies again.
  engine().system<PhysicsWorld>().setSimulationMode(SimulationMode::Automatic);
}

// Acts at once on the whole selection and opens no editor, so isInControl and the select panel
// stay as they are.
void PropertiesPanelController::flip() {
  for (PropertiesControl* c : selection()) c->flip();
}

// ---------------------------------------------------------------- the select panel

void PropertiesPanelController::hideAllPropertiesPanel() {
  // A new editor panel has to be added to this list too, or it would stay visible when another
  // editor opens or edit mode ends.
  for (const Ref<SceneObject>* p :
       {&scalePanel, &colorPanel, &gravityPanel, &materialPanel, &healthPanel, &rotationPanel, &spinSpeedPanel,
        &fireRatePanel, &bulletSizePanel, &bulletSpeedPanel})
    setActive(*p, false);
}

void PropertiesPanelController::hideSelectPanel() {
  setActive(selectPanel, false);
  hideAllPropertiesPanel();
}

void PropertiesPanelController::closeProperties() {
  isInControl = false;
  setActive(selectPanel, false);
  updateSelected(false);
}

// Tells the kind from the class of the control's component. 0 means none of the three;
// showSelectPanel widens it to kAllKinds and the run report calls it "other".
uint8_t PropertiesPanelController::kindOf(PropertiesControl& control) {
  Component& c = control.selectedType();
  if (dynamic_cast<SelectableObject*>(&c)) return static_cast<uint8_t>(SelectedKind::Segment);
  if (dynamic_cast<RangedWeaponObject*>(&c)) return static_cast<uint8_t>(SelectedKind::Ranged);
  if (dynamic_cast<MeleeWeaponObject*>(&c)) return static_cast<uint8_t>(SelectedKind::Melee);
  return 0;
}

// Takes the union of the selected kinds. Each button carries the mask of kinds its editor suits,
// and buttonFits compares the two. Buttons that are not assigned are skipped and take no slot.
void PropertiesPanelController::showButtonsFor(uint8_t kinds) {
  const std::pair<const Ref<SceneObject>*, uint8_t> fits[] = {
      {&scaleButton, kAllKinds},         {&flipButton, kAllKinds},        {&colorButton, kAllKinds},
      {&gravityButton, kAllKinds},       {&rotationButton, kAllKinds},    {&materialButton, kSegmentOnly},
      {&healthButton, kSegmentOnly},     {&spinSpeedButton, kWeapons},    {&fireRateButton, kRangedOnly},
      {&bulletSpeedButton, kRangedOnly}, {&bulletSizeButton, kRangedOnly}};
  // The buttons shown, in rows of six from the top left; the panel fits around them.
  constexpr float kW = 150, kH = 84, kGap = 10;
  constexpr int kColumns = 6;
  int shown = 0;
  for (auto [button, fit] : fits) {
    if (!*button) continue;
    const bool on = buttonFits(fit, kinds);
    (*button)->setActive(on);
    if (!on) continue;
    if (auto* r = (*button)->getComponent<RectTransform>()) {
      r->anchorMin = r->anchorMax = {0, 1};
      // Positions are button centres measured from the panel's top left corner, with y negative
      // downwards. The seventh button shown (shown = 6) falls in column 0, row 1, at x = 10 + 75 =
      // 85 and y = -(10 + 94 + 42) = -146.
      r->anchoredPosition = {kGap + static_cast<float>(shown % kColumns) * (kW + kGap) + kW / 2,
                             -(kGap + static_cast<float>(shown / kColumns) * (kH + kGap) + kH / 2)};
      r->sizeDelta = {kW, kH};
    }
    // Counts visible buttons only, so hidden ones leave no holes in the rows.
    ++shown;
  }
  if (selectPanel && shown > 0)
    if (auto* r = selectPanel->getComponent<RectTransform>()) {
      // The row count is rounded up: 7 buttons give 6 columns and (7 + 5) / 6 = 2 rows, a panel of
      // 970 by 198.
      const int cols = std::min(shown, kColumns), rows = (shown + kColumns - 1) / kColumns;
      r->sizeDelta = {kGap + static_cast<float>(cols) * (kW + kGap), kGap + static_cast<float>(rows) * (kH + kGap)};
    }
}

// Brings the panel in line with the selection, whether after a click, after a drag or on return
// from an editor. An empty selection hides it instead.
void PropertiesPanelController::showSelectPanel() {
  if (!isNotEmpty()) {
    hideSelectPanel();
    isInControl = false;
    return;
  }
  hideAllPropertiesPanel();
  // On return from an editor the bodies may have been moving, so their velocities are cleared as
  // well. Otherwise setting the mode below is enough.
  if (isInControl) freeze();
  engine().system<PhysicsWorld>().setSimulationMode(SimulationMode::Manual);
  int segments = 0, ranged = 0, melee = 0;
  uint8_t kinds = 0;
  for (PropertiesControl* c : selection()) {
    const uint8_t k = kindOf(*c);
    segments += k == static_cast<uint8_t>(SelectedKind::Segment);
    ranged += k == static_cast<uint8_t>(SelectedKind::Ranged);
    melee += k == static_cast<uint8_t>(SelectedKind::Melee);
    // An object of another kind fits no editor but the ones every kind has.
    kinds |= k ? k : kAllKinds;
  }
  // Must run before showButtonsFor: a button that is also in this list is switched on again there
  // if it fits.
  for (const Ref<SceneObject>& o : totalDisableObjects) setActive(o, false);
  showButtonsFor(kinds);
  // These events fire for a selection of one kind; a mix of segments and weapons raises none of
  // them. Objects of an unknown kind are not counted and do not prevent an event.
  if (segments > 0 && ranged == 0 && melee == 0) onBodyInteractive.raise();
  if (ranged > 0 && segments == 0 && melee == 0) onRangedInteractive.raise();
  if (melee > 0 && segments == 0 && ranged == 0) onMeleeInteractive.raise();
  // Over the selection, inside the band the rectangle allows.
  if (selectPanel && rect) {
    if (auto* panelRect = selectPanel->getComponent<RectTransform>()) {
      glm::vec2 local{0, 0};
      // Without a camera or a usable rectangle, local stays (0, 0). The test on sizeDelta.x also
      // prevents a division by zero just below.
      if (Camera* cam = Camera::main(engine()); cam && !rect->rect().empty() && rect->sizeDelta.x > 0) {
        const glm::vec2 screen = cam->worldToScreenPoint(calculateCentroid());
        // Screen pixels per UI unit: a rectangle 1920 pixels wide with sizeDelta.x 960 gives 2, so
        // a centroid 300 pixels right of the centre puts the panel at x = 150.
        const float scale = rect->rect().width() / rect->sizeDelta.x;
        local = (screen - rect->rect().center()) / scale;
      }
      panelRect->anchoredPosition = {std::clamp(local.x, -500.0f, 500.0f), std::clamp(local.y, 0.0f, 100.0f)};
    }
  }
  setActive(selectPanel, true);
  // Cleared at the end because the freeze above depends on its old value. From here on update
  // accepts a new rectangle.
  isInControl = false;
}

// ---------------------------------------------------------------- the selection

bool PropertiesPanelController::isNotEmpty() {
  std::erase_if(currentSelectedObjects, [](const Ref<Component>& c) { return !c || c->object().isDestroying(); });
  return !currentSelectedObjects.empty();
}

// Returns raw pointers in the order of selection, pruned just before. Use them at once and ask
// again later, since an object may be destroyed in between.
std::vector<PropertiesControl*> PropertiesPanelController::selection() {
  isNotEmpty();
  std::vector<PropertiesControl*> out;
  for (const Ref<Component>& c : currentSelectedObjects)
    if (auto* p = dynamic_cast<PropertiesControl*>(c.get())) out.push_back(p);
  return out;
}

// With true it calls onSelected on the whole list, including objects that were already in it. With
// false it hides the markers and then clears the list; clearing first would leave the markers
// showing.
void PropertiesPanelController::updateSelected(bool select) {
  std::vector<PropertiesControl*> all = selection();
  if (select) {
    for (PropertiesControl* c : all) c->onSelected();
    return;
  }
  for (PropertiesControl* c : all) c->onUnselected();
  currentSelectedObjects.clear();
}

void PropertiesPanelController::addToSelection(PropertiesControl& control) {
  Component* c = &control.selectedType();
  // The rectangle finds the same objects at each physics step, and one object may have several
  // colliders, so repeats must end here without another round of onSelected.
  for (const Ref<Component>& s : currentSelectedObjects)
    if (s.get() == c) return;
  currentSelectedObjects.emplace_back(c);
  updateSelected(true);
}

// The plain average of the positions: (0, 0) and (4, 2) give (2, 1). An empty selection gives (0,
// 0) and avoids dividing by zero.
glm::vec2 PropertiesPanelController::calculateCentroid() {
  std::vector<PropertiesControl*> all = selection();
  glm::vec2 sum{0, 0};
  for (PropertiesControl* c : all) sum += c->propertiesTransform().position2();
  return all.empty() ? sum : sum / static_cast<float>(all.size());
}

void PropertiesPanelController::onSingleClicked(glm::vec2 pos) {
  if (!propertiesActive || !input || input->pressBeganOverUi()) return;
  // A click replaces the old selection, it does not extend it. When nothing selectable is hit, the
  // list stays empty and showSelectPanel hides the panel.
  updateSelected(false);
  if (Rigidbody2D* body = input->bodyAt(pos, selectMask)) {
    PropertiesControl* control = findPropertiesControl(body->object());
    if (!control) {
      showSelectPanel();
      return;
    }
    addToSelection(*control);
  } else {
    updateSelected(false);
  }
  showSelectPanel();
}

// The panel appears when the finger lifts, not while the rectangle is still growing. If no
// rectangle was in progress, the release is ignored.
void PropertiesPanelController::onFirstPointUp(glm::vec2) {
  if (!isSelecting) return;
  if (!input || !input->pressBeganOverUi()) showSelectPanel();
  isSelecting = false;
}

void PropertiesPanelController::update() {
  if (!propertiesActive) return;
  // A selected object destroyed meanwhile (a bleeding segment, say) leaves no panel behind.
  if (!currentSelectedObjects.empty() && !isNotEmpty() && (isInControl || (selectPanel && selectPanel->activeSelf()))) {
    hideSelectPanel();
    isInControl = false;
  }
  if (isInControl) return;
  if (!input || !input->firstPointDown() || input->pressBeganOverUi()) {
    multiselectDelta = 0;
    initialMousePosition = {0, 0};
    if (lineRend) lineRend->setEnabled(false);
    return;
  }
  // The press must be held for a while before a rectangle starts. With a threshold of 0.25 and
  // frames of 0.1 s, the sum reaches 0.3 in the third frame and the rectangle starts in the
  // fourth.
  if (multiselectDelta < multiselectThreshold) {
    multiselectDelta += engine().time().deltaTime;
    isSelecting = false;
    return;
  }
  if (lineRend) lineRend->setEnabled(true);
  const glm::vec2 finger = input->firstPointWorld();
  // The first corner is where the finger is once the hold time is over, not where the press began.
  // It then stays fixed until the reset above.
  if (unset(initialMousePosition)) initialMousePosition = finger;
  currentMousePosition = finger;
  if (lineRend) {
    const glm::vec2 a = initialMousePosition, b = currentMousePosition;
    // Four corners plus the first one again, which closes the outline.
    lineRend->setPositions({a, {a.x, b.y}, b, {b.x, a.y}, a});
  }
  isSelecting = true;
}

// Queries physics while a rectangle is in progress. It only adds, so an object once caught stays
// selected even if the rectangle shrinks away from it.
void PropertiesPanelController::fixedUpdate() {
  if (!isSelecting) return;
  const glm::vec2 centre = (initialMousePosition + currentMousePosition) * 0.5f;
  // The absolute value lets the drag go in any direction: from (1, 5) to (4, 1) the centre is
  // (2.5, 3) and the size (3, 4).
  const glm::vec2 size = glm::abs(currentMousePosition - initialMousePosition);
  for (Collider* c : engine().system<PhysicsWorld>().overlapBoxAll(centre, size, 0, selectMask))
    if (PropertiesControl* control = findPropertiesControl(c->object())) addToSelection(*control);
}

}  // namespace bb::game
