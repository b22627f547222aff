// Contacts and triggers: Box2D's callbacks record, the world snapshots after the step and
// delivers to both sides.
#include "engine/physics/area_effector_2d.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_callbacks.h"
#include "engine/physics/rigid_body_2d.h"

#include <algorithm>

namespace bb {

using detail::colliderOf;
using detail::PairEvent;
using detail::PairKey;
using detail::toGlm;

namespace {
enum Kind { kEnter = 0, kStay = 1, kExit = 2 };

using Moments = ContactMoments;

}  // namespace

bool PhysicsWorld::heardIn(const Collider* a, const Collider* b, uint8_t moment) {
  return ((a->heard_ | b->heard_) & moment) != 0;
}

void PhysicsWorld::refreshHeard(Collider& c) {
  const SceneObject& o = c.object();
  const SceneObject* bo = c.record_ ? c.record_->object : &o;
  c.heard_ = static_cast<uint8_t>(o.contactMoments() | (bo != &o ? bo->contactMoments() : 0));
  const std::uintptr_t data = detail::fixtureDataFor(&c, c.heard_);
  for (b2Fixture* f : c.fixtures_) f->GetUserData().pointer = data;
}

// Only what the change reaches: the object's own colliders, and those of its body (which deliver
// to the body's object too).
void PhysicsWorld::contactMomentsChanged(SceneObject& o) {
  for (Collider* c : o.getComponents<Collider>())
    if (c->attached_) refreshHeard(*c);
  const detail::BodyRecord* r = nullptr;
  if (Rigidbody2D* rb = o.getComponent<Rigidbody2D>()) r = rb->record_;
  if (!r)
    if (auto it = s_->staticBodies.find(&o); it != s_->staticBodies.end()) r = it->second;
  if (r && r->object == &o)
    for (Collider* c : r->colliders)
      if (&c->object() != &o) refreshHeard(*c);
}

// ---------------------------------------------------------------- callbacks

bool PhysicsWorld::Callbacks::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
  Collider* a = colliderOf(fa);
  Collider* b = colliderOf(fb);
  if (!a || !b) return true;
  if (fa->IsSensor() && fb->IsSensor()) return false;  // triggers do not report each other
  if (a->debris_ && b->debris_) return false;
  if (!(w_.layerMasks_[static_cast<std::size_t>(a->layer_)] & layerBit(b->layer_))) return false;
  const auto& ignored = w_.s_->ignored;
  return ignored.empty() || ignored.count(PairKey(a, b)) == 0;
}

void PhysicsWorld::Callbacks::BeginContact(b2Contact* c) {
  detail::WorldState& s = *w_.s_;
  b2Fixture* fa = c->GetFixtureA();
  b2Fixture* fb = c->GetFixtureB();
  Collider* a = colliderOf(fa);
  Collider* b = colliderOf(fb);
  if (!a || !b) return;
  if (fa->IsSensor() || fb->IsSensor()) {
    Collider* trigger = fa->IsSensor() ? a : b;
    Collider* other = trigger == a ? b : a;
    for (detail::TriggerPair& tp : s.triggers)
      if (tp.trigger == trigger && tp.other == other) {
        ++tp.count;
        return;
      }
    s.triggers.push_back({trigger, other, 1, s.stepIndex});
    s.triggerEnters.push_back(w_.eventOf(trigger, other, {0, 0}));
    return;
  }
  bool multi = a->multiContact_ || b->multiContact_;
  if (multi) {
    auto& mp = s.multiCounts[PairKey(a, b)];
    if (mp.count++ > 0) return;  // the pair already touches through another piece
    // Entered this step: its other pieces' contacts give no stay until the next one.
    mp.stayStep = s.stepIndex;
    mp.group = UINT32_MAX;
  }
  // The impact velocity: read now, before the solver resolves it.
  b2WorldManifold wm;
  c->GetWorldManifold(&wm);
  b2Body* ba = fa->GetBody();
  b2Body* bb = fb->GetBody();
  b2Vec2 p = c->GetManifold()->pointCount > 0 ? wm.points[0] : 0.5f * (ba->GetWorldCenter() + bb->GetWorldCenter());
  b2Vec2 rel = bb->GetLinearVelocityFromWorldPoint(p) - ba->GetLinearVelocityFromWorldPoint(p);
  s.begins.push_back({c, toGlm(rel), multi});
}

