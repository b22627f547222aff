#include "engine/physics/physics_world.h"

#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "engine/core/watched.h"
#include "engine/physics/area_effector_2d.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_callbacks.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigid_body_2d.h"

#include <box2d/b2_time_of_impact.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace bb {

using detail::BodyRecord;
using detail::toB2;
using detail::toGlm;

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

b2BodyType b2Type(BodyType t) {
  switch (t) {
    case BodyType::Kinematic:
      return b2_kinematicBody;
    case BodyType::Static:
      return b2_staticBody;
    default:
      return b2_dynamicBody;
  }
}

int depthOf(const SceneObject& o) {
  int d = 0;
  for (const SceneObject* p = o.parent(); p; p = p->parent()) ++d;
  return d;
}

// Active in the hierarchy by the objects' own flags, even while the engine is still telling
// components one by one that an ancestor went inactive.
bool chainActive(const SceneObject& o) {
  for (const SceneObject* p = &o; p; p = p->parent())
    if (!p->activeSelf() || p->isDestroying()) return false;
  return true;
}

bool staysActive(const Component& c) { return c.isActiveAndEnabled() && chainActive(c.object()); }

// The per-step passes over the bodies are bound by memory: records, components and objects live
// in separate allocations. Ask for the ones a few bodies ahead while working on this one.
// Only the lines the passes read: the body's fields, the object's transform (with the layer just
// before it), the Box2D body, and the first collider's fields and build record.
void prefetchRecord(const std::vector<BodyRecord*>& bodies, std::size_t far, std::size_t near) {
  if (far < bodies.size()) __builtin_prefetch(bodies[far]);
  if (near >= bodies.size()) return;
  const BodyRecord* r = bodies[near];
  if (r->rigidbody) {
    const char* rb = reinterpret_cast<const char*>(&r->rigidbody->bodyType);
    __builtin_prefetch(rb);
    __builtin_prefetch(rb + 64);
  }
  const char* t = reinterpret_cast<const char*>(&r->object->transform());
  __builtin_prefetch(t);
  __builtin_prefetch(t + 64);
  __builtin_prefetch(r->body);
  if (!r->colliders.empty()) {
    const char* c = reinterpret_cast<const char*>(&r->colliders.front()->isTrigger);
    for (int at = 0; at < 192; at += 64) __builtin_prefetch(c + at);
  }
}

// The quiet pass reads only the record and the object's transform.
void prefetchPose(const std::vector<BodyRecord*>& bodies, std::size_t far, std::size_t near) {
  if (far < bodies.size()) __builtin_prefetch(bodies[far]);
  if (near < bodies.size()) __builtin_prefetch(&bodies[near]->object->transform());
}

glm::vec2 scale2(const Transform& t) {
  glm::vec3 s = t.parent() ? t.lossyScale() : t.localScale();  // a root's needs no walk
  return {s.x, s.y};
}

}  // namespace

// ---------------------------------------------------------------- world

PhysicsWorld::PhysicsWorld(Engine& engine)
    : engine_(engine),
      callbacks_(std::make_unique<Callbacks>(*this)),
      world_(std::make_unique<b2World>(b2Vec2(0.0f, -9.81f))),
      s_(std::make_unique<detail::WorldState>()) {
  world_->SetContactListener(callbacks_.get());
  world_->SetContactFilter(callbacks_.get());
  world_->SetDestructionListener(callbacks_.get());
  b2BodyDef gd;
  gd.type = b2_staticBody;
  ground_ = world_->CreateBody(&gd);
  layerMasks_.fill(kAllLayers);
  layerNames_[0] = "Default";
  layerNames_[1] = "TransparentFX";
  layerNames_[2] = "Ignore Raycast";
  layerNames_[4] = "Water";
  layerNames_[5] = "UI";
}

// Components leave the world in their onDisable, which the engine runs for every object before
// its systems go; only Box2D's own objects remain here.
PhysicsWorld::~PhysicsWorld() = default;

glm::vec2 PhysicsWorld::gravity() const { return toGlm(world_->GetGravity()); }

void PhysicsWorld::setGravity(glm::vec2 g) {
  BB_ASSERT(isFinite(g), "PhysicsWorld::setGravity: the gravity is not finite");
  world_->SetGravity(toB2(finiteOr(g, glm::vec2(0, -9.81f))));
  for (BodyRecord* r : s_->bodies)
    if (r->rigidbody) r->body->SetAwake(true);  // sleeping bodies would hang in the old gravity
}

std::size_t PhysicsWorld::bodyCount() const { return static_cast<std::size_t>(world_->GetBodyCount() - 1); }

std::size_t PhysicsWorld::jointCount() const {
  std::size_t n = 0;
  for (Joint* j : s_->joints)
    if (j->joint_) ++n;
  return n;
}

void PhysicsWorld::simulate(float seconds) {
  BB_ASSERT(isFinite(seconds), "PhysicsWorld::simulate: the time to simulate is not finite");
  if (!(seconds > 0) || !std::isfinite(seconds)) return;
  bool busy = engine_.inFrame() || s_->inStep || s_->delivering || s_->deferFlush;
  if (busy) {
    requestedSteps_.push_back(seconds);
    return;
  }
  runStep(seconds);
}

// ---------------------------------------------------------------- layers

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return;
  uint32_t ba = layerBit(a), bb = layerBit(b);
  bool was = (layerMasks_[a] & bb) != 0;
  if (was == collide) return;
  if (collide) {
    layerMasks_[a] |= bb;
    layerMasks_[b] |= ba;
  } else {
    layerMasks_[a] &= ~bb;
    layerMasks_[b] &= ~ba;
  }
  // Existing contacts are re-filtered and new pairs looked for.
  for (Collider* c : s_->colliders)
    if (c->layer_ == a || c->layer_ == b) refilter(*c);
}

bool PhysicsWorld::layersCollide(int a, int b) const {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
  return (layerMasks_[a] & layerBit(b)) != 0;
}

uint32_t PhysicsWorld::layerCollisionMask(int layer) const {
  return layer >= 0 && layer < kLayerCount ? layerMasks_[layer] : 0;
}

const std::string& PhysicsWorld::layerName(int layer) const {
  static const std::string none;
  return layer >= 0 && layer < kLayerCount ? layerNames_[layer] : none;
}

void PhysicsWorld::setLayerName(int layer, std::string name) {
  if (layer >= 0 && layer < kLayerCount) layerNames_[layer] = std::move(name);
}

int PhysicsWorld::layerFromName(std::string_view name) const {
  if (name.empty()) return -1;
  for (int i = 0; i < kLayerCount; ++i)
    if (layerNames_[i] == name) return i;
  return -1;
}

void PhysicsWorld::ignoreCollision(Collider& a, Collider& b, bool ignore) {
  if (&a == &b) return;
  detail::PairKey key(&a, &b);
  bool changed = ignore ? s_->ignored.insert(key).second : s_->ignored.erase(key) > 0;
  if (!changed) return;
  refilter(a);
  refilter(b);
}

