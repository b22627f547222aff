#include "game/body/object_body_base.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/slicer/sprite_slicer.h"
#include "game/app/sound_player.h"
#include "game/body/body_part.h"
#include "game/body/body_pieces.h"
#include "game/body/game_stats.h"
#include "game/weapons/melee_attack.h"

#include <glm/geometric.hpp>

#include <typeinfo>

namespace bb::game {

void ObjectBodyBase::declare(Fields& f) {
  f.field("breakImpulse", &ObjectBodyBase::breakImpulse).field("breakSound", &ObjectBodyBase::breakSound);
}

void ObjectBodyBase::onCollisionEntered(const Collision& collision) {
  if (collision.contacts.empty()) return;
  if (!(glm::length(BodyPart::computeTotalImpulse(collision)) > breakImpulse)) return;
  if (SoundPlayer::instance && !breakSound.empty()) SoundPlayer::instance->playFxSound(breakSound);
  const ContactPoint2D& c = collision.contacts.front();
  sliceObject(glm::vec3(impactCutPoint(object(), collision), 0), glm::vec3(c.normal, 0));
}

void ObjectBodyBase::onCollisionExited(const Collision&) {}

void ObjectBodyBase::attackToBody(const DamageArgs& args) {
  glm::vec2 point, direction;
  float strength = 0;
  if (!readArg(args, 0, point) || !readArg(args, 1, direction) || !readArg(args, 2, strength)) {
    log::warn("ObjectBodyBase.attackToBody: expected [point, direction, strength]; the blow is ignored");
    return;
  }
  if (breakImpulse < strength) sliceObject(glm::vec3(point, 0), glm::vec3(direction, 0));
}

void ObjectBodyBase::explosionToBody(const DamageArgs& args) {
  glm::vec2 force;
  if (!readArg(args, 1, force)) {
    log::warn("ObjectBodyBase.explosionToBody: expected [point, force, ...]; the blast is ignored");
    return;
  }
  if (auto* rb = getComponent<Rigidbody2D>()) rb->addRelativeForce(force);
  if (glm::length(force) > breakImpulse) sliceObject(breakImpulse);
}

void ObjectBodyBase::explosionToBodyA(const DamageArgs& args) {
  glm::vec2 point, force;
  if (!readArg(args, 0, point) || !readArg(args, 1, force)) {
    log::warn("ObjectBodyBase.explosionToBodyA: expected [point, normal]; the blast is ignored");
    return;
  }
  if (auto* rb = getComponent<Rigidbody2D>()) rb->addForceAtPosition(force, point);
  sliceObject(breakImpulse);
}

void ObjectBodyBase::shootToBody(const DamageArgs& args) {
  glm::vec3 point, force;
  glm::vec2 direction;
  if (!readArg(args, 0, point) || !readArg(args, 1, force) || !readArg(args, 2, direction)) {
    log::warn("ObjectBodyBase.shootToBody: expected [point, force vector, direction]; the shot is ignored");
    return;
  }
  if (glm::length(glm::vec2(force)) > breakImpulse) sliceObject(point, glm::vec3(direction, 0));
}

void ObjectBodyBase::clearConstraints() {
  if (auto* rb = getComponent<Rigidbody2D>()) rb->setConstraints(RigidbodyConstraints::None);
}

std::vector<Ref<SceneObject>> ObjectBodyBase::shatter(SceneObject& target, float force) {
  const int cuts = engine().random().range(5, 15);  // 5 to 14
  std::vector<Ref<SceneObject>> pieces;
  for (SliceResult& r : SpriteSlicer::of(engine()).explode(target, cuts, force))
    for (Ref<SceneObject>& piece : r.pieces) {
      if (!piece) continue;
      detachFromParent(*piece);
      addComponentToChild(*piece);
      pieces.push_back(piece);
    }
  return pieces;
}

void ObjectBodyBase::sliceObject(float force) {
  clearConstraints();
  GameStats::of(engine()).objectBroken(object(), shatter(object(), force));
}

void ObjectBodyBase::sliceChildObject(float force) {
  std::vector<Ref<SceneObject>> targets;
  for (SpriteRenderer* r : object().getComponentsInChildren<SpriteRenderer>()) targets.emplace_back(&r->object());
  // Each sprite's object leaves its parent first, so shattering the object itself does not take
  // the sprites below it along before their turn.
  for (auto& t : targets)
    if (t && t.get() != &object()) detachFromParent(*t);
  std::vector<Ref<SceneObject>> pieces;
  for (auto& t : targets)
    if (t)
      for (Ref<SceneObject>& p : shatter(*t, force)) pieces.push_back(p);
  GameStats::of(engine()).objectBroken(object(), pieces);
  engine().destroy(object());
}

void ObjectBodyBase::sliceObject(glm::vec3 pos, glm::vec3 direction) {
  clearConstraints();
  std::vector<Ref<SceneObject>> carriers;
  for (Collider* c : object().getComponentsInChildren<Collider>(true)) carriers.emplace_back(&c->object());
  for (auto& o : carriers)
    if (o) detachFromParent(*o);
  const glm::vec2 d(normalizedOrZero(direction));
  const glm::vec2 p(pos);
  std::vector<Ref<SceneObject>> pieces;
  for (SliceResult& r : SpriteSlicer::of(engine()).slice(object(), p - d * 50.0f, p + d * 50.0f))
    for (Ref<SceneObject>& piece : r.pieces) {
      if (!piece) continue;
      detachFromParent(*piece);
      addComponentToChild(*piece);
      pieces.push_back(piece);
    }
  if (!pieces.empty()) GameStats::of(engine()).objectBroken(object(), pieces);
  onExplosion.raise();
}

void ObjectBodyBase::addComponentToChild(SceneObject&) {}

void BrittleBody::declare(Fields& f) {
  ObjectBodyBase::declare(f);
  f.field("shatterForce", &BrittleBody::shatterForce);
}

void BrittleBody::onCollisionEntered(const Collision& collision) {
  if (collision.contacts.empty()) return;
  if (!(glm::length(BodyPart::computeTotalImpulse(collision)) > breakImpulse)) return;
  if (SoundPlayer::instance && !breakSound.empty()) SoundPlayer::instance->playFxSound(breakSound);
  sliceObject(shatterForce);
}

void WoodBody::addComponentToChild(SceneObject& piece) {
  if (pieceSize(piece) < 0.2f) {
    engine().destroy(piece);
    return;
  }
  piece.addComponent<WoodBody>().breakImpulse = breakImpulse;
  piece.addComponent<StableWood>();
}

void IceSwordBody::addComponentToChild(SceneObject& piece) {
  if (pieceSize(piece) < 0.2f) {
    engine().destroy(piece);
    return;
  }
  piece.addComponent<IceSwordBody>().breakImpulse = breakImpulse;
  Sword& sword = piece.addComponent<Sword>();
  if (Sword* own = ownComponent<Sword>()) {
    sword.damage = own->damage;
    sword.impulseDamage = own->impulseDamage;
  }
}

void MeleeAttackBody::declare(Fields& f) {
  ObjectBodyBase::declare(f);
  f.field("destroyThreshold", &MeleeAttackBody::destroyThreshold);
}

void MeleeAttackBody::addComponentToChild(SceneObject& piece) {
  if (pieceSize(piece) < destroyThreshold) {
    engine().destroy(piece);
    return;
  }
  if (auto* rb = piece.getComponent<Rigidbody2D>()) {
    rb->setLinearDrag(1);
    rb->setAngularDrag(1);
    rb->setGravityScale(1);
  }
  auto& body = piece.addComponent<MeleeAttackBody>();
  body.breakImpulse = breakImpulse;
  body.breakSound = breakSound;
  body.destroyThreshold = destroyThreshold;
  MeleeAttack* attack = ownComponent<MeleeAttack>();
  if (!attack) return;
  // By the exact class of the weapon's attack: a kind not listed gives the piece no attack.
  const std::type_info& kind = typeid(*attack);
  auto copyBoth = [attack](MeleeAttack& to) {
    to.damage = attack->damage;
    to.impulseDamage = attack->impulseDamage;
  };
  if (kind == typeid(Sword)) {
    copyBoth(piece.addComponent<Sword>());
  } else if (kind == typeid(StableWood)) {
    copyBoth(piece.addComponent<StableWood>());
  } else if (kind == typeid(MeleeAttack)) {
    copyBoth(piece.addComponent<MeleeAttack>());
  } else if (kind == typeid(ChainSaw)) {
    piece.addComponent<Sword>().damage = attack->damage;  // a chainsaw's teeth cut like a sword's edge
  } else if (kind == typeid(Axe)) {
    copyBoth(piece.addComponent<Axe>());
  }
}

}  // namespace bb::game
