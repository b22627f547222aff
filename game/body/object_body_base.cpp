/*
 * Breaks objects that are hit hard enough and equips what is left of them. Collisions, melee blows
 * and shots above breakImpulse cut along a line, while explosions shatter the object with a random
 * number of cuts. Both kinds of break wait in the slicer's queue, so their callbacks hold Refs and
 * test them before use. Once cut, the pieces pass through takePieces, which detaches each and
 * hands it to addComponentToChild, where the subclasses decide whether it vanishes or becomes a
 * body and weapon of its own; GameStats is then told of the break.
 */
#include "game/body/object_body_base.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/slicer/sprite_slicer.h"
#include "game/body/body_part.h"
#include "game/body/body_pieces.h"
#include "game/body/body_services.h"
#include "game/body/game_stats.h"
#include "game/body/take_damage_behavior.h"

#include <glm/geometric.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace bb::game {

void ObjectBodyBase::declare(Fields& f) {
  f.field("breakImpulse", &ObjectBodyBase::breakImpulse).field("breakSound", &ObjectBodyBase::breakSound);
}

void ObjectBodyBase::onCollisionEntered(const Collision& collision) {
  if (collision.contacts.empty()) return;
  if (!(glm::length(BodyPart::computeTotalImpulse(collision)) > breakImpulse)) return;
  if (SoundSink* sounds = soundSink(engine()); sounds && !breakSound.empty()) sounds->playFxSound(breakSound);
  const ContactPoint2D& c = collision.contacts.front();
  sliceObject(glm::vec3(impactCutPoint(object(), collision), 0), glm::vec3(c.normal, 0));
}

void ObjectBodyBase::onCollisionExited(const Collision&) {}

void ObjectBodyBase::attackToBody(const Hit& hit) {
  // A blow exactly equal to breakImpulse leaves the object whole.
  if (breakImpulse < hit.strength) sliceObject(glm::vec3(hit.point, 0), glm::vec3(hit.direction, 0));
}

void ObjectBodyBase::explosionToBody(const Hit& hit) {
  const glm::vec2 force = hit.direction * hit.strength;
  if (auto* rb = getComponent<Rigidbody2D>()) rb->addRelativeForce(force);
  // The float argument selects the shattering overload, not the line cut, and hands on
  // breakImpulse as the force of the shattering. With a threshold of 400, a push of 600 shatters
  // the object and one of 400 only moves it.
  if (glm::length(force) > breakImpulse) sliceObject(breakImpulse);
}

// Has no threshold of its own: the caller has already decided that the blow is hard enough, as
// ExplosionBody does with exThreshold.
void ObjectBodyBase::explosionToBodyA(const Hit& hit) {
  if (auto* rb = getComponent<Rigidbody2D>()) rb->addForceAtPosition(hit.direction * hit.strength, hit.point);
  sliceObject(breakImpulse);
}

void ObjectBodyBase::shootToBody(const Hit& hit) {
  if (glm::length(hit.direction * hit.strength) > breakImpulse)
    sliceObject(glm::vec3(hit.point, 0), glm::vec3(-hit.direction, 0));
}

void ObjectBodyBase::clearConstraints() {
  if (auto* rb = getComponent<Rigidbody2D>()) rb->setConstraints(RigidbodyConstraints::None);
}

std::vector<Ref<SceneObject>> ObjectBodyBase::takePieces(std::vector<SliceResult>& results) {
  std::vector<Ref<SceneObject>> pieces;
  for (SliceResult& r : results)
    for (Ref<SceneObject>& piece : r.pieces) {
      // A piece may be gone by now, and the list returned holds just those that were still there.
      // A piece that addComponentToChild has marked for destruction is still added to it.
      if (!piece) continue;
      detachFromParent(*piece);
      addComponentToChild(*piece);
      pieces.push_back(piece);
    }
  return pieces;
}

// Breaks go through the slicer's queue: hundreds in one step are cut over the following frames,
// each object staying whole (and as it was) until its turn.
void ObjectBodyBase::shatter(SceneObject& target, float force, bool unfreeze, PiecesHandler then) {
  // Drawn when the break is asked for, not when its turn comes, so the random sequence does not
  // depend on how long the queue is.
  const int cuts = engine().random().range(5, 15);  // 5 to 14
  SpriteSlicer& slicer = SpriteSlicer::of(engine());
  slicer.schedule(target, [self = Ref<ObjectBodyBase>(this), at = Ref<SceneObject>(&target), cuts, force, unfreeze,
                           then = std::move(then), &slicer] {
    SceneObject* o = at.get();
    // Both are needed: the target is what gets cut, and this component, which may sit on another
    // object, equips the pieces.
    if (!o || !self) return;
    if (unfreeze) self->clearConstraints();
    std::vector<SliceResult> r = slicer.explode(*o, cuts, force);
    std::vector<Ref<SceneObject>> pieces = self->takePieces(r);
    if (then) then(pieces);
  });
}