bool PhysicsWorld::isCollisionIgnored(const Collider& a, const Collider& b) const {
  return s_->ignored.count(detail::PairKey(&a, &b)) > 0;
}

// ---------------------------------------------------------------- bodies

void PhysicsWorld::insertRecord(BodyRecord* r) {
  auto& v = s_->bodies;
  auto at = std::upper_bound(v.begin(), v.end(), r->depth, [](int d, const BodyRecord* x) { return d < x->depth; });
  v.insert(at, r);
}

BodyRecord* PhysicsWorld::ensureBody(Rigidbody2D& rb) {
  if (rb.record_) return rb.record_;
  if (!rb.isActiveAndEnabled()) return nullptr;
  auto owned = std::make_unique<BodyRecord>();
  BodyRecord* r = owned.get();
  r->rigidbody = &rb;
  r->object = &rb.object();
  r->parent = rb.transform().parent();
  r->depth = depthOf(rb.object());
  Transform& t = rb.transform();
  glm::vec2 p = finiteOr(t.position2(), glm::vec2(0, 0));
  float deg = finiteOr(t.rotation(), 0);

  Rigidbody2D::Applied w = rb.wanted();
  b2BodyDef def;
  def.type = b2Type(w.bodyType);
  def.position = toB2(p);
  def.angle = deg * kDegToRad;
  def.linearVelocity = toB2(rb.pendingVelocity_);
  def.angularVelocity =
      hasConstraint(w.constraints, RigidbodyConstraints::FreezeRotation) ? 0.0f : rb.pendingAngularVelocity_;
  def.linearDamping = std::max(0.0f, finiteOr(w.linearDrag, 0));
  def.angularDamping = std::max(0.0f, finiteOr(w.angularDrag, 0));
  def.gravityScale = finiteOr(w.gravityScale, 1);
  def.fixedRotation = hasConstraint(w.constraints, RigidbodyConstraints::FreezeRotation);
  def.bullet = w.continuousCollision;
  def.allowSleep = w.canSleep;
  def.enabled = w.simulated;
  def.userData.pointer = reinterpret_cast<uintptr_t>(r);
  r->body = world_->CreateBody(&def);
  r->syncedPos = r->body->GetPosition();
  r->syncedAngle = r->body->GetAngle();
  r->writtenVersion = t.version();
  r->writtenPos = t.position2();
  r->writtenRot = t.rotation();

  rb.record_ = r;
  rb.world_ = this;
  rb.applied_ = w;
  s_->owned.push_back(std::move(owned));
  insertRecord(r);
  applyMass(*r);
  updateFreezeJoint(*r);
  if (rb.movePosition_ || rb.moveRotation_) queueMove(rb);
  return r;
}

void PhysicsWorld::bodyEnabled(Rigidbody2D& rb) {
  BodyRecord* r = ensureBody(rb);
  if (!r) return;
  // Colliders below that were on a farther body (or a static one) move to this body.
  for (Collider* c : rb.object().getComponentsInChildren<Collider>()) {
    if (!c->attached_ || c->record_ == r) continue;
    if (nearestBody(*c) == &rb) {
      detachCollider(*c, false);
      attachCollider(*c);
    }
  }
  for (Joint* j : std::vector<Joint*>(s_->joints))
    if (!j->joint_ && !j->broken_) tryCreateJoint(*j);
  flushOutOfStep();
}

void PhysicsWorld::bodyDisabled(Rigidbody2D& rb) {
  BodyRecord* r = rb.record_;
  if (!r) return;
  // Kept for when the body comes back (an object deactivated and activated again goes on).
  rb.pendingVelocity_ = toGlm(r->body->GetLinearVelocity());
  rb.pendingAngularVelocity_ = r->body->GetAngularVelocity();
  destroyRecord(r);
  flushOutOfStep();
}

void PhysicsWorld::destroyRecord(BodyRecord* r) {
  jointsOfBodyGoing(r->body);
  destroyFreezeJoint(*r);
  // Box2D ends the contacts here (our listener reads the colliders, still linked), then frees the
  // fixtures with the body.
  world_->DestroyBody(r->body);
  r->body = nullptr;
  std::vector<Collider*> cols = std::move(r->colliders);
  r->colliders.clear();
  r->childColliders = 0;
  for (Collider* c : cols) {
    c->fixtures_.clear();
    c->record_ = nullptr;
    c->attached_ = false;
    std::erase(s_->colliders, c);
  }
  std::erase(s_->bodies, r);
  if (r->rigidbody) {
    r->rigidbody->record_ = nullptr;
    std::erase(s_->moves, r->rigidbody);
    r->rigidbody->moveQueued_ = false;
  } else {
    s_->staticBodies.erase(r->object);
  }
  std::erase(s_->moving, r);
  auto it = std::find_if(s_->owned.begin(), s_->owned.end(), [r](auto& p) { return p.get() == r; });
  if (it != s_->owned.end()) s_->owned.erase(it);
  // Colliders of a body whose component alone was disabled stay in the world on another body.
  for (Collider* c : cols)
    if (staysActive(*c)) attachCollider(*c);
}

void PhysicsWorld::applyBodyFields(Rigidbody2D& rb, bool force) {
  BodyRecord* r = rb.record_;
  if (!r) return;
  Rigidbody2D::Applied w = rb.wanted();
  Rigidbody2D::Applied& a = rb.applied_;
  if (!force && w == a) return;
  b2Body* b = r->body;
  bool massDirty = false, freezeDirty = false;
  if (force || w.bodyType != a.bodyType) {
    b->SetType(b2Type(w.bodyType));
    massDirty = freezeDirty = true;
  }
  if (force || w.simulated != a.simulated) b->SetEnabled(w.simulated);
  if (force || w.gravityScale != a.gravityScale) b->SetGravityScale(finiteOr(w.gravityScale, 1));
  if (force || w.linearDrag != a.linearDrag) b->SetLinearDamping(std::max(0.0f, finiteOr(w.linearDrag, 0)));
  if (force || w.angularDrag != a.angularDrag) b->SetAngularDamping(std::max(0.0f, finiteOr(w.angularDrag, 0)));
  if (force || w.constraints != a.constraints) {
    b->SetFixedRotation(hasConstraint(w.constraints, RigidbodyConstraints::FreezeRotation));
    massDirty = freezeDirty = true;
  }
  if (force || w.continuousCollision != a.continuousCollision) b->SetBullet(w.continuousCollision);
  if (force || w.canSleep != a.canSleep) b->SetSleepingAllowed(w.canSleep);
  if (w.mass != a.mass || w.useAutoMass != a.useAutoMass) massDirty = true;
  a = w;
  if (massDirty) applyMass(*r);
  if (freezeDirty) updateFreezeJoint(*r);
  flushOutOfStep();  // a type change or disabling ends contacts
}

