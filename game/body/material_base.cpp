#include "game/body/material_base.h"

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/slicer/sprite_slicer.h"
#include "game/body/body_path.h"
#include "game/body/body_pieces.h"

#include <glm/geometric.hpp>

namespace bb::game {

void MaterialBase::declare(Fields& f) {
  f.field("maxHeathPoint", &MaterialBase::maxHeathPoint)
      .field("healPoint", &MaterialBase::healPoint)
      .field("implusDamage", &MaterialBase::implusDamage)
      .field("breakImplus", &MaterialBase::breakImplus);
}

void MaterialBase::Shoot(const DamageArgs&) {}
void MaterialBase::Exploision(const DamageArgs&) {}
void MaterialBase::OnCollisionEntered(const Collision&) {}
void MaterialBase::AddComponentToChild(SceneObject&) {}
void MaterialBase::DestroyObject(const DamageArgs&) {}
void MaterialBase::OnCollisionExited(const Collision&) {}
void MaterialBase::Cut(const DamageArgs&) {}

void MaterialBase::SliceObject(glm::vec3 pos, glm::vec3 direction) {
  const glm::vec2 d(NormalizedOrZero(direction));
  const glm::vec2 p(pos);
  for (SliceResult& r : SpriteSlicer::of(engine()).slice(object(), p - d * 50.0f, p + d * 50.0f))
    for (Ref<SceneObject>& piece : r.pieces) {
      if (!piece) continue;
      DetachFromParent(*piece);
      AddComponentToChild(*piece);
    }
}

void Brick::declare(Fields& f) {
  MaterialBase::declare(f);
  f.field("hitEffect", &Brick::hitEffect);
}

void Brick::takeHit(int strength, glm::vec2 point, glm::vec2 direction) {
  healPoint -= strength;
  SpawnEffect(engine(), hitEffect, point, lookRotation(direction));
  if (healPoint <= 0) SliceObject(glm::vec3(point, 0), glm::vec3(direction, 0));
}

void Brick::OnCollisionEntered(const Collision& collision) {
  if (collision.contacts.empty()) return;
  const int strength = static_cast<int>(glm::length(BodyPath::ComputeTotalImpulse(collision)));
  if (strength <= implusDamage) return;
  const ContactPoint2D& c = collision.contacts.front();
  healPoint -= strength;
  SpawnEffect(engine(), hitEffect, c.point, lookRotation(c.normal));
  if (healPoint <= 0) SliceObject(glm::vec3(ImpactCutPoint(object(), collision), 0), glm::vec3(c.normal, 0));
}

void Brick::Shoot(const DamageArgs& args) {
  glm::vec3 force, direction;
  glm::vec2 point;
  if (!readArg(args, 0, force) || !readArg(args, 1, point) || !readArg(args, 2, direction)) {
    log::warn("Brick.Shoot: expected [force vector, point, direction]; the shot is ignored");
    return;
  }
  const float strength = glm::length(force);
  if (!(strength > static_cast<float>(implusDamage))) return;
  takeHit(static_cast<int>(strength), point, glm::vec2(direction));
}

void Brick::AddComponentToChild(SceneObject& piece) {
  if (PieceSize(piece) < 0.2f) {
    SpawnEffect(engine(), hitEffect, piece.transform().position2(), lookRotation({0, 1}));
    engine().destroy(piece);
    return;
  }
  Brick& b = piece.addComponent<Brick>();
  b.hitEffect = hitEffect;
  b.healPoint = maxHeathPoint;
  // This brick's object is already destroyed by the cut, so its body is read from the object's
  // own list (the component lives until the end of the step).
  Rigidbody2D* own = nullptr;
  for (auto& c : object().components())
    if ((own = dynamic_cast<Rigidbody2D*>(c.get()))) break;
  if (own)
    if (auto* rb = piece.getComponent<Rigidbody2D>()) rb->setMass(own->mass);
}

}  // namespace bb::game
