/*
 * Wears a brick down by impacts and shots and cuts it once its hit points run out. A hit reaches
 * onCollisionEntered or shoot, which subtract the strength and, at 0 or below, call sliceObject;
 * that queues a cut with the slicer. When the cut is made, each piece leaves its parent and goes
 * through addComponentToChild, which turns it into a new brick or a puff.
 */
#include "game/body/material_base.h"

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/slicer/sprite_slicer.h"
#include "game/body/body_part.h"
#include "game/body/body_pieces.h"

#include <glm/geometric.hpp>

namespace bb::game {

void MaterialBase::declare(Fields& f) {
  f.field("maxHitPoints", &MaterialBase::maxHitPoints)
      .field("hitPoints", &MaterialBase::hitPoints)
      .field("impulseDamage", &MaterialBase::impulseDamage)
      .field("breakImpulse", &MaterialBase::breakImpulse);
}

void MaterialBase::shoot(const Hit&) {}
void MaterialBase::explosion(const Hit&) {}
void MaterialBase::onCollisionEntered(const Collision&) {}
void MaterialBase::addComponentToChild(SceneObject&) {}
void MaterialBase::destroyObject(const Hit&) {}
void MaterialBase::onCollisionExited(const Collision&) {}
void MaterialBase::cut(const Hit&) {}

// Through the slicer's queue, like every break (see ObjectBodyBase::shatter); the line is kept in
// the object's frame for a cut that waits its turn.
void MaterialBase::sliceObject(glm::vec3 pos, glm::vec3 direction) {
  const glm::vec2 d(normalizedOrZero(direction));
  const glm::vec2 p(pos);
  const Transform& t = object().transform();
  const glm::vec2 from = t.inverseTransformPoint(p - d * 50.0f), to = t.inverseTransformPoint(p + d * 50.0f);
  SpriteSlicer& slicer = SpriteSlicer::of(engine());
  slicer.schedule(object(), [self = Ref<MaterialBase>(this), from, to, &slicer] {
    // The cut may run in a later frame, when this component could already be gone.
    if (!self) return;
    // The transform is read again at the cut, so an object that moved or turned while waiting is
    // still cut through the same spot on itself.
    const Transform& now = self->object().transform();
    for (SliceResult& r : slicer.slice(self->object(), now.transformPoint(from), now.transformPoint(to)))
      for (Ref<SceneObject>& piece : r.pieces) {
        if (!piece) continue;
        detachFromParent(*piece);
        self->addComponentToChild(*piece);
      }
  });
}

void Brick::declare(Fields& f) {
  MaterialBase::declare(f);
  f.field("hitEffect", &Brick::hitEffect);
}

void Brick::takeHit(int strength, glm::vec2 point, glm::vec2 direction) {
  hitPoints -= strength;
  spawnEffectAt(engine(), hitEffect, point, lookRotation(direction));
  if (hitPoints <= 0) sliceObject(glm::vec3(point, 0), glm::vec3(direction, 0));
}

void Brick::onCollisionEntered(const Collision& collision) {
  if (collision.contacts.empty()) return;
  // Truncated before the comparison: at the default impulseDamage of 10, an impulse of 10.8 counts
  // as 10 and does nothing, while 11.2 takes 11 hit points.
  const int strength = static_cast<int>(glm::length(BodyPart::computeTotalImpulse(collision)));
  if (strength <= impulseDamage) return;
  const ContactPoint2D& c = collision.contacts.front();
  hitPoints -= strength;
  spawnEffectAt(engine(), hitEffect, c.point, lookRotation(c.normal));
  if (hitPoints <= 0) sliceObject(glm::vec3(impactCutPoint(object(), collision), 0), glm::vec3(c.normal, 0));
}

void Brick::shoot(const Hit& hit) {
  const float strength = glm::length(hit.direction * hit.strength);
  // Compared before truncation, unlike an impact: a force of 10.8 passes a limit of 10 and takes
  // 10 hit points.
  if (!(strength > static_cast<float>(impulseDamage))) return;
  takeHit(static_cast<int>(strength), hit.point, -hit.direction);
}

void Brick::addComponentToChild(SceneObject& piece) {
  // Returning here keeps a crumb from becoming a brick that could be cut again, so repeated
  // breaking ends at this size.
  if (pieceSize(piece) < 0.2f) {
    spawnEffectAt(engine(), hitEffect, piece.transform().position2(), lookRotation({0, 1}));
    engine().destroy(piece);
    return;
  }
  Brick& b = piece.addComponent<Brick>();
  b.hitEffect = hitEffect;
  b.hitPoints = maxHitPoints;
  // This brick's object is already destroyed by the cut, so its body is read from the object's
  // own list (the component lives until the end of the step).
  Rigidbody2D* own = nullptr;
  for (auto& c : object().components())
    if ((own = dynamic_cast<Rigidbody2D*>(c.get()))) break;
  // With no rigid body found, own is null after the loop and the piece keeps the mass the slicer
  // gave it.
  if (own)
    if (auto* rb = piece.getComponent<Rigidbody2D>()) rb->setMass(own->mass);
}

}  // namespace bb::game
