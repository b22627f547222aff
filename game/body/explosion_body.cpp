#include "game/body/explosion_body.h"

#include "game/body/body_part.h"
#include "game/body/object_body_base.h"

#include <glm/geometric.hpp>

namespace bb::game {

void ExplosionBody::press(const Collision& c) {
  if (c.contacts.empty() || !c.object) return;
  if (!(glm::length(BodyPart::computeTotalImpulse(c)) > exThreshold)) return;
  ObjectBodyBase* body = c.object->getComponent<ObjectBodyBase>();
  if (!body) return;
  const ContactPoint2D& p = c.contacts.front();
  Hit blast;
  blast.kind = HitKind::Explosion;
  blast.point = p.point;
  blast.direction = p.normal;
  blast.strength = 1;  // the push is the contact normal itself
  blast.contact = &c;
  blast.source = this;
  body->explosionToBodyA(blast);
}

}  // namespace bb::game