void PhysicsWorld::applyMass(BodyRecord& r) {
  r.thickness = -1;  // the shapes changed: the sweep measures them again
  if (!r.rigidbody || !r.body || r.body->GetType() != b2_dynamicBody) return;
  Rigidbody2D& rb = *r.rigidbody;
  float m = 0, inertia = 0;
  glm::vec2 moment(0, 0);
  for (Collider* c : r.colliders) {
    m += c->massKg_;
    moment += c->massKg_ * c->massCenter_;
    inertia += c->massInertia_;
  }
  b2MassData md;
  glm::vec2 center = m > 0 ? moment / m : glm::vec2(0, 0);
  float ic = m > 0 ? inertia - m * (center.x * center.x + center.y * center.y) : 0.0f;
  float target = rb.useAutoMass ? m : std::max(1e-6f, finiteOr(rb.mass, 1));
  if (!(target > 0)) target = 1;  // Box2D's rule for a dynamic body with no area
  if (m > 0) ic *= target / m;
  md.mass = target;
  md.center = toB2(center);
  md.I = 0;
  if (ic > 0) {
    float cc = b2Dot(md.center, md.center);
    md.I = ic + target * cc;
    // Box2D subtracts the parallel-axis term again and asserts the rest is positive.
    if (!(md.I - md.mass * cc > 0)) md.I = md.mass * cc * (1 + 1e-5f) + ic;
    if (!(md.I - md.mass * cc > 0)) md.I = 0;
  }
  r.body->SetMassData(&md);
  if (rb.useAutoMass) {
    UnwatchedWrites readBack;  // applied as it is written: nothing for the next step to notice
    rb.mass = rb.applied_.mass = r.body->GetMass();
  }
}

void PhysicsWorld::destroyFreezeJoint(BodyRecord& r) {
  if (r.freezeJoint) world_->DestroyJoint(r.freezeJoint);
  r.freezeJoint = nullptr;
  r.freezeKind = 0;
}

void PhysicsWorld::updateFreezeJoint(BodyRecord& r) {
  int want = 0;
  if (r.rigidbody && r.body && r.body->GetType() == b2_dynamicBody)
    want = static_cast<int>(r.rigidbody->applied_.constraints) & static_cast<int>(RigidbodyConstraints::FreezePosition);
  destroyFreezeJoint(r);
  if (!want) return;
  r.freezeKind = want;
  r.freezeOrigin = toGlm(r.body->GetPosition());
  if (want == static_cast<int>(RigidbodyConstraints::FreezePosition)) {
    b2RevoluteJointDef d;
    d.bodyA = ground_;
    d.bodyB = r.body;
    d.localAnchorA = r.body->GetPosition();
    d.localAnchorB.SetZero();
    r.freezeJoint = world_->CreateJoint(&d);
  } else {
    // A wheel joint without spring or motor: free along its axis and in rotation, held across.
    b2WheelJointDef d;
    d.bodyA = ground_;
    d.bodyB = r.body;
    d.localAnchorA = r.body->GetPosition();
    d.localAnchorB.SetZero();
    bool freezeX = want & static_cast<int>(RigidbodyConstraints::FreezePositionX);
    d.localAxisA = freezeX ? b2Vec2(0, 1) : b2Vec2(1, 0);
    d.stiffness = 0;
    d.damping = 0;
    r.freezeJoint = world_->CreateJoint(&d);
  }
}

void PhysicsWorld::queueMove(Rigidbody2D& rb) {
  if (rb.moveQueued_ || !rb.record_) return;
  rb.moveQueued_ = true;
  s_->moves.push_back(&rb);
}

void PhysicsWorld::teleport(BodyRecord& r, glm::vec2 p, float degrees) {
  b2Body* b = r.body;
  b->SetTransform(toB2(p), degrees * kDegToRad);
  if (b->GetType() != b2_staticBody) b->SetAwake(true);
  r.syncedPos = b->GetPosition();
  r.syncedAngle = b->GetAngle();
  Transform& t = r.object->transform();
  if (t.position2() != p || t.rotation() != degrees) t.setPositionAndRotation(p, degrees);
  r.writtenVersion = t.version();
  r.writtenPos = t.position2();
  r.writtenRot = t.rotation();
  if (r.freezeJoint) updateFreezeJoint(r);
}

// ---------------------------------------------------------------- colliders

Rigidbody2D* PhysicsWorld::nearestBody(const Collider& c) const {
  for (const SceneObject* o = &c.object(); o; o = o->parent())
    if (Rigidbody2D* rb = o->getComponent<Rigidbody2D>(); rb && staysActive(*rb)) return rb;
  return nullptr;
}

BodyRecord* PhysicsWorld::staticRecordFor(SceneObject& o) {
  auto it = s_->staticBodies.find(&o);
  if (it != s_->staticBodies.end()) return it->second;
  auto owned = std::make_unique<BodyRecord>();
  BodyRecord* r = owned.get();
  r->object = &o;
  r->parent = o.transform().parent();
  r->depth = depthOf(o);
  Transform& t = o.transform();
  b2BodyDef def;
  def.type = b2_staticBody;
  def.position = toB2(finiteOr(t.position2(), glm::vec2(0, 0)));
  def.angle = finiteOr(t.rotation(), 0) * kDegToRad;
  def.userData.pointer = reinterpret_cast<uintptr_t>(r);
  r->body = world_->CreateBody(&def);
  r->syncedPos = r->body->GetPosition();
  r->syncedAngle = r->body->GetAngle();
  r->writtenVersion = t.version();
  r->writtenPos = t.position2();
  r->writtenRot = t.rotation();
  s_->owned.push_back(std::move(owned));
  s_->staticBodies.emplace(&o, r);
  insertRecord(r);
  return r;
}

void PhysicsWorld::colliderEnabled(Collider& c) {
  if (!c.attached_) attachCollider(c);
  flushOutOfStep();
}

void PhysicsWorld::colliderDisabled(Collider& c) {
  detachCollider(c, false);
  flushOutOfStep();
}

void PhysicsWorld::colliderDestroyed(Collider& c) {
  detachCollider(c, false);
  for (auto it = s_->ignored.begin(); it != s_->ignored.end();)
    it = (it->a == &c || it->b == &c) ? s_->ignored.erase(it) : std::next(it);
  // Events still waiting (a delivery in progress) must not reach a freed collider.
  for (auto* list : {&s_->exits, &s_->triggerExits})
    for (detail::PairEvent& e : *list)
      if (e.a == &c || e.b == &c) e.a = e.b = nullptr;
  for (detail::SuspendedPair& p : s_->suspended)
    if (p.exit.a == &c || p.exit.b == &c) p.exit.a = p.exit.b = nullptr;
  flushOutOfStep();
}