void ObjectBodyBase::sliceObject(float force) {
  shatter(object(), force, true, [self = Ref<ObjectBodyBase>(this)](std::vector<Ref<SceneObject>>& pieces) {
    if (self) GameStats::of(self->engine()).objectBroken(self->object(), pieces);
  });
}

void ObjectBodyBase::sliceChildObject(float force) {
  // Held as Refs and collected before anything is detached, because detaching changes the
  // hierarchy the search walks.
  std::vector<Ref<SceneObject>> targets;
  for (SpriteRenderer* r : object().getComponentsInChildren<SpriteRenderer>()) targets.emplace_back(&r->object());
  // Each sprite's object leaves its parent first, so shattering the object itself does not take
  // the sprites below it along before their turn.
  for (auto& t : targets)
    if (t && t.get() != &object()) detachFromParent(*t);
  // The pieces of every sprite are gathered and counted as the object's once its own turn comes:
  // it is asked for last, so the others are cut by then.
  auto gathered = std::make_shared<std::vector<Ref<SceneObject>>>();
  // The list is shared because these callbacks can run after this function has returned; each one
  // holds a share that keeps it alive.
  auto gather = [gathered](std::vector<Ref<SceneObject>>& pieces) {
    gathered->insert(gathered->end(), pieces.begin(), pieces.end());
  };
  // Unfreezing is off because clearConstraints acts on this component's own object, not on the
  // sprite being shattered.
  for (auto& t : targets)
    if (t && t.get() != &object()) shatter(*t, force, false, gather);
  const int cuts = engine().random().range(5, 15);
  SpriteSlicer& slicer = SpriteSlicer::of(engine());
  // The object itself goes in its own turn (cut or not), never while its shattering still waits.
  const bool scheduled = slicer.schedule(object(), [self = Ref<ObjectBodyBase>(this), cuts, force, gathered, &slicer] {
    if (!self) return;
    SceneObject& o = self->object();
    std::vector<SliceResult> r = slicer.explode(o, cuts, force);
    std::vector<Ref<SceneObject>> own = self->takePieces(r);
    gathered->insert(gathered->end(), own.begin(), own.end());
    GameStats::of(o.engine()).objectBroken(o, *gathered);
    o.engine().destroy(o);
  });
  // Without a turn in the queue the callback above does not run, so the object is counted with the
  // pieces gathered so far and removed here.
  if (!scheduled) {
    GameStats::of(engine()).objectBroken(object(), *gathered);
    engine().destroy(object());
  }
}

void ObjectBodyBase::sliceObject(glm::vec3 pos, glm::vec3 direction) {
  const glm::vec2 d(normalizedOrZero(direction));
  const glm::vec2 p(pos);
  // Kept in the object's frame: if the cut waits its turn, it still goes through the same points.
  const Transform& t = object().transform();
  // The line reaches 50 units to each side of the point, 100 in all. Reversing the direction swaps
  // its ends but leaves the line where it is, so a shot's negated heading cuts along the same
  // path.
  const glm::vec2 from = t.inverseTransformPoint(p - d * 50.0f), to = t.inverseTransformPoint(p + d * 50.0f);
  SpriteSlicer& slicer = SpriteSlicer::of(engine());
  slicer.schedule(object(), [self = Ref<ObjectBodyBase>(this), from, to, &slicer] {
    if (!self) return;
    self->clearConstraints();
    SceneObject& o = self->object();
    // Objects carrying colliders are taken out of the hierarchy before the cut. They are listed
    // first, since detaching while walking the children would change what is being walked.
    std::vector<Ref<SceneObject>> carriers;
    for (Collider* c : o.getComponentsInChildren<Collider>(true)) carriers.emplace_back(&c->object());
    for (auto& c : carriers)
      if (c) detachFromParent(*c);
    // Read after the detaching and at the moment of the cut: an object that slid 3 units while
    // waiting has its cut line moved by the same 3 units.
    const Transform& now = o.transform();
    std::vector<SliceResult> r = slicer.slice(o, now.transformPoint(from), now.transformPoint(to));
    std::vector<Ref<SceneObject>> pieces = self->takePieces(r);
    // A line that misses yields no pieces, and then nothing is counted as broken.
    if (!pieces.empty()) GameStats::of(o.engine()).objectBroken(o, pieces);
    // Raised last, so listeners find the pieces already detached, equipped and counted.
    self->onExplosion.raise();
  });
}

