/*
 * Turns a hard press into an explosion hit: the contact's total impulse is tested against
 * exThreshold, then the hit goes to the object body on the touched object or, without one, to the
 * creature there.
 */
#include "game/body/explosion_body.h"

#include "game/body/body_part.h"
#include "game/body/creature_target.h"
#include "game/body/object_body_base.h"

#include <glm/geometric.hpp>

namespace bb::game {

void ExplosionBody::press(const Collision& c) {
  if (c.contacts.empty() || !c.object) return;
  const float impulse = glm::length(BodyPart::computeTotalImpulse(c));
  // The negated test also turns away an impulse that is NaN.
  if (!(impulse > exThreshold)) return;
  ObjectBodyBase* body = c.object->getComponent<ObjectBodyBase>();
  CreatureTarget* creature = body ? nullptr : creatureTargetOf(*c.object);
  if (!body && !creature) return;
  const ContactPoint2D& p = c.contacts.front();
  Hit blast;
  blast.kind = HitKind::Explosion;
  blast.point = p.point;
  blast.direction = p.normal;
  blast.strength = 1;  // the push is the contact normal itself
  blast.contact = &c;
  blast.source = this;
  if (creature) {
    blast.strength = impulse;  // a creature's pieces fly with the blow
    creature->takeHit(blast);
    return;
  }
  body->explosionToBodyA(blast);
}

}  // namespace bb::game