void PhysicsWorld::attachCollider(Collider& c) {
  if (c.attached_) return;
  Rigidbody2D* rb = nearestBody(c);
  BodyRecord* r = rb ? ensureBody(*rb) : staticRecordFor(c.object());
  if (!r) return;
  c.world_ = this;
  c.record_ = r;
  c.attached_ = true;
  r->colliders.push_back(&c);
  s_->colliders.push_back(&c);

  SceneObject& co = c.object();
  if (&co != r->object) ++r->childColliders;
  Transform& ct = co.transform();
  glm::vec2 scale = scale2(ct);
  glm::vec2 relPos(0, 0);
  float relRot = 0;
  if (&co != r->object) {
    const Transform& bt = r->object->transform();
    relPos = rotated(ct.position2() - bt.position2(), -bt.rotation());
    relRot = ct.rotation() - bt.rotation();
  }
  c.builtScale_ = scale;
  c.builtParent_ = ct.parent();
  c.builtLocalPos_ = relPos;
  c.builtLocalRot_ = relRot;
  c.applied_ = {c.isTrigger, c.offset, c.friction, c.bounciness, c.density};
  c.layer_ = co.layer();
  c.rememberShape();
  c.fixtures_.clear();
  detail::ShapeBuilder b(r->body, c, relPos, relRot, scale, c.fixtures_);
  c.buildShapes(b);
  c.multiContact_ = b.multiContact();
  c.massKg_ = b.mass();
  c.massCenter_ = b.massCenter();
  c.massInertia_ = b.inertia();
  applyMass(*r);
  refreshHeard(c);
  if (r->body->GetType() != b2_staticBody) r->body->SetAwake(true);
}

void PhysicsWorld::detachCollider(Collider& c, bool bodyGoing) {
  if (!c.attached_) return;
  BodyRecord* r = c.record_;
  if (!bodyGoing && r && r->body)
    for (b2Fixture* f : c.fixtures_) r->body->DestroyFixture(f);  // ends its contacts (exits)
  c.fixtures_.clear();
  c.record_ = nullptr;
  c.attached_ = false;
  std::erase(s_->colliders, &c);
  if (!r) return;
  if (std::erase(r->colliders, &c) > 0 && &c.object() != r->object) --r->childColliders;
  if (bodyGoing) return;
  if (!r->rigidbody && r->colliders.empty())
    destroyRecord(r);
  else
    applyMass(*r);
}

void PhysicsWorld::rebuildCollider(Collider& c) {
  // The contacts this ends are not the pair parting: see SuspendedPair.
  s_->rebuilding = &c;
  detachCollider(c, false);
  s_->rebuilding = nullptr;
  if (staysActive(c)) attachCollider(c);
  flushOutOfStep();
}

void PhysicsWorld::refilter(Collider& c) {
  c.layer_ = c.object().layer();
  for (b2Fixture* f : c.fixtures_) f->Refilter();
  if (!c.fixtures_.empty()) c.fixtures_.front()->GetBody()->SetAwake(true);
}

// ---------------------------------------------------------------- joints

void PhysicsWorld::jointEnabled(Joint& j) {
  if (!j.registered_) {
    j.registered_ = true;
    s_->joints.push_back(&j);
  }
  if (!j.broken_) tryCreateJoint(j);
}

void PhysicsWorld::jointDisabled(Joint& j) {
  destroyB2Joint(j);
  if (j.registered_) {
    j.registered_ = false;
    std::erase(s_->joints, &j);
  }
}

void PhysicsWorld::destroyB2Joint(Joint& j) {
  if (!j.joint_) return;
  world_->DestroyJoint(j.joint_);
  j.joint_ = nullptr;
}

void PhysicsWorld::tryCreateJoint(Joint& j) {
  if (j.joint_ || j.broken_ || !j.registered_) return;
  Rigidbody2D* own = j.getComponent<Rigidbody2D>();
  if (!own || !staysActive(*own)) return;
  BodyRecord* ro = ensureBody(*own);
  if (!ro) return;
  bool useConnected = j.usesConnectedBody();
  bool connectedSet = useConnected && j.connectedBody.address() != nullptr;
  Rigidbody2D* other = useConnected ? j.connectedBody.get() : nullptr;
  if (connectedSet && !other) return;  // its body is gone for good: the joint stays inert
  detail::JointFrame f;
  f.own = ro->body;
  f.other = ground_;
  f.toWorld = true;
  glm::vec2 otherScale(1, 1);
  BodyRecord* rr = nullptr;
  if (other) {
    if (!staysActive(*other)) return;  // waits for the connected body to come back
    rr = ensureBody(*other);
    if (!rr) return;
    if (rr == ro) {
      log::warn("{} on '{}' is connected to its own body; it does nothing", j.classInfo().name, j.object().name());
      return;
    }
    f.other = rr->body;
    f.toWorld = false;
    otherScale = scale2(other->transform());
  }
  glm::vec2 ownScale = scale2(j.transform());
  glm::vec2 anchor = finiteOr(j.anchor, glm::vec2(0, 0));
  f.anchorLocal = anchor * ownScale;
  if (j.autoConfigureConnectedAnchor && useConnected) {
    b2Vec2 w = f.own->GetWorldPoint(toB2(f.anchorLocal));
    if (f.toWorld) {
      j.connectedAnchor = toGlm(w);
    } else {
      glm::vec2 l = toGlm(f.other->GetLocalPoint(w));
      j.connectedAnchor = {otherScale.x != 0 ? l.x / otherScale.x : 0.0f,
                           otherScale.y != 0 ? l.y / otherScale.y : 0.0f};
    }
  }
  glm::vec2 ca = finiteOr(j.connectedAnchor, glm::vec2(0, 0));
  f.connectedAnchorLocal = f.toWorld ? ca : ca * otherScale;
  f.mirrored = ownScale.x * ownScale.y < 0;
  j.frame_ = f;
  j.mirrored_ = f.mirrored;
  b2Joint* bj = j.create(f);
  if (!bj) return;
  bj->GetUserData().pointer = reinterpret_cast<uintptr_t>(&j);
  j.joint_ = bj;
  j.ownRecord_ = ro;
  j.otherRecord_ = rr;
  j.applied_ = {other,    connectedSet, j.anchor, j.connectedAnchor, j.autoConfigureConnectedAnchor, j.enableCollision,
                ownScale, otherScale};
  j.rememberStructure();
}

void PhysicsWorld::jointsOfBodyGoing(b2Body* body) {
  for (b2JointEdge* e = body->GetJointList(); e;) {
    b2Joint* bj = e->joint;
    e = e->next;
    if (auto* j = reinterpret_cast<Joint*>(bj->GetUserData().pointer)) destroyB2Joint(*j);
  }
}

// ---------------------------------------------------------------- effectors

void PhysicsWorld::effectorEnabled(AreaEffector2D& e) {
  if (std::find(s_->effectors.begin(), s_->effectors.end(), &e) == s_->effectors.end()) s_->effectors.push_back(&e);
}

void PhysicsWorld::effectorDisabled(AreaEffector2D& e) { std::erase(s_->effectors, &e); }

// ---------------------------------------------------------------- the step

