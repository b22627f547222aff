#include "game/body/object_body_base.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/slicer/sprite_slicer.h"
#include "game/app/sound_player.h"
#include "game/body/body_path.h"
#include "game/body/body_pieces.h"
#include "game/weapons/melee_attack.h"

#include <glm/geometric.hpp>

#include <typeinfo>

namespace bb::game {

void ObjectBodyBase::declare(Fields& f) {
  f.field("breakImplus", &ObjectBodyBase::breakImplus).field("breakSound", &ObjectBodyBase::breakSound);
}

void ObjectBodyBase::OnCollisionEntered(const Collision& collision) {
  if (collision.contacts.empty()) return;
  if (!(glm::length(BodyPath::ComputeTotalImpulse(collision)) > breakImplus)) return;
  if (SoundPlayer::Instance && !breakSound.empty()) SoundPlayer::Instance->PlayFXSound(breakSound);
  const ContactPoint2D& c = collision.contacts.front();
  SliceObject(glm::vec3(ImpactCutPoint(object(), collision), 0), glm::vec3(c.normal, 0));
}

void ObjectBodyBase::OnCollisionExited(const Collision&) {}

void ObjectBodyBase::AttackToBody(const DamageArgs& args) {
  glm::vec2 point, direction;
  float strength = 0;
  if (!readArg(args, 0, point) || !readArg(args, 1, direction) || !readArg(args, 2, strength)) {
    log::warn("ObjectBodyBase.AttackToBody: expected [point, direction, strength]; the blow is ignored");
    return;
  }
  if (breakImplus < strength) SliceObject(glm::vec3(point, 0), glm::vec3(direction, 0));
}

void ObjectBodyBase::ExploisionToBody(const DamageArgs& args) {
  glm::vec2 force;
  if (!readArg(args, 1, force)) {
    log::warn("ObjectBodyBase.ExploisionToBody: expected [point, force, ...]; the blast is ignored");
    return;
  }
  if (auto* rb = getComponent<Rigidbody2D>()) rb->addRelativeForce(force);
  if (glm::length(force) > breakImplus) SliceObject(breakImplus);
}

void ObjectBodyBase::ExploisionToBodyA(const DamageArgs& args) {
  glm::vec2 point, force;
  if (!readArg(args, 0, point) || !readArg(args, 1, force)) {
    log::warn("ObjectBodyBase.ExploisionToBodyA: expected [point, normal]; the blast is ignored");
    return;
  }
  if (auto* rb = getComponent<Rigidbody2D>()) rb->addForceAtPosition(force, point);
  SliceObject(breakImplus);
}

void ObjectBodyBase::ShootToBody(const DamageArgs& args) {
  glm::vec3 point, force;
  glm::vec2 direction;
  if (!readArg(args, 0, point) || !readArg(args, 1, force) || !readArg(args, 2, direction)) {
    log::warn("ObjectBodyBase.ShootToBody: expected [point, force vector, direction]; the shot is ignored");
    return;
  }
  if (glm::length(glm::vec2(force)) > breakImplus) SliceObject(point, glm::vec3(direction, 0));
}

void ObjectBodyBase::clearConstraints() {
  if (auto* rb = getComponent<Rigidbody2D>()) rb->setConstraints(RigidbodyConstraints::None);
}

void ObjectBodyBase::takePieces(std::vector<SliceResult>& results) {
  for (SliceResult& r : results)
    for (Ref<SceneObject>& piece : r.pieces) {
      if (!piece) continue;
      DetachFromParent(*piece);
      AddComponentToChild(*piece);
    }
}

// Breaks go through the slicer's queue: hundreds in one step are cut over the following frames,
// each object staying whole (and as it was) until its turn.
void ObjectBodyBase::shatter(SceneObject& target, float force, bool unfreeze) {
  const int cuts = engine().random().range(5, 15);  // 5 to 14
  SpriteSlicer& slicer = SpriteSlicer::of(engine());
  slicer.schedule(target, [self = Ref<ObjectBodyBase>(this), at = Ref<SceneObject>(&target), cuts, force, unfreeze,
                           &slicer] {
    SceneObject* o = at.get();
    if (!o) return;
    if (unfreeze && self) self->clearConstraints();
    std::vector<SliceResult> r = slicer.explode(*o, cuts, force);
    if (self) self->takePieces(r);
  });
}

void ObjectBodyBase::SliceObject(float force) { shatter(object(), force, true); }

void ObjectBodyBase::SliceChildObject(float force) {
  std::vector<Ref<SceneObject>> targets;
  for (SpriteRenderer* r : object().getComponentsInChildren<SpriteRenderer>()) targets.emplace_back(&r->object());
  // Each sprite's object leaves its parent first, so shattering the object itself does not take
  // the sprites below it along before their turn.
  for (auto& t : targets)
    if (t && t.get() != &object()) DetachFromParent(*t);
  const int cuts = engine().random().range(5, 15);
  Ref<ObjectBodyBase> self(this);
  for (auto& t : targets)
    if (t && t.get() != &object()) shatter(*t, force, false);
  // The object itself goes once its own turn comes (cut or not), so it is never destroyed while
  // its shattering still waits.
  SpriteSlicer& slicer = SpriteSlicer::of(engine());
  const bool scheduled = slicer.schedule(object(), [self, cuts, force, &slicer, owner = Ref<SceneObject>(&object())] {
    SceneObject* o = owner.get();
    if (!o) return;
    std::vector<SliceResult> r = slicer.explode(*o, cuts, force);
    if (self) self->takePieces(r);
    o->engine().destroy(*o);
  });
  if (!scheduled) engine().destroy(object());
}

void ObjectBodyBase::SliceObject(glm::vec3 pos, glm::vec3 direction) {
  const glm::vec2 d(NormalizedOrZero(direction));
  const glm::vec2 p(pos);
  // Kept in the object's frame: if the cut waits its turn, it still goes through the same points.
  const Transform& t = object().transform();
  const glm::vec2 from = t.inverseTransformPoint(p - d * 50.0f), to = t.inverseTransformPoint(p + d * 50.0f);
  SpriteSlicer& slicer = SpriteSlicer::of(engine());
  slicer.schedule(object(), [self = Ref<ObjectBodyBase>(this), from, to, &slicer] {
    if (!self) return;
    self->clearConstraints();
    SceneObject& o = self->object();
    std::vector<Ref<SceneObject>> carriers;
    for (Collider* c : o.getComponentsInChildren<Collider>(true)) carriers.emplace_back(&c->object());
    for (auto& c : carriers)
      if (c) DetachFromParent(*c);
    const Transform& now = o.transform();
    std::vector<SliceResult> r = slicer.slice(o, now.transformPoint(from), now.transformPoint(to));
    self->takePieces(r);
    self->OnExpolision.raise();
  });
}

void ObjectBodyBase::AddComponentToChild(SceneObject&) {}

void WoodBody::AddComponentToChild(SceneObject& piece) {
  if (PieceSize(piece) < 0.2f) {
    engine().destroy(piece);
    return;
  }
  piece.addComponent<WoodBody>().breakImplus = breakImplus;
  piece.addComponent<StableWood>();
}

void IceSwordBody::AddComponentToChild(SceneObject& piece) {
  if (PieceSize(piece) < 0.2f) {
    engine().destroy(piece);
    return;
  }
  piece.addComponent<IceSwordBody>().breakImplus = breakImplus;
  Sword& sword = piece.addComponent<Sword>();
  if (Sword* own = ownComponent<Sword>()) {
    sword.damage = own->damage;
    sword.implusDamage = own->implusDamage;
  }
}

void MeleeAttackBody::declare(Fields& f) {
  ObjectBodyBase::declare(f);
  f.field("destroyThreshold", &MeleeAttackBody::destroyThreshold);
}

void MeleeAttackBody::AddComponentToChild(SceneObject& piece) {
  if (PieceSize(piece) < destroyThreshold) {
    engine().destroy(piece);
    return;
  }
  if (auto* rb = piece.getComponent<Rigidbody2D>()) {
    rb->setLinearDrag(1);
    rb->setAngularDrag(1);
    rb->setGravityScale(1);
  }
  auto& body = piece.addComponent<MeleeAttackBody>();
  body.breakImplus = breakImplus;
  body.breakSound = breakSound;
  body.destroyThreshold = destroyThreshold;
  MeleeAttack* attack = ownComponent<MeleeAttack>();
  if (!attack) return;
  // By the exact class of the weapon's attack: a kind not listed gives the piece no attack.
  const std::type_info& kind = typeid(*attack);
  auto copyBoth = [attack](MeleeAttack& to) {
    to.damage = attack->damage;
    to.implusDamage = attack->implusDamage;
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
