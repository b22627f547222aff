/*
 * Turns lasting contact with a body part into repeated melee hits, limited per part by a table of
 * last blow times.
 */
#include "game/machines/crush_damage.h"

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "game/body/body_part.h"

#include <glm/geometric.hpp>

namespace bb::game {

void CrushDamage::declare(Fields& f) {
  TakeDamageBehavior::declare(f);
  f.field("interval", &CrushDamage::interval);
}

void CrushDamage::onCollisionStay(const Collision& c) {
  if (!c.collider) return;
  BodyPart* part = c.collider->object().getComponent<BodyPart>();
  if (!part || part->isBeingDestroyed()) return;
  const float impulse = glm::length(BodyPart::computeTotalImpulse(c));
  // Weak contacts leave before the table is touched, so they do not delay the next blow.
  if (impulse < impulseDamage) return;
  const double now = engine().time().time;
  // A part not yet in the table is hit at once.
  auto [it, first] = lastBlow_.try_emplace(&part->object(), now);
  if (!first && now - it->second < interval) return;
  it->second = now;
  Hit blow = hit(HitKind::Melee);
  blow.contact = &c;
  blow.strength = impulse;
  if (!c.contacts.empty()) {
    blow.point = c.contacts.front().point;
    blow.direction = c.contacts.front().normal;
  }
  part->takeHit(blow);
}

}  // namespace bb::game