void PhysicsWorld::fixedStep(float dt) {
  std::vector<float> requests;
  requests.swap(requestedSteps_);
  if (mode_ == SimulationMode::Automatic) runStep(dt);
  for (float h : requests) runStep(h);
  if (mode_ == SimulationMode::Manual && requests.empty()) runStep(0);  // keep bodies in line with transforms
}

void PhysicsWorld::runStep(float h) {
  detail::WorldState& s = *s_;
  bool solve = h > 0;
  auto t0 = Clock::now();
  s.deferFlush = true;
  syncRecords();
  syncJoints();
  if (solve) {
    applyEffectors();
    beginMoves(h);
    chooseContinuous(h);
  }
  auto t1 = Clock::now();
  if (solve) {
    ++s.stepIndex;
    s.inStep = true;
    s.sawPostSolve = false;
    s.inToi = false;
    const bool crowded = crowdedAwakeBodies_ > 0 && stats_.awakeBodies >= crowdedAwakeBodies_;
    stats_.velocityIterations =
        crowded ? std::min(velocityIterations_, crowdedVelocityIterations_) : velocityIterations_;
    stats_.positionIterations =
        crowded ? std::min(positionIterations_, crowdedPositionIterations_) : positionIterations_;
    world_->Step(h, stats_.velocityIterations, stats_.positionIterations);
    s.inStep = false;
    ++stepCount_;
    lastStep_ = h;
  }
  auto t2 = Clock::now();
  if (solve) {
    endMoves();
    const auto sweepStart = Clock::now();
    sweepFastBodies();
    stats_.sweepSeconds = seconds(sweepStart, Clock::now());
    writeBack();
    checkJointBreaks(1.0f / h);
  }
  auto t3 = Clock::now();
  snapshotContacts(solve);
  s.deferFlush = false;
  auto t4 = Clock::now();
  if (solve) {
    stats_.collisionEnters = static_cast<int>(s.enters.size());
    stats_.collisionStays = static_cast<int>(s.stays.size());
    stats_.collisionExits = static_cast<int>(s.exits.size());
    stats_.triggerEnters = static_cast<int>(s.triggerEnters.size());
    stats_.triggerStays = static_cast<int>(s.triggerStays.size());
    stats_.triggerExits = static_cast<int>(s.triggerExits.size());
    stats_.jointBreaks = static_cast<int>(s.broken.size());
    stats_.teleports = syncTeleports_;
    stats_.rebuilds = syncRebuilds_;
    stats_.bodiesLookedAt = syncLooks_;
  }
  deliver();
  auto t5 = Clock::now();
  if (solve) {
    stats_.syncSeconds = seconds(t0, t1);
    stats_.solveSeconds = seconds(t1, t2);
    stats_.writeSeconds = seconds(t2, t3);
    stats_.snapshotSeconds = seconds(t3, t4);
    stats_.deliverSeconds = seconds(t4, t5);
  }
}

// One pass over the bodies, while each object is at hand: fields, teleports, and the checks of
// the colliders each body carries. Rebuilds wait until after the pass (they change the lists).
//
// When no watched field and no layer was written since the last pass, a body whose chain of
// transforms is unchanged and whose colliders all sit on its own object has nothing that could
// differ: the pass reads only its record and transform. In a settled or falling world with no
// code writing fields that is every body, and the pass costs a fraction of the full look.
void PhysicsWorld::syncRecords() {
  detail::WorldState& s = *s_;
  bool reordered = false;
  std::vector<Collider*>& rebuild = s.scratchColliders;
  rebuild.clear();
  int teleports = 0, looks = 0;
  // Taken before the pass: a write the pass itself makes (an automatic mass read back) is looked
  // at once more in the next one.
  const uint64_t writes = watchedWrites();
  const bool quiet = writes == syncedWrites_;
  syncedWrites_ = writes;
  const std::size_t n = s.bodies.size();
  for (std::size_t i = 0; i < n && i < s.bodies.size(); ++i) {
    if (quiet)
      prefetchPose(s.bodies, i + 8, i + 4);
    else
      prefetchRecord(s.bodies, i + 8, i + 4);
    BodyRecord* r = s.bodies[i];
    Transform& t = r->object->transform();
    // Nothing in the object's chain of transforms changed since the step last wrote or looked at
    // its pose: no teleport, reparenting or new scale to look for, only the components' fields.
    // (Applying fields moves no transform: what it would deliver waits until after the step.)
    const bool still = r->syncStamp != 0 && t.unchangedSince(r->syncStamp);
    r->stillAtSync = still;
    if (quiet && still && r->childColliders == 0) {
      r->syncStamp = Transform::latestChange();
      continue;
    }
    ++looks;
    if (r->rigidbody && r->rigidbody->fieldsChanged()) applyBodyFields(*r->rigidbody, false);
    if (!still && t.parent() != r->parent) {
      // Reparented: parents' poses must still be written first, and the colliders of an object
      // without a body may now belong to a body above it.
      r->parent = t.parent();
      r->depth = depthOf(*r->object);
      reordered = true;
      if (!r->rigidbody) rebuild.insert(rebuild.end(), r->colliders.begin(), r->colliders.end());
    }
    bool teleported = !still && t.version() != r->writtenVersion;
    if (!still && !teleported && r->depth > 0) {
      // An ancestor moved by code carries this body with it.
      glm::vec2 d = t.position2() - r->writtenPos;
      teleported = d.x * d.x + d.y * d.y > 1e-10f || std::fabs(t.rotation() - r->writtenRot) > 1e-4f;
    }
    if (teleported) {
      ++teleports;
      glm::vec2 p = finiteOr(t.position2(), toGlm(r->body->GetPosition()));
      float rot = finiteOr(t.rotation(), r->body->GetAngle() * kRadToDeg);
      teleport(*r, p, rot);
    }

    for (Collider* c : r->colliders) {
      const Collider::Applied& a = c->applied_;
      SceneObject& co = c->object();
      bool again = c->isTrigger != a.isTrigger || c->offset != a.offset || c->density != a.density || c->shapeChanged();
      const bool placed = still && (&co == r->object || co.transform().unchangedSince(r->syncStamp));
      if (!again && !placed) {
        const Transform& ct = co.transform();
        again = scale2(ct) != c->builtScale_;
        if (!again && &co != r->object) {
          // A collider below its body's object follows its own placement relative to the body,
          // and its own reparenting (it may now belong to another body, or to none).
          again = ct.parent() != c->builtParent_;
          if (!again) {
            glm::vec2 rel = rotated(ct.position2() - t.position2(), -t.rotation());
            float rot = ct.rotation() - t.rotation();
            glm::vec2 d = rel - c->builtLocalPos_;
            again = d.x * d.x + d.y * d.y > 1e-8f || std::fabs(rot - c->builtLocalRot_) > 1e-3f;
          }
        }
      }
      if (again) {
        rebuild.push_back(c);
        continue;
      }
      if (c->friction != a.friction || c->bounciness != a.bounciness) {
        float fr = std::max(0.0f, finiteOr(c->friction, 0.4f)), re = std::max(0.0f, finiteOr(c->bounciness, 0));
        for (b2Fixture* f : c->fixtures_) {
          f->SetFriction(fr);
          f->SetRestitution(re);
        }
        // Touching contacts keep the mix of their creation unless told.
        for (b2ContactEdge* e = r->body->GetContactList(); e; e = e->next) {
          if (detail::colliderOf(e->contact->GetFixtureA()) == c ||
              detail::colliderOf(e->contact->GetFixtureB()) == c) {
            e->contact->ResetFriction();
            e->contact->ResetRestitution();
          }
        }
        c->applied_.friction = c->friction;
        c->applied_.bounciness = c->bounciness;
      }
      if (co.layer() != c->layer_) refilter(*c);
    }
    r->syncStamp = Transform::latestChange();
  }
  if (reordered)
    std::stable_sort(s.bodies.begin(), s.bodies.end(),
                     [](const BodyRecord* a, const BodyRecord* b) { return a->depth < b->depth; });
  if (!rebuild.empty()) {
    std::vector<Collider*> again;
    for (Collider* c : rebuild)
      if (std::find(again.begin(), again.end(), c) == again.end()) again.push_back(c);
    for (Collider* c : again) rebuildCollider(*c);
    syncRebuilds_ = static_cast<int>(again.size());
  } else {
    syncRebuilds_ = 0;
  }
  syncTeleports_ = teleports;
  syncLooks_ = looks;
}