void PhysicsWorld::Callbacks::EndContact(b2Contact* c) {
  detail::WorldState& s = *w_.s_;
  b2Fixture* fa = c->GetFixtureA();
  b2Fixture* fb = c->GetFixtureB();
  Collider* a = colliderOf(fa);
  Collider* b = colliderOf(fb);
  if (!a || !b) return;
  if (fa->IsSensor() || fb->IsSensor()) {
    Collider* trigger = fa->IsSensor() ? a : b;
    Collider* other = trigger == a ? b : a;
    for (auto it = s.triggers.begin(); it != s.triggers.end(); ++it) {
      if (it->trigger != trigger || it->other != other) continue;
      if (--it->count > 0) return;
      s.triggers.erase(it);
      if (s.rebuilding == a || s.rebuilding == b)
        s.suspended.push_back({w_.eventOf(trigger, other, {0, 0}), true});
      else
        s.triggerExits.push_back(w_.eventOf(trigger, other, {0, 0}));
      return;
    }
    return;
  }
  if (a->multiContact_ || b->multiContact_) {
    auto it = s.multiCounts.find(PairKey(a, b));
    if (it == s.multiCounts.end()) return;
    if (--it->second.count > 0) return;  // other pieces still touch
    s.multiCounts.erase(it);
  }
  b2Vec2 rel = fb->GetBody()->GetLinearVelocity() - fa->GetBody()->GetLinearVelocity();
  if (s.rebuilding == a || s.rebuilding == b)
    s.suspended.push_back({w_.eventOf(a, b, toGlm(rel)), false});
  else if (heardIn(a, b, Moments::kCollisionExit))
    s.exits.push_back(w_.eventOf(a, b, toGlm(rel)));
}

void PhysicsWorld::Callbacks::PreSolve(b2Contact*, const b2Manifold*) {
  // Contacts are updated again only by the time-of-impact sub-steps, after the main solve.
  detail::WorldState& s = *w_.s_;
  if (s.sawPostSolve) s.inToi = true;
}

void PhysicsWorld::Callbacks::PostSolve(b2Contact* c, const b2ContactImpulse* impulse) {
  detail::WorldState& s = *w_.s_;
  const std::uintptr_t keep = detail::keepBits(c->GetFixtureA()) | detail::keepBits(c->GetFixtureB());
  if (!keep) {
    s.sawPostSolve = true;  // still marks the end of the contact updates (see PreSolve)
    return;
  }
  // The main solve stores exactly the impulses it reports in the manifold; the time-of-impact
  // sub-steps report theirs without storing them. A report that differs from the manifold (or
  // one after the sub-steps began) is a sub-step's.
  bool toi = s.inToi;
  if (!toi) {
    const b2Manifold* m = c->GetManifold();
    toi = m->pointCount != impulse->count;
    for (int i = 0; i < impulse->count && !toi; ++i)
      toi = m->points[i].normalImpulse != impulse->normalImpulses[i] ||
            m->points[i].tangentImpulse != impulse->tangentImpulses[i];
  }
  if (toi) {
    s.toiImpulses.push_back({c, static_cast<uint32_t>(s.toiImpulses.size()), *impulse});
  } else {
    s.sawPostSolve = true;
    if (keep & detail::kKeepSolvedBit) s.solved.push_back(c);
  }
}

void PhysicsWorld::Callbacks::SayGoodbye(b2Joint* joint) {
  // Only reached if a body goes with joints we did not take out first; forget the pointer.
  if (auto* j = reinterpret_cast<Joint*>(joint->GetUserData().pointer)) {
    j->joint_ = nullptr;
    return;
  }
  for (detail::BodyRecord* r : w_.s_->bodies)
    if (r->freezeJoint == joint) {
      r->freezeJoint = nullptr;
      r->freezeKind = 0;
    }
}

void PhysicsWorld::Callbacks::SayGoodbye(b2Fixture*) {}

// ---------------------------------------------------------------- snapshot