void ObjectBodyBase::addComponentToChild(SceneObject&) {}

namespace {
// The melee kinds live with the weapons, above this layer: pieces get them by class name from
// the class registry, as templates do.
TakeDamageBehavior* addAttack(SceneObject& piece, std::string_view kind) {
  const ClassInfo* info = ClassRegistry::global().find(kind);
  // A class can be known to the registry and still have no way to be created; both cases leave the
  // piece without the attack, and callers must accept null.
  if (!info || !info->create) {
    log::error("a piece of '{}' cannot get a {}: the class is not registered", piece.name(), kind);
    return nullptr;
  }
  return dynamic_cast<TakeDamageBehavior*>(&piece.addComponent(*info));
}
}  // namespace

// Matches the exact class name, so a class derived from a listed kind is not found. The first
// match in the object's component order wins, whatever the order of the kinds. It reads the
// component list directly because the cut may already have destroyed the object.
TakeDamageBehavior* ObjectBodyBase::ownAttack(std::initializer_list<std::string_view> kinds) const {
  for (auto& c : object().components())
    if (auto* attack = dynamic_cast<TakeDamageBehavior*>(c.get()))
      for (std::string_view kind : kinds)
        if (attack->classInfo().name == kind) return attack;
  return nullptr;
}

void BrittleBody::declare(Fields& f) {
  ObjectBodyBase::declare(f);
  f.field("shatterForce", &BrittleBody::shatterForce);
}

void BrittleBody::onCollisionEntered(const Collision& collision) {
  if (collision.contacts.empty()) return;
  if (!(glm::length(BodyPart::computeTotalImpulse(collision)) > breakImpulse)) return;
  if (SoundSink* sounds = soundSink(engine()); sounds && !breakSound.empty()) sounds->playFxSound(breakSound);
  // Shatters the whole object where the base class would cut it along one line, so the place of
  // the contact does not matter.
  sliceObject(shatterForce);
}

void WoodBody::addComponentToChild(SceneObject& piece) {
  if (pieceSize(piece) < 0.2f) {
    engine().destroy(piece);
    return;
  }
  // Keeping the same threshold lets a piece break again under an equal blow, until its parts fall
  // under 0.2 and are removed.
  piece.addComponent<WoodBody>().breakImpulse = breakImpulse;
  addAttack(piece, "StableWood");
}

void IceSwordBody::addComponentToChild(SceneObject& piece) {
  if (pieceSize(piece) < 0.2f) {
    engine().destroy(piece);
    return;
  }
  piece.addComponent<IceSwordBody>().breakImpulse = breakImpulse;
  TakeDamageBehavior* sword = addAttack(piece, "Sword");
  // If the broken object had no Sword, the piece keeps the default values of that class.
  if (TakeDamageBehavior* own = ownAttack({"Sword"}); own && sword) {
    sword->damage = own->damage;
    sword->impulseDamage = own->impulseDamage;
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
    // These replace whatever drag and gravity the piece came with, so parts of a weapon that
    // floated or was held still fall normally.
    rb->setLinearDrag(1);
    rb->setAngularDrag(1);
    rb->setGravityScale(1);
  }
  auto& body = piece.addComponent<MeleeAttackBody>();
  body.breakImpulse = breakImpulse;
  body.breakSound = breakSound;
  body.destroyThreshold = destroyThreshold;
  // By the exact class of the weapon's attack: a kind not listed gives the piece no attack.
  TakeDamageBehavior* attack = ownAttack({"Sword", "StableWood", "MeleeAttack", "ChainSaw", "Axe"});
  // The piece can still break again, but deals no damage as a weapon.
  if (!attack) return;
  const std::string& kind = attack->classInfo().name;
  if (kind == "ChainSaw") {
    // A chainsaw's teeth cut like a sword's edge.
    if (TakeDamageBehavior* sword = addAttack(piece, "Sword")) sword->damage = attack->damage;
    return;
  }
  // The other listed kinds pass on their own class with both values, so a piece of an axe still
  // hits like the axe.
  if (TakeDamageBehavior* copy = addAttack(piece, kind)) {
    copy->damage = attack->damage;
    copy->impulseDamage = attack->impulseDamage;
  }
}

}  // namespace bb::game
