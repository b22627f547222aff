/*
 * Makes the edit-mode components known to the class registry and describes the current selection
 * as JSON for the run report. The report callback finds the panel, walks its selection and turns
 * each control into one entry, with extra keys for segments and firearms.
 */
#include "game/properties/properties_classes.h"

#include "engine/platform/run_report.h"
#include "game/body/body_part.h"
#include "game/body/body_part_state.h"
#include "game/properties/grid_mesh.h"
#include "game/properties/properties_controls.h"
#include "game/properties/properties_panel_controller.h"
#include "game/properties/property_editors.h"

namespace bb::game {

using Json = RunReport::Json;

void registerPropertiesClasses() {
  ClassRegistry::global()
      .add<PropertiesPanelController>()
      .add<SelectableObject>()
      .add<MeleeWeaponObject>()
      .add<RangedWeaponObject>()
      .add<PercentPropertiesController>()
      .add<ColorPropertiesController>()
      .add<SetColorButton>()
      .add<BodyMaterialPropertiesController>()
      .add<RotatePropertiesController>()
      .add<GridMesh>();
}

namespace {

const char* kindName(uint8_t kind) {
  switch (kind) {
    case static_cast<uint8_t>(SelectedKind::Segment):
      return "segment";
    case static_cast<uint8_t>(SelectedKind::Melee):
      return "melee";
    case static_cast<uint8_t>(SelectedKind::Ranged):
      return "ranged";
    default:
      return "other";
  }
}

// Size, gravity and colour are the values last set through the control, while rotation, scale and
// position are read from the transform. An object set to 150 and then flipped therefore reports
// size 150 with scale [-1.5, 1.5].
Json entryOf(PropertiesControl& c) {
  Component& comp = c.selectedType();
  const uint8_t kind = PropertiesPanelController::kindOf(c);
  const Color col = c.color();
  const Transform& t = comp.transform();
  Json j;
  j["name"] = comp.name();
  j["kind"] = kindName(kind);
  j["size"] = c.size();
  j["gravity"] = c.gravity();
  j["color"] = Json::array({col.r, col.g, col.b, col.a});
  j["rotation"] = t.rotation();
  j["scale"] = Json::array({t.localScale().x, t.localScale().y});
  j["position"] = Json::array({t.position().x, t.position().y});
  if (kind == static_cast<uint8_t>(SelectedKind::Segment)) {
    j["material"] = static_cast<int>(c.bodyMaterial());
    BodyPart* part = comp.getComponent<BodyPart>();
    // Null, not 0, when there is no body part or state, so a reader can tell it from a health of
    // zero.
    j["health"] = part && part->currentState ? Json(part->currentState->currentHealth()) : Json();
  }
  if (kind == static_cast<uint8_t>(SelectedKind::Ranged)) {
    j["fireRate"] = c.bulletFireRate();
    j["bulletSpeed"] = c.bulletSpeed();
    j["bulletSize"] = c.bulletSize();
  }
  return j;
}

}  // namespace

void addEditModeReportSection(Engine& engine) {
  Engine* e = &engine;
  // The callback keeps a plain pointer, so the engine must outlive its use. The panel is looked up
  // at each call; without one, active is false and the list is empty. selection() also drops
  // destroyed objects from the panel's list.
  engine.system<RunReport>().addSection("editMode", [e] {
    Json j;
    PropertiesPanelController* panel = PropertiesPanelController::existing(*e);
    j["active"] = panel && panel->propertiesActive;
    Json list = Json::array();
    if (panel)
      for (PropertiesControl* c : panel->selection()) list.push_back(entryOf(*c));
    j["selected"] = list;
    return j;
  });
}

}  // namespace bb::game