PairEvent PhysicsWorld::eventOf(Collider* a, Collider* b, glm::vec2 relVel) const {
  PairEvent e;
  e.a = a;
  e.b = b;
  e.bodyA = a->attachedRigidbody();
  e.bodyB = b->attachedRigidbody();
  e.bodyObjectA = a->record_ ? a->record_->object : &a->object();
  e.bodyObjectB = b->record_ ? b->record_->object : &b->object();
  e.relVel = relVel;
  return e;
}

glm::vec2 PhysicsWorld::appendPoints(b2Contact* c, bool flip) {
  detail::WorldState& s = *s_;
  const b2Manifold* m = c->GetManifold();
  int n = m->pointCount;
  b2WorldManifold wm;
  c->GetWorldManifold(&wm);
  const b2ContactImpulse* toi = nullptr;
  if (!s.toiImpulses.empty()) {
    // Sorted by contact, then report order, in snapshotContacts: the last of a run is the last
    // sub-step's.
    auto it = std::upper_bound(s.toiImpulses.begin(), s.toiImpulses.end(), c,
                               [](b2Contact* x, const auto& e) { return x < e.contact; });
    if (it != s.toiImpulses.begin() && std::prev(it)->contact == c) toi = &std::prev(it)->impulse;
  }
  b2Vec2 normal = flip ? -wm.normal : wm.normal;
  for (int i = 0; i < n; ++i) {
    detail::RawPoint p;
    p.point = toGlm(wm.points[i]);
    p.normal = toGlm(normal);
    bool fromToi = toi && i < toi->count;
    p.normalImpulse = fromToi ? toi->normalImpulses[i] : m->points[i].normalImpulse;
    p.tangentImpulse = fromToi ? toi->tangentImpulses[i] : m->points[i].tangentImpulse;
    s.points.push_back(p);
  }
  b2Body* ba = c->GetFixtureA()->GetBody();
  b2Body* bb = c->GetFixtureB()->GetBody();
  b2Vec2 at = n > 0 ? wm.points[0] : 0.5f * (ba->GetWorldCenter() + bb->GetWorldCenter());
  b2Vec2 rel = bb->GetLinearVelocityFromWorldPoint(at) - ba->GetLinearVelocityFromWorldPoint(at);
  return toGlm(flip ? -rel : rel);
}

