/*
 * Makes the creature components known to the class registry and gives the run report its list of
 * creatures. The report walks bodies rather than controllers, so a body whose controller is gone
 * is still listed, as dead.
 */
#include "game/creatures/creature_classes.h"

#include "engine/physics/rigid_body_2d.h"
#include "engine/platform/run_report.h"
#include "game/body/body_part.h"
#include "game/creatures/bee.h"
#include "game/creatures/leech.h"
#include "game/creatures/piranha.h"

#include <cmath>

namespace bb::game {

void registerCreatureClasses() {
  ClassRegistry::global().add<AnimalBody>().add<BeeController>().add<LeechController>().add<PiranhaController>();
}

namespace {
using Json = RunReport::Json;
// Keeps six decimals: 1.23456789 becomes 1.234568.
double rounded(double v) { return std::round(v * 1e6) / 1e6; }
}  // namespace

void addCreatureReportSection(Engine& engine) {
  Engine* e = &engine;
  // The callback keeps a bare engine pointer and looks the bodies up anew on each call, so the
  // engine must outlive the section.
  engine.system<RunReport>().addSection("creatures", [e] {
    Json list = Json::array();
    for (AnimalBody* body : e->findObjectsOfType<AnimalBody>()) {
      if (body->kind().empty()) continue;  // not yet started
      AnimalController* c = body->getComponentInParent<AnimalController>(true);
      Json j;
      j["kind"] = body->kind();
      j["alive"] = c != nullptr;
      j["state"] = c && c->currentState ? Json(c->currentState->name()) : Json("dead");
      BodyPart* target = c ? c->lastTarget() : nullptr;
      j["target"] = target ? Json(target->object().name()) : Json();
      const glm::vec2 p = body->rb ? body->rb->position() : body->transform().position2();
      j["position"] = Json::array({rounded(p.x), rounded(p.y)});
      // The cast of a null controller gives null, so a dead leech has no growth entry.
      if (auto* leech = dynamic_cast<LeechController*>(c)) j["growth"] = rounded(leech->scaled());
      list.push_back(j);
    }
    return list;
  });
}

}  // namespace bb::game
