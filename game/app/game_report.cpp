/*
 * Adds the game's sections to the engine's RunReport, each as a callback that gathers its data and
 * returns it as JSON when the report asks. Objects and characters are identified through
 * GameStats' spawn records, with the scene object's own name as the fallback. A character's
 * segments are walked on its template and matched by path to the live ones, so lost limbs still
 * get an entry. The callbacks keep a plain pointer to the engine, which must therefore outlive
 * their last call; the seed is copied instead.
 */
#include "game/app/game_report.h"

#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/platform/run_report.h"
#include "game/app/power_hud.h"
#include "game/app/scene_controller.h"
#include "game/body/body_part.h"
#include "game/body/body_part_state.h"
#include "game/body/body_texture_handle.h"
#include "game/body/game_stats.h"
#include "game/creatures/creature_classes.h"
#include "game/environment/rope_controller.h"
#include "game/machines/explosion_log.h"
#include "game/machines/machine_classes.h"
#include "game/properties/properties_classes.h"
#include "game/ragdoll/ragdoll_controller.h"
#include "game/ragdoll/ragdoll_weapon.h"
#include "game/weapons/melee_stats.h"
#include "game/weapons/shot_log.h"

#include <algorithm>
#include <cmath>

namespace bb::game {
namespace {

using Json = RunReport::Json;

// Rounded to a micrometre, so reports compare as text across runs and read without noise.
double rounded(double v) { return std::round(v * 1e6) / 1e6; }
Json vec(glm::vec2 v) { return Json::array({rounded(v.x), rounded(v.y)}); }

// Bodies keep turning past a full turn; the report reads -180 up to 180.
double angle(float degrees) { return rounded(std::remainder(static_cast<double>(degrees), 360.0)); }

// The root's own body wins over one below it. Null when there is neither, and objectEntry then
// reads the transform instead.
Rigidbody2D* mainBody(SceneObject& root) {
  if (Rigidbody2D* rb = root.getComponent<Rigidbody2D>()) return rb;
  return root.getComponentInChildren<Rigidbody2D>();
}

// Where the item came from, for anything the report lists.
void addOrigin(Json& j, Engine& engine, SceneObject& root) {
  // Null for anything without a spawn record, such as a character that belongs to a map. The item
  // is then the object's name and the template is JSON null, so both keys are present either way.
  const SpawnedObject* s = GameStats::of(engine).spawnedAs(root);
  j["item"] = s ? s->item : root.name();
  j["template"] = s ? Json(s->templateRef.path) : Json();
}

Json objectEntry(Engine& engine, SceneObject& root) {
  Json j;
  addOrigin(j, engine, root);
  const SpawnedObject* s = GameStats::of(engine).spawnedAs(root);
  j["piece"] = s && s->piece;
  const Collider* collider = root.getComponent<Collider>();
  j["debris"] = collider && collider->isDebris();
  // Without a body nothing can move the object through physics, so it is reported at its
  // transform, with zero velocity and asleep.
  if (Rigidbody2D* rb = mainBody(root)) {
    j["position"] = vec(rb->position());
    j["angle"] = angle(rb->rotation());
    j["velocity"] = vec(rb->velocity());
    j["asleep"] = rb->isSleeping();
  } else {
    j["position"] = vec(root.transform().position2());
    j["angle"] = angle(root.transform().rotation());
    j["velocity"] = vec({0, 0});
    j["asleep"] = true;
  }
  return j;
}

// The first match wins, so a part on its way out reads "destroyed" whatever state it still holds.
// A part with no state object fails all three casts and reads "full".
const char* stateName(const BodyPart& part) {
  if (part.isBeingDestroyed() || part.object().isDestroying()) return "destroyed";
  const BodyPartState* s = part.currentState.get();
  if (dynamic_cast<const BodyPartPiecedState*>(s)) return "pieced";
  if (dynamic_cast<const BodyPartCutState*>(s)) return "cut";
  if (dynamic_cast<const BodyPartHurtState*>(s)) return "hurt";
  return "full";
}

// A null `live` means the segment was not found in the character. `hasHinge` says whether the
// segment started with a hinge, as far as the caller can tell, which separates a limb that lost
// its hinge from one that never had any.
Json segmentEntry(const std::string& name, const BodyPart* live, bool hasHinge) {
  Json j;
  j["name"] = name;
  const bool gone = !live || live->isBeingDestroyed() || live->object().isDestroying();
  j["state"] = gone ? "destroyed" : stateName(*live);
  j["health"] = gone || !live->currentState ? 0 : live->currentState->currentHealth();
  // The hips hang from nothing: they count as attached while they exist.
  bool attached = !gone;
  // A limb whose template has a hinge reads false once the live hinge is missing or disabled; a
  // segment without one in the template skips this test and stays true while it exists.
  if (!gone && hasHinge) {
    const HingeJoint2D* hinge = live->getComponent<HingeJoint2D>();
    attached = hinge && hinge->isActiveAndEnabled();
  }
  j["attached"] = attached;
  const BodyTextureHandle* texture = gone ? nullptr : live->textureHandle.get();
  j["frozen"] = texture && texture->iceBodyProcessing;
  // Acid has reached the segment (a pool, an acid room's rain): it takes no health, only the look.
  j["acid"] = !gone && live->textureHandle && live->textureHandle->acidApplied;
  return j;
}

Json characterEntry(Engine& engine, RagdollController& character) {
  SceneObject& root = character.object();
  Json j;
  addOrigin(j, engine, root);
  j["alive"] = character.isAlive;
  // Stays JSON null when the character holds nothing.
  Json held;
  if (RagdollWeapon* w = character.currentWeapon.get()) {
    const SpawnedObject* item = GameStats::of(engine).spawnedAs(w->object());
    held = item ? item->item : w->object().name();
  }
  j["heldItem"] = held;
  j["weaponsTaken"] = character.weaponsTaken;
  j["state"] = character.state.empty() ? Json() : Json(character.state);
  j["attackUpdater"] = character.attackUpdater.empty() ? Json() : Json(character.attackUpdater);
  j["blowsDealt"] = character.blowsDealt;
  Json segments = Json::array();
  // The template lists every segment the character started with, so one that was destroyed
  // (and is gone from the scene) is still reported, as destroyed.
  const SpawnedObject* s = GameStats::of(engine).spawnedAs(root);
  const SceneObject* proto = s ? engine.prototype(s->templateRef) : nullptr;
  if (proto) {
    for (const BodyPart* p : proto->getComponentsInChildren<BodyPart>(true)) {
      // The path is relative to the template's root, so the same path is looked up under the live
      // root. A segment moved elsewhere in the hierarchy is not found there and reads "destroyed".
      const std::string path = p->object().pathFrom(*proto);
      SceneObject* liveObject = root.find(path);
      const BodyPart* live = liveObject ? liveObject->getComponent<BodyPart>() : nullptr;
      segments.push_back(segmentEntry(p->object().name(), live, p->getComponent<HingeJoint2D>() != nullptr));
    }
  } else {
    // With no template to compare against, only the segments still in the scene can be listed.
    for (const BodyPart* p : root.getComponentsInChildren<BodyPart>(true))
      segments.push_back(segmentEntry(p->object().name(), p, p->getComponent<HingeJoint2D>() != nullptr));
  }
  j["segments"] = std::move(segments);
  return j;
}

}  // namespace

void addGameReportSections(Engine& engine, uint64_t seed) {
  RunReport& report = engine.system<RunReport>();
  // The callbacks outlive this call, so they copy this pointer.
  Engine* e = &engine;
  report.addSection("map", [e] {
    const int index = SceneController::currentMap(*e);
    Json j;
    j["index"] = index;
    SceneController* maps = SceneController::existing(*e);
    // The index is at least 0 but is clamped to the last map only when the controller has maps.
    // The size test covers an empty list, and an empty slot also gives a null name.
    const bool named = maps && index < static_cast<int>(maps->totalMaps.size()) && maps->totalMaps[index];
    j["name"] = named ? Json(maps->totalMaps[index]->name()) : Json();
    return j;
  });
  report.addSection("seed", [seed] { return Json(seed); });
  report.addSection("counters", [e] {
    const GameCounters& c = GameStats::of(*e).counters();
    return Json{{"itemsSpawned", c.itemsSpawned},
                {"itemsErased", c.itemsErased},
                {"objectsDestroyed", c.objectsDestroyed},
                {"blows", c.blows},
                {"shots", c.shots},
                {"explosions", c.explosions},
                {"charactersKilled", c.charactersKilled},
                {"coins", c.coins}};
  });
  report.addSection("shots", [e] {
    // Starts as an object so that a run without shots reports {} and not null.
    Json byKind = Json::object();
    for (const auto& [kind, n] : ShotLog::of(*e).byKind()) byKind[kind] = n;
    return byKind;
  });
  report.addSection("objects", [e] {
    Json list = Json::array();
    for (const SpawnedObject& s : GameStats::of(*e).spawned()) list.push_back(objectEntry(*e, *s.object));
    return list;
  });
  report.addSection("characters", [e] {
    Json list = Json::array();
    // Spawned ones in spawn order, then any other (a test's or a map's own).
    std::vector<RagdollController*> seen;
    // Looks for the controller on the spawned root alone; one deeper down is picked up by the
    // second pass.
    for (const SpawnedObject& s : GameStats::of(*e).spawned())
      if (RagdollController* c = s.object->getComponent<RagdollController>()) {
        list.push_back(characterEntry(*e, *c));
        seen.push_back(c);
      }
    // This search also returns the characters listed above, so `seen` keeps them from appearing
    // twice.
    for (RagdollController* c : e->findObjectsOfType<RagdollController>())
      if (!c->object().isDestroying() && std::find(seen.begin(), seen.end(), c) == seen.end())
        list.push_back(characterEntry(*e, *c));
    return list;
  });
  report.addSection("explosions", [e] {
    Json list = Json::array();
    for (const BlastRecord& b : ExplosionLog::of(*e).blasts())
      list.push_back({{"kind", b.kind}, {"time", rounded(b.time)}, {"position", vec(b.position)}});
    // The count comes from GameStats' counter, not from the length of the list.
    return Json{{"count", GameStats::of(*e).counters().explosions}, {"blasts", std::move(list)}};
  });
  addPowersReportSection(engine);
  addRopeReportSection(engine);
  MeleeStats::addReportSection(engine);
  addEditModeReportSection(engine);
  addMachineReportSection(engine);
  addCreatureReportSection(engine);
}

}  // namespace bb::game