// After the teleports: a joint placed again (at a new scale) must see where its bodies are.
void PhysicsWorld::syncJoints() {
  detail::WorldState& s = *s_;
  for (std::size_t i = 0; i < s.joints.size(); ++i) {
    Joint* j = s.joints[i];
    if (j->broken_) continue;
    if (!j->joint_) {
      tryCreateJoint(*j);
      continue;
    }
    const Joint::Applied& a = j->applied_;
    // While the Box2D joint exists its connected body does too (its removal takes the joint out
    // first), so the handle's address is enough here: no need to ask whether it is alive.
    Rigidbody2D* other = j->usesConnectedBody() ? j->connectedBody.address() : nullptr;
    bool set = other != nullptr;
    // Scales can only have changed where the sync saw a body's chain of transforms change.
    const BodyRecord* own = j->ownRecord_;
    const BodyRecord* far = j->otherRecord_;
    const bool still = own && own->stillAtSync && (!other || (far && far->stillAtSync));
    bool changed =
        other != a.connected || set != a.connectedSet || j->anchor != a.anchor ||
        j->connectedAnchor != a.connectedAnchor || j->autoConfigureConnectedAnchor != a.autoConfigure ||
        j->enableCollision != a.enableCollision ||
        (!still && (scale2(j->transform()) != a.ownScale || (other && scale2(other->transform()) != a.otherScale))) ||
        j->structureChanged();
    if (changed) {
      // At a new scale the anchors scale with their objects (an auto-configured connected anchor
      // is placed under the anchor again).
      destroyB2Joint(*j);
      tryCreateJoint(*j);
      continue;
    }
    j->applyLive(j->frame_);
  }
}

void PhysicsWorld::applyEffectors() {
  detail::WorldState& s = *s_;
  for (AreaEffector2D* e : s.effectors) {
    if (!e->isActiveAndEnabled()) continue;
    ++s.effectorPass;
    b2Vec2 dir = toB2(e->forceDirection());
    float mag = finiteOr(e->forceMagnitude, 0);
    float drag = std::max(0.0f, finiteOr(e->drag, 0)), angularDrag = std::max(0.0f, finiteOr(e->angularDrag, 0));
    for (const detail::TriggerPair& tp : s.triggers) {
      if (&tp.trigger->object() != &e->object()) continue;
      Collider* other = tp.other;
      if (!(e->colliderMask & layerBit(other->object().layer()))) continue;
      BodyRecord* r = other->record_;
      if (!r || !r->rigidbody || r->body->GetType() != b2_dynamicBody || r->effectorStamp == s.effectorPass) continue;
      r->effectorStamp = s.effectorPass;
      b2Body* b = r->body;
      b2Vec2 f = mag * dir;
      if (drag > 0) f -= (drag * b->GetMass()) * b->GetLinearVelocity();
      b->ApplyForceToCenter(f, true);
      r->force += f;
      if (angularDrag > 0) {
        float t = -angularDrag * (b->GetInertia() - b->GetMass() * b2Dot(b->GetLocalCenter(), b->GetLocalCenter())) *
                  b->GetAngularVelocity();
        b->ApplyTorque(t, true);
        r->torque += t;
      }
    }
  }
}

void PhysicsWorld::beginMoves(float h) {
  detail::WorldState& s = *s_;
  s.moving.clear();
  // Nothing here runs game code, so the list cannot grow while it is walked.
  for (Rigidbody2D* rb : s.moves) {
    rb->moveQueued_ = false;
    BodyRecord* r = rb->record_;
    std::optional<glm::vec2> mp = std::exchange(rb->movePosition_, std::nullopt);
    std::optional<float> mr = std::exchange(rb->moveRotation_, std::nullopt);
    if (!r || (!mp && !mr)) continue;
    b2Body* b = r->body;
    b2Vec2 p = b->GetPosition();
    float a = b->GetAngle();
    b2Vec2 tp = mp ? toB2(*mp) : p;
    float ta = mr ? *mr * kDegToRad : a;
    if (b->GetType() == b2_staticBody || !b->IsEnabled()) {
      teleport(*r, toGlm(tp), ta * kRadToDeg);
      continue;
    }
    // Box2D caps a step's travel; a longer move teleports the part beyond the cap.
    const float maxMove = 0.9f * b2_maxTranslation, maxTurn = 0.9f * b2_maxRotation;
    b2Vec2 d = tp - p;
    float len = d.Length();
    float da = ta - a;
    bool jump = false;
    if (len > maxMove) {
      p = tp - (maxMove / len) * d;
      d = tp - p;
      jump = true;
    }
    if (std::fabs(da) > maxTurn) {
      a = ta - std::copysign(maxTurn, da);
      da = ta - a;
      jump = true;
    }
    if (jump) b->SetTransform(p, a);
    r->savedVelocity = b->GetLinearVelocity();
    r->savedAngularVelocity = b->GetAngularVelocity();
    b2Vec2 v = (1.0f / h) * d;
    float w = da / h;
    if (b->GetType() == b2_dynamicBody) {
      // Undo what the solver's integration will add, so that the body arrives: gravity, forces
      // and damping (v' = (v + h (g + F/m)) / (1 + h c)).
      float im = b->GetMass() > 0 ? 1.0f / b->GetMass() : 0.0f;
      float inertia = b->GetInertia() - b->GetMass() * b2Dot(b->GetLocalCenter(), b->GetLocalCenter());
      float iI = inertia > 0 && !b->IsFixedRotation() ? 1.0f / inertia : 0.0f;
      b2Vec2 g = b->GetGravityScale() * world_->GetGravity();
      v = (1 + h * b->GetLinearDamping()) * v - h * (g + im * r->force);
      w = (1 + h * b->GetAngularDamping()) * w - h * iI * r->torque;
    }
    r->moveRestoreFreeze = r->freezeJoint != nullptr;
    if (r->freezeJoint) destroyFreezeJoint(*r);
    b->SetLinearVelocity(v);
    b->SetAngularVelocity(w);
    b->SetAwake(true);
    r->moving = true;
    r->movePos = mp.has_value();
    r->moveRot = mr.has_value();
    r->moveTarget = tp;
    r->moveAngle = ta;
    s.moving.push_back(r);
  }
  s.moves.clear();
}