void PhysicsWorld::snapshotContacts(bool stepped) {
  detail::WorldState& s = *s_;
  // Plain sorts on keys that carry the order: a stable sort would allocate at every step.
  if (!s.toiImpulses.empty())
    std::sort(s.toiImpulses.begin(), s.toiImpulses.end(), [](const auto& x, const auto& y) {
      return x.contact < y.contact || (x.contact == y.contact && x.seq < y.seq);
    });
  if (stepped && !s.suspended.empty()) {
    // Pairs parted by a rebuild before this step: touching again, they go on unannounced.
    for (detail::SuspendedPair& sp : s.suspended) {
      if (!sp.exit.a || !sp.exit.b) continue;
      bool resumed = false;
      if (sp.trigger) {
        for (PairEvent& ev : s.triggerEnters)
          if (ev.a == sp.exit.a && ev.b == sp.exit.b) {
            ev.a = ev.b = nullptr;
            resumed = true;
            break;
          }
      } else {
        for (detail::BeginRecord& br : s.begins) {
          Collider* x = colliderOf(br.contact->GetFixtureA());
          Collider* y = colliderOf(br.contact->GetFixtureB());
          if (!br.silent && PairKey(x, y) == PairKey(sp.exit.a, sp.exit.b)) {
            br.silent = true;
            resumed = true;
            break;
          }
        }
      }
      if (!resumed) (sp.trigger ? s.triggerExits : s.exits).push_back(sp.exit);
    }
    s.suspended.clear();
  }
  // Enters: the contacts that began touching. They are all still alive: Box2D destroys
  // contacts before updating them, never after within a step.
  for (const detail::BeginRecord& br : s.begins) {
    if (br.silent) continue;
    b2Contact* c = br.contact;
    Collider* a = colliderOf(c->GetFixtureA());
    Collider* b = colliderOf(c->GetFixtureB());
    if (!heardIn(a, b, Moments::kCollisionEnter)) continue;
    PairEvent e = eventOf(a, b, br.relVel);
    e.first = static_cast<uint32_t>(s.points.size());
    appendPoints(c, false);
    e.count = static_cast<uint32_t>(s.points.size()) - e.first;
    s.enters.push_back(e);
  }
  // Stays: what the solver worked on this step (touching, solid, awake), less this step's enters.
  s.beginSorted.clear();
  for (const detail::BeginRecord& br : s.begins) s.beginSorted.push_back(br.contact);
  std::sort(s.beginSorted.begin(), s.beginSorted.end());
  s.multiStays.clear();
  s.multiGroups = 0;
  for (b2Contact* c : s.solved) {
    if (!s.beginSorted.empty() && std::binary_search(s.beginSorted.begin(), s.beginSorted.end(), c)) continue;
    Collider* a = colliderOf(c->GetFixtureA());
    Collider* b = colliderOf(c->GetFixtureB());
    if (!a || !b || !heardIn(a, b, Moments::kCollisionStay)) continue;
    if (a->multiContact_ || b->multiContact_) {
      auto it = s.multiCounts.find(PairKey(a, b));
      if (it == s.multiCounts.end()) continue;
      auto& mp = it->second;
      if (mp.stayStep != s.stepIndex) {
        mp.stayStep = s.stepIndex;
        mp.group = s.multiGroups++;
        mp.first = a;
      } else if (mp.group == UINT32_MAX) {
        continue;  // the pair entered this step through another of its contacts
      }
      s.multiStays.push_back({(uint64_t(mp.group) << 32) | s.multiStays.size(), c});
      continue;
    }
    PairEvent e = eventOf(a, b, {0, 0});
    e.first = static_cast<uint32_t>(s.points.size());
    e.relVel = appendPoints(c, false);
    e.count = static_cast<uint32_t>(s.points.size()) - e.first;
    s.stays.push_back(e);
  }
  if (!s.multiStays.empty()) {
    // One stay per pair with the points of all its touching contacts, in first-seen order.
    std::sort(s.multiStays.begin(), s.multiStays.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (std::size_t i = 0; i < s.multiStays.size();) {
      std::size_t j = i;
      b2Contact* c0 = s.multiStays[i].second;
      Collider* a = colliderOf(c0->GetFixtureA());
      Collider* b = colliderOf(c0->GetFixtureB());
      PairEvent e = eventOf(a, b, {0, 0});
      e.first = static_cast<uint32_t>(s.points.size());
      for (; j < s.multiStays.size() && (s.multiStays[j].first >> 32) == (s.multiStays[i].first >> 32); ++j) {
        b2Contact* c = s.multiStays[j].second;
        glm::vec2 rel = appendPoints(c, colliderOf(c->GetFixtureA()) != a);
        if (j == i) e.relVel = rel;
      }
      e.count = static_cast<uint32_t>(s.points.size()) - e.first;
      s.stays.push_back(e);
      i = j;
    }
  }
  if (stepped)
    for (const detail::TriggerPair& tp : s.triggers)
      if (tp.enteredStep != s.stepIndex && heardIn(tp.trigger, tp.other, Moments::kTriggerStay))
        s.triggerStays.push_back(eventOf(tp.trigger, tp.other, {0, 0}));
}

// ---------------------------------------------------------------- delivery

void PhysicsWorld::sendCollision(const PairEvent& e, int kind) {
  if (!e.a || !e.b) return;
  Collision& col = s_->scratch;
  auto send = [&](SceneObject* o) {
    if (kind == kEnter)
      o->sendCollisionEnter(col);
    else if (kind == kStay)
      o->sendCollisionStay(col);
    else
      o->sendCollisionExit(col);
  };
  auto fill = [&](Collider* self, Collider* other, Rigidbody2D* selfBody, Rigidbody2D* otherBody, float sign) {
    col.collider = other;
    col.otherCollider = self;
    col.rigidbody = otherBody;
    col.otherRigidbody = selfBody;
    col.object = &other->object();
    col.relativeVelocity = sign * e.relVel;
    col.contacts.clear();
    for (uint32_t i = 0; i < e.count; ++i) {
      const detail::RawPoint& p = s_->points[e.first + i];
      // The stored normal points from a to b; each side sees it coming from the other.
      col.contacts.push_back({p.point, -sign * p.normal, p.normalImpulse, p.tangentImpulse, other, self});
    }
  };
  // A side where nobody overrides the moment is not even filled in.
  const uint8_t moment = kind == kEnter  ? Moments::kCollisionEnter
                         : kind == kStay ? Moments::kCollisionStay
                                         : Moments::kCollisionExit;
  auto hears = [moment](const SceneObject* o) { return o && (o->contactMoments() & moment); };
  SceneObject* oa = &e.a->object();
  SceneObject* ba = e.bodyObjectA != oa ? e.bodyObjectA : nullptr;
  if (hears(oa) || hears(ba)) {
    fill(e.a, e.b, e.bodyA, e.bodyB, 1.0f);
    send(oa);
    if (ba) send(ba);
  }
  SceneObject* ob = &e.b->object();
  SceneObject* bb = e.bodyObjectB != ob ? e.bodyObjectB : nullptr;
  if (hears(ob) || hears(bb)) {
    fill(e.b, e.a, e.bodyB, e.bodyA, -1.0f);
    send(ob);
    if (bb) send(bb);
  }
}

void PhysicsWorld::sendTrigger(const PairEvent& e, int kind) {
  if (!e.a || !e.b) return;
  auto send = [&](SceneObject* o, Collider& other) {
    if (kind == kEnter)
      o->sendTriggerEnter(other);
    else if (kind == kStay)
      o->sendTriggerStay(other);
    else
      o->sendTriggerExit(other);
  };
  send(&e.a->object(), *e.b);
  if (e.bodyObjectA && e.bodyObjectA != &e.a->object()) send(e.bodyObjectA, *e.b);
  send(&e.b->object(), *e.a);
  if (e.bodyObjectB && e.bodyObjectB != &e.b->object()) send(e.bodyObjectB, *e.a);
}

void PhysicsWorld::deliver() {
  detail::WorldState& s = *s_;
  if (s.delivering) return;
  s.delivering = true;
  // Handlers may end more contacts (removing bodies): those exits join the lists being walked,
  // so walk by index and go round until nothing is left.
  std::size_t ce = 0, cs = 0, cx = 0, te = 0, ts = 0, tx = 0, jb = 0;
  for (;;) {
    for (; ce < s.enters.size(); ++ce) sendCollision(PairEvent(s.enters[ce]), kEnter);
    for (; cs < s.stays.size(); ++cs) sendCollision(PairEvent(s.stays[cs]), kStay);
    for (; cx < s.exits.size(); ++cx) sendCollision(PairEvent(s.exits[cx]), kExit);
    for (; te < s.triggerEnters.size(); ++te) sendTrigger(PairEvent(s.triggerEnters[te]), kEnter);
    for (; ts < s.triggerStays.size(); ++ts) sendTrigger(PairEvent(s.triggerStays[ts]), kStay);
    for (; tx < s.triggerExits.size(); ++tx) sendTrigger(PairEvent(s.triggerExits[tx]), kExit);
    for (; jb < s.broken.size(); ++jb) {
      Joint* j = s.broken[jb];
      j->object().sendJointBreak(*j);
      engine_.destroy(*j);
    }
    if (ce == s.enters.size() && cs == s.stays.size() && cx == s.exits.size() && te == s.triggerEnters.size() &&
        ts == s.triggerStays.size() && tx == s.triggerExits.size() && jb == s.broken.size())
      break;
  }
  s.enters.clear();
  s.stays.clear();
  s.exits.clear();
  s.triggerEnters.clear();
  s.triggerStays.clear();
  s.triggerExits.clear();
  s.points.clear();
  s.begins.clear();
  s.solved.clear();
  s.toiImpulses.clear();
  s.broken.clear();
  s.delivering = false;
}

void PhysicsWorld::flushOutOfStep() {
  detail::WorldState& s = *s_;
  if (s.delivering || s.deferFlush || s.inStep) return;
  if (s.exits.empty() && s.triggerExits.empty()) return;
  deliver();
}

}  // namespace bb
