/*
 * A routine started with the component gathers the colliders in range, activates what fire can set
 * off, then hands out the hits, and repeats after the wait. Both lists hold Refs that are checked
 * again before use, because activating one object or hitting one part may remove others gathered
 * in the same pass.
 */
#include "game/machines/explosive_effects.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/body/body_part.h"
#include "game/body/fire_active_object.h"

#include <algorithm>

namespace bb::game {

void BlastAffliction::declare(Fields& f) {
  f.field("acid", &BlastAffliction::acid)
      .field("radius", &BlastAffliction::radius, FieldRange{0, 100})
      .field("interval", &BlastAffliction::interval, FieldRange{0.02, 100});
}

void BlastAffliction::onStart() { startRoutine(passes()); }

Routine BlastAffliction::passes() {
  for (;;) {
    std::vector<Ref<BodyPart>> parts;
    std::vector<Ref<SceneObject>> kindled;
    for (Collider* c : engine().system<PhysicsWorld>().overlapCircleAll(transform().position2(), radius)) {
      // A limb with several colliders in range is listed once, so it takes one hit per pass, not
      // one per collider.
      if (BodyPart* p = c->object().getComponent<BodyPart>())
        if (std::find(parts.begin(), parts.end(), Ref<BodyPart>(p)) == parts.end()) parts.emplace_back(p);
      if (!acid) kindled.emplace_back(&c->object());
    }
    // Fire sets going what it reaches (a gas canister, a balloon's bomb, a match).
    for (const Ref<SceneObject>& o : kindled) {
      if (!o || o->isDestroying()) continue;
      for (auto& comp : o->components())
        if (auto* f = dynamic_cast<FireActiveObject*>(comp.get())) f->activate();
    }
    Hit h;
    h.kind = acid ? HitKind::Acid : HitKind::Fire;
    h.point = transform().position2();
    h.source = this;
    for (const Ref<BodyPart>& p : parts)
      if (BodyPart* part = p.get()) part->takeHit(h);
    co_await WaitSeconds{interval};
  }
}

}  // namespace bb::game