void PhysicsWorld::endMoves() {
  for (BodyRecord* r : s_->moving) {
    b2Body* b = r->body;
    if (!b) continue;
    b2Vec2 p = b->GetPosition();
    float a = b->GetAngle();
    bool exact = b->GetType() == b2_kinematicBody;  // nothing can stop a kinematic body
    if (r->movePos && (exact || (p - r->moveTarget).Length() < 1e-3f)) p = r->moveTarget;
    if (r->moveRot && (exact || std::fabs(a - r->moveAngle) < 1e-3f)) a = r->moveAngle;
    if (p != b->GetPosition() || a != b->GetAngle()) b->SetTransform(p, a);
    b->SetLinearVelocity(r->savedVelocity);
    b->SetAngularVelocity(b->IsFixedRotation() ? 0.0f : r->savedAngularVelocity);
    r->moving = false;
    if (r->moveRestoreFreeze) updateFreezeJoint(*r);
    r->moveRestoreFreeze = false;
  }
  s_->moving.clear();
}

// ---------------------------------------------------------------- continuous collision

namespace {

// A body's share of its own thickness it may travel in a step unswept: the discrete contact still
// pushes it back out on the side it came from, and it sinks in for a frame by no more than that
// (capped in absolute terms, so that a large body landing fast does not visibly sink).
constexpr float kUnsweptShare = 0.25f;
constexpr float kUnsweptTravel = 0.05f;
// A kinematic body moving farther than this in a step may carry any thin piece through itself.
constexpr float kKinematicTravel = 0.025f;
// Up to this many static and kinematic shapes (chain links counted one by one), a swept body
// looks through all of them instead of asking the broad phase.
constexpr int kListedObstacles = 256;

// The thinnest solid shape of the body (zero when it has none) and the farthest point of its
// shapes from its centre of mass.
void measureShapes(BodyRecord& r) {
  const b2Body& b = *r.body;
  const b2Vec2 centre = b.GetLocalCenter();
  float thin = std::numeric_limits<float>::infinity(), reach = 0;
  for (const b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext()) {
    if (f->IsSensor()) continue;
    const b2Shape* shape = f->GetShape();
    switch (shape->GetType()) {
      case b2Shape::e_circle: {
        const auto& c = *static_cast<const b2CircleShape*>(shape);
        thin = std::min(thin, 2 * c.m_radius);
        reach = std::max(reach, (c.m_p - centre).Length() + c.m_radius);
        break;
      }
      case b2Shape::e_polygon: {
        // The width across each edge is the farthest vertex behind it; the thinnest is the least.
        const auto& p = *static_cast<const b2PolygonShape*>(shape);
        float width = std::numeric_limits<float>::infinity();
        for (int i = 0; i < p.m_count; ++i) {
          float across = 0;
          for (int j = 0; j < p.m_count; ++j)
            across = std::max(across, -b2Dot(p.m_normals[i], p.m_vertices[j] - p.m_vertices[i]));
          width = std::min(width, across);
          reach = std::max(reach, (p.m_vertices[i] - centre).Length() + p.m_radius);
        }
        thin = std::min(thin, width + 2 * p.m_radius);
        break;
      }
      default: {
        // Edges and chains have no inside to be pushed out of: always thin.
        thin = std::min(thin, 2 * shape->m_radius);
        b2AABB box;
        for (int k = 0; k < shape->GetChildCount(); ++k) {
          shape->ComputeAABB(&box, b2Transform(b2Vec2(0, 0), b2Rot(0)), k);
          for (b2Vec2 corner : {box.lowerBound, box.upperBound, b2Vec2(box.lowerBound.x, box.upperBound.y),
                                b2Vec2(box.upperBound.x, box.lowerBound.y)})
            reach = std::max(reach, (corner - centre).Length());
        }
        break;
      }
    }
  }
  r.thickness = std::isfinite(thin) ? thin : 0.0f;
  r.reach = reach;
}

class ObstacleQuery : public b2QueryCallback {
 public:
  explicit ObstacleQuery(std::vector<b2Fixture*>& out) : out_(out) {}
  bool ReportFixture(b2Fixture* f) override {
    if (f->GetBody()->GetType() != b2_dynamicBody && !f->IsSensor()) out_.push_back(f);
    return true;
  }

 private:
  std::vector<b2Fixture*>& out_;
};

}  // namespace

void PhysicsWorld::chooseContinuous(float h) {
  detail::WorldState& s = *s_;
  s.swept.clear();
  stats_.sweptBodies = stats_.sweepHits = 0;
  bool boxPass = world_->GetContactCount() < continuousContactLimit_;
  if (!boxPass) {
    const b2Vec2 g = world_->GetGravity();
    // The shapes a body can be stopped at, listed while passing: a world has few of them, and
    // going through them beats asking Box2D's tree, which would report every neighbour in a pile.
    std::vector<b2Fixture*>& obstacles = s.sweepObstacles;
    obstacles.clear();
    int obstacleChildren = 0;
    for (BodyRecord* r : s.bodies) {
      b2Body* b = r->body;
      const b2BodyType type = b->GetType();
      if (type != b2_dynamicBody && b->IsEnabled())
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
          if (!f->IsSensor()) obstacles.push_back(f), obstacleChildren += f->GetShape()->GetChildCount();
      if (!r->rigidbody || r->moving) continue;
      if (type == b2_staticBody || !b->IsAwake() || !b->IsEnabled()) continue;
      if (r->thickness < 0) measureShapes(*r);
      if (r->thickness <= 0) continue;  // nothing solid to stop
      b2Vec2 v = b->GetLinearVelocity();
      if (type == b2_dynamicBody) {
        const float im = b->GetMass() > 0 ? 1.0f / b->GetMass() : 0.0f;
        v += h * (b->GetGravityScale() * g + im * r->force);
      }
      const float travel = h * (v.Length() + std::fabs(b->GetAngularVelocity()) * r->reach);
      if (type == b2_kinematicBody) {
        if (travel > kKinematicTravel) boxPass = true;
        continue;
      }
      if (travel <= std::min(kUnsweptShare * r->thickness, kUnsweptTravel)) continue;
      if (b->IsBullet()) boxPass = true;  // it sweeps against moving bodies too: Box2D's pass does that
      r->sweepFrom = b->GetWorldCenter();
      r->sweepFromAngle = b->GetAngle();
      s.swept.push_back(r);
    }
    if (boxPass) s.swept.clear();
    s.obstaclesListed = obstacleChildren <= kListedObstacles;
  }
  world_->SetContinuousPhysics(boxPass);
  stats_.boxContinuous = boxPass;
}

