/*
 * Ties the trap machines to the class registry and to the run report. The report callback walks
 * the scene when the section is built, so it lists the machines alive then, and it adds shot and
 * copy counts where a machine has them.
 */
#include "game/machines/machine_classes.h"

#include "engine/platform/run_report.h"
#include "game/machines/button_machines.h"
#include "game/machines/crush_damage.h"
#include "game/machines/laser_controller.h"
#include "game/machines/presence_machines.h"

namespace bb::game {

void registerMachineClasses() {
  ClassRegistry::global()
      .add<MachineButton>()
      .add<CrushDamage>()
      .add<GuillotineMachineController>()
      .add<PressureMachine>()
      .add<WashingMachine>()
      .add<AcidPool>()
      .add<AcidRain>()
      .add<AcidRoom>()
      .add<LaserRoom>()
      .add<MutantMachine>()
      .add<MutantGunController>()
      .add<Skewer>();
}

void addMachineReportSection(Engine& engine) {
  // The lambda keeps this pointer by value, so the engine must still exist whenever the section is
  // built.
  Engine* e = &engine;
  engine.system<RunReport>().addSection("machines", [e] {
    RunReport::Json list = RunReport::Json::array();
    for (TrapMachine* m : e->findObjectsOfType<TrapMachine>()) {
      if (m->object().isDestroying()) continue;
      RunReport::Json j;
      j["kind"] = m->kind();
      j["running"] = m->running();
      if (auto* laser = m->object().getComponentInChildren<LaserController>()) j["shots"] = laser->shotsFired();
      if (auto* mutant = dynamic_cast<MutantMachine*>(m)) {
        // Sums the guns that still exist: two guns with 2 and 3 copies report 5.
        int copies = 0;
        for (auto& g : mutant->guns)
          if (g) copies += g->copiesMade();
        j["copies"] = copies;
      }
      list.push_back(j);
    }
    return list;
  });
}

}  // namespace bb::game
