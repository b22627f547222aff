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
  body->explosionToBodyA({p.point, p.normal});
}

}  // namespace bb::game