// Each fast body's path from its pose before the step to its pose after, swept against the
// static and kinematic shapes around it (where they are now): a body that would have passed a
// shape, or gone into it deeper than Box2D lets it, is put back at its first touch. Its velocity
// is kept: the contact that the next step finds there takes the impact, as after Box2D's own
// sub-step. Pairs already overlapping when the step began are the discrete solver's to part.
void PhysicsWorld::sweepFastBodies() {
  detail::WorldState& s = *s_;
  if (s.swept.empty()) return;
  std::vector<b2Fixture*>& near = s.sweepNear;
  ObstacleQuery query(near);
  int hits = 0;
  for (BodyRecord* r : s.swept) {
    b2Body* b = r->body;
    if (!b || !b->IsEnabled()) continue;
    b2Sweep path;
    path.localCenter = b->GetLocalCenter();
    path.c0 = r->sweepFrom;
    path.a0 = r->sweepFromAngle;
    path.c = b->GetWorldCenter();
    path.a = b->GetAngle();
    path.alpha0 = 0;
    b2Transform from, to;
    path.GetTransform(&from, 0);
    path.GetTransform(&to, 1);
    b2AABB box;
    bool any = false;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      if (f->IsSensor()) continue;
      for (int k = 0; k < f->GetShape()->GetChildCount(); ++k) {
        b2AABB a, c;
        f->GetShape()->ComputeAABB(&a, from, k);
        f->GetShape()->ComputeAABB(&c, to, k);
        a.Combine(c);
        if (any) {
          box.Combine(a);
        } else {
          box = a;
          any = true;
        }
      }
    }
    if (!any) continue;
    near.clear();
    if (s.obstaclesListed) {
      for (b2Fixture* f : s.sweepObstacles)
        for (int k = 0; k < f->GetShape()->GetChildCount(); ++k)
          if (b2TestOverlap(f->GetAABB(k), box)) {
            near.push_back(f);
            break;
          }
    } else {
      world_->QueryAABB(&query, box);
      std::sort(near.begin(), near.end());
      near.erase(std::unique(near.begin(), near.end()), near.end());
    }
    if (near.empty()) continue;
    float first = 1;
    for (b2Fixture* obstacle : near) {
      const b2Body& ob = *obstacle->GetBody();
      b2Sweep still;
      still.localCenter = ob.GetLocalCenter();
      still.c0 = still.c = ob.GetWorldCenter();
      still.a0 = still.a = ob.GetAngle();
      still.alpha0 = 0;
      for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        if (f->IsSensor() || !callbacks_->ShouldCollide(f, obstacle)) continue;
        for (int kb = 0; kb < obstacle->GetShape()->GetChildCount(); ++kb) {
          if (!b2TestOverlap(obstacle->GetAABB(kb), box)) continue;
          for (int ka = 0; ka < f->GetShape()->GetChildCount(); ++ka) {
            b2TOIInput in;
            in.proxyA.Set(f->GetShape(), ka);
            in.proxyB.Set(obstacle->GetShape(), kb);
            in.sweepA = path;
            in.sweepB = still;
            in.tMax = first;
            b2TOIOutput out;
            b2TimeOfImpact(&out, &in);
            if (out.state == b2TOIOutput::e_touching && out.t < first) first = out.t;
          }
        }
      }
    }
    if (first >= 1) continue;
    ++hits;
    b2Transform at;
    path.GetTransform(&at, first);
    b->SetTransform(at.p, path.a0 + first * (path.a - path.a0));
  }
  stats_.sweptBodies = static_cast<int>(s.swept.size());
  stats_.sweepHits = hits;
  s.swept.clear();
}

void PhysicsWorld::writeBack() {
  const int fx = static_cast<int>(RigidbodyConstraints::FreezePositionX);
  const int fy = static_cast<int>(RigidbodyConstraints::FreezePositionY);
  const auto& bodies = s_->bodies;
  int awakeCount = 0;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    prefetchRecord(bodies, i + 8, i + 4);
    BodyRecord* r = bodies[i];
    // Read before written: most bodies had no force, and a line left clean costs nothing to keep.
    if (r->force.x != 0 || r->force.y != 0 || r->torque != 0) {
      r->force.SetZero();
      r->torque = 0;
    }
    if (!r->rigidbody) continue;
    b2Body* b = r->body;
    bool awake = b->IsAwake();
    awakeCount += awake && b->GetType() != b2_staticBody;
    if (r->freezeKind && awake) {
      // The joint holds the axis to within the solver's tolerance; make it exact.
      b2Vec2 p = b->GetPosition(), v = b->GetLinearVelocity();
      bool fix = false;
      if ((r->freezeKind & fx) && p.x != r->freezeOrigin.x) p.x = r->freezeOrigin.x, fix = true;
      if ((r->freezeKind & fy) && p.y != r->freezeOrigin.y) p.y = r->freezeOrigin.y, fix = true;
      if (r->freezeKind & fx) v.x = 0;
      if (r->freezeKind & fy) v.y = 0;
      if (fix) b->SetTransform(p, b->GetAngle());
      b->SetLinearVelocity(v);
    }
    b2Vec2 p = b->GetPosition();
    float a = b->GetAngle();
    // Sleeping bodies did not move, except in the step that put them to sleep.
    if (!awake && p == r->syncedPos && a == r->syncedAngle) continue;
    Transform& t = r->object->transform();
    float deg = a * kRadToDeg;
    const Transform::WorldPose2 placed = t.setPositionAndRotation({p.x, p.y}, deg);
    r->syncedPos = p;
    r->syncedAngle = a;
    r->writtenVersion = t.version();
    r->syncStamp = Transform::latestChange();
    r->writtenPos = placed.position;
    r->writtenRot = placed.rotation;
  }
  stats_.awakeBodies = awakeCount;  // what the next step's choice of solver goes by
}

void PhysicsWorld::checkJointBreaks(float invDt) {
  for (Joint* j : s_->joints) {
    if (!j->joint_ || j->broken_) continue;
    bool finiteForce = std::isfinite(j->breakForce), finiteTorque = std::isfinite(j->breakTorque);
    if (!finiteForce && !finiteTorque) continue;
    b2Vec2 f = j->joint_->GetReactionForce(invDt);
    float t = j->joint_->GetReactionTorque(invDt);
    float sign = j->ownIsBodyA() ? -1.0f : 1.0f;
    j->lastForce_ = sign * toGlm(f);
    j->lastTorque_ = sign * t;
    if ((finiteForce && f.Length() > j->breakForce) || (finiteTorque && std::fabs(t) > j->breakTorque)) {
      destroyB2Joint(*j);
      j->broken_ = true;
      s_->broken.push_back(j);
    }
  }
}

}  // namespace bb
