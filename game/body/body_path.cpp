/*
 * Connects a ragdoll segment to its health state, its marks and its neighbours. Blows go to the
 * current state object, which calls back into the segment for blood, dripping, effects and the
 * loss of its hinge. Losing the hinge or being destroyed strikes neighbouring segments in turn, so
 * one call can run through several states and several segments. For that reason replaced states
 * are kept until the next update, and references are checked again after a blow has been passed
 * on. Enabling the segment creates its first state; until then blows have no effect.
 */
#include "game/body/body_path.h"

#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/sprite_mask.h"
#include "engine/render/sprite_renderer.h"
#include "game/body/blood_effect_pooling.h"
#include "game/body/body_path_state.h"
#include "game/body/body_texture_handle.h"
#include "game/ragdoll/balance.h"
#include "game/ragdoll/ragdoll_controller.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace bb::game {

void BodyPath::declare(Fields& f) {
  f.field("remainDamage", &BodyPath::remainDamage)
      .field("connectedBodys", &BodyPath::connectedBodys)
      .field("body_Material", &BodyPath::body_Material)
      .field("healState_1", &BodyPath::healState_1)
      .field("healState_2", &BodyPath::healState_2)
      .field("heal_state3", &BodyPath::heal_state3)
      .field("bloodColor", &BodyPath::bloodColor)
      .field("localDripingParticle", &BodyPath::localDripingParticle)
      .field("bloodPool", &BodyPath::bloodPool)
      .field("hurtPerTime", &BodyPath::hurtPerTime)
      .field("hitClip", &BodyPath::hitClip)
      .field("requireForAlive", &BodyPath::requireForAlive);
}

// The tangent is the normal turned a quarter: a normal (0, 1) with normal impulse 3 and tangent
// impulse 4 gives (0, 3) + (4, 0) = (4, 3), a strength of 5. Points are summed as vectors, so
// equal impulses along opposite normals cancel out.
glm::vec2 BodyPath::ComputeTotalImpulse(const Collision& collision) {
  glm::vec2 total(0, 0);
  for (const ContactPoint2D& c : collision.contacts) {
    const glm::vec2 n = c.normal;
    total += n * c.normalImpulse + glm::vec2(n.y, -n.x) * c.tangentImpulse;
  }
  return total;
}

// The local shared pointer keeps the state alive while it handles the blow, because the blow may
// replace currentState before the call returns.
void BodyPath::TakeDamageFromSource(TakeDamageBehavior& source, const DamageArgs& args) {
  if (std::shared_ptr<BodyPathState> s = currentState) s->TakeDamageToBodyPath(&source, args);
}

// ---------------------------------------------------------------- lifecycle

void BodyPath::onEnable() {
  ChangeState(std::make_shared<BodyFullPathState>());
  // The mask copies the sprite shown at this moment; a sprite given to the renderer later is not
  // followed here.
  if (auto* mask = getComponent<SpriteMask>())
    if (auto* r = getComponent<SpriteRenderer>()) mask->sprite = r->sprite;
  textureHandle = getComponent<BodyTextureHandle>();
}

void BodyPath::onStart() { m_controller = getComponentInParent<RagdollController>(true); }

void BodyPath::update() {
  // States replaced during earlier calls are released here, before a state runs again. One
  // replaced by the UpdateState below stays until the next update.
  retired_.clear();
  if (std::shared_ptr<BodyPathState> s = currentState) s->UpdateState(*this);
}

// Looks the controller up again as long as none is held, so it also works before onStart. The
// result can still be null, and callers must test it.
RagdollController* BodyPath::controller() {
  if (!m_controller) m_controller = getComponentInParent<RagdollController>(true);
  return m_controller.get();
}

// The new state becomes current before it is entered, because entering can change the state again:
// a hurt state whose leftover damage uses up its health moves on to the cut state from inside
// EnterState. Assigning currentState afterwards would overwrite that newer state with the older
// one.
void BodyPath::ChangeState(std::shared_ptr<BodyPathState> targerState) {
  if (!targerState) return;
  if (currentState) {
    currentState->ExitState(*this);
    retired_.push_back(currentState);  // its operation may still be on the stack
  }
  currentState = targerState;
  targerState->EnterState(*this);
}

// ---------------------------------------------------------------- marks and blood

void BodyPath::AddBloodToBody(glm::vec3 position, int diameter) {
  if (BodyTextureHandle* p = textureHandle.get()) p->TakeBlood(glm::vec2(position), bloodColor, diameter);
}

void BodyPath::spawnBlood(glm::vec3 pos, glm::vec3 direction) {
  if (bloodPool) bloodPool->SpawnBloodEffect(glm::vec2(pos), angleOf(glm::vec2(direction)));
  addLocalDripping(glm::vec2(pos), direction);
}

// Each wound moves the drip to the newest point and direction, but only the first one activates it
// and starts its emitters. The hurt flag set here is also what lets UpdateState take bleeding
// health, so a segment without a drip object still bleeds.
void BodyPath::addLocalDripping(glm::vec2 pos, glm::vec3 direction) {
  if (SceneObject* drip = localDripingParticle.get()) {
    drip->transform().setPosition(glm::vec3(pos, 0));
    drip->transform().setRotation(angleOf(glm::vec2(direction)));
  }
  if (hurt) return;
  hurt = true;
  if (SceneObject* drip = localDripingParticle.get()) {
    drip->setActive(true);
    for (ParticleEmitter* e : drip->getComponentsInChildren<ParticleEmitter>()) e->play();
  }
}

void BodyPath::AddHitEffect(glm::vec3 positions, const TemplateRef& prefaps) {
  if (prefaps.empty()) return;
  if (SceneObject* fx = engine().instantiate(prefaps, glm::vec2(positions), 0))
    engine().destroy(*fx, kHitEffectSeconds);
}

void BodyPath::TakePaint(glm::vec2 position, int diameter, Color c) {
  if (BodyTextureHandle* p = textureHandle.get()) p->FillColorInPosition(position, c, diameter);
}

// ---------------------------------------------------------------- effects

void BodyPath::AffectHot() {
  // The texture shows the heat on any segment, while only one required for life also kills the
  // character, and only if it is still alive.
  if (BodyTextureHandle* p = textureHandle.get()) p->HotBody();
  if (requireForAlive)
    if (RagdollController* c = controller(); c && c->isalive) c->Dead();
}

void BodyPath::AffectIce() {
  if (BodyTextureHandle* p = textureHandle.get()) p->StartIce();
  if (requireForAlive)
    if (RagdollController* c = controller(); c && c->isalive) c->Dead();
}

// Unlike heat and ice, this does not kill the character itself; the segment just loses its
// balance.
void BodyPath::AxitAttack() {
  if (BodyTextureHandle* p = textureHandle.get()) p->TakeAxit();
  DisableBalance();
}

void BodyPath::DisableBalance() {
  if (Balance* b = getComponent<Balance>()) {
    b->setEnabled(false);  // no more turning from this frame on, not only after the removal
    engine().destroy(*b);
  }
}

// ---------------------------------------------------------------- breaking

namespace {
// A neighbour takes the blow of losing this segment at the nearest point of its collider.
void hurtNeighbour(BodyPath& self, BodyPath& n) {
  glm::vec2 here = self.transform().position2();
  Collider* col = n.getComponent<Collider>();
  glm::vec2 point = col ? col->closestPoint(here) : n.transform().position2();
  glm::vec3 direction = n.transform().position() - self.transform().position();
  // A null source is read as HitKind::None, whose arguments are amount, point and direction in
  // this order.
  if (std::shared_ptr<BodyPathState> s = n.currentState)
    s->TakeDamageToBodyPath(nullptr, {BodyPath::kNeighbourDamage, point, direction});
}
}  // namespace

void BodyPath::DestroyHingeJoint() {
  Ref<BodyPath> self(this);
  if (HingeJoint2D* hinge = getComponent<HingeJoint2D>()) {
    Rigidbody2D* other = hinge->connectedBody.get();
    // Out of the simulation at once; the component goes at the next safe point.
    hinge->setEnabled(false);
    engine().destroy(*hinge);
    if (BodyPath* parentPart = other ? other->getComponent<BodyPath>() : nullptr) {
      // The parent leaves the list before it is struck, so destroying this segment later does not
      // hurt it a second time for the same link.
      std::erase_if(connectedBodys, [parentPart](const Ref<BodyPath>& r) { return r.get() == parentPart; });
      if (!parentPart->destroying_) hurtNeighbour(*this, *parentPart);
    }
  }
  // The blow to the parent can set off further deaths, so the segment must be checked before its
  // members are used again.
  if (!self) return;
  // This runs even when there was no hinge to remove. The controller is searched for from the
  // parent object upwards.
  if (requireForAlive && object().parent())
    if (RagdollController* c = object().parent()->getComponentInParent<RagdollController>(true)) c->Dead();
}

void BodyPath::DestroyBodyPath() {
  if (destroying_) return;  // neighbours hurt in turn may come back here
  destroying_ = true;
  // The loop walks a copy, so changes to connectedBodys during the blows cannot disturb it. The
  // segment's own object is destroyed last, since each blow still reads its position.
  std::vector<Ref<BodyPath>> neighbours = connectedBodys;
  for (const Ref<BodyPath>& n : neighbours)
    if (BodyPath* p = n.get(); p && !p->destroying_ && !p->object().isDestroying()) hurtNeighbour(*this, *p);
  engine().destroy(object());
}

// Goes straight to the pieced state from whichever state is current; the hinge is not touched on
// this way.
void BodyPath::SlicePath() { ChangeState(std::make_shared<BodyPathPieced>()); }

void BodyPath::SlicePath(glm::vec2, glm::vec2) { SlicePath(); }

// ---------------------------------------------------------------- the player's hand

void BodyPath::BeginGrab(glm::vec2) {
  if (RagdollController* c = controller()) c->StopBalance();
}

void BodyPath::EndGrab(glm::vec2) {
  if (RagdollController* c = controller()) c->RevoverBalance();
}

// The sideways part is at most 0.2 against 1 upwards, so the push stays within about 11 degrees of
// vertical. Its size follows the mass of all bodies under the parent, though it acts on this one
// alone: a total mass of 8 gives a force of 400, so heavy and light ragdolls react alike.
void BodyPath::OnClick(glm::vec2) {
  Rigidbody2D* rb = getComponent<Rigidbody2D>();
  if (!rb) return;
  float r = engine().random().range(-0.2f, 0.2f);
  glm::vec2 dir = glm::normalize(glm::vec2(r, 1));
  float total = 0;
  SceneObject* owner = object().parent() ? object().parent() : &object();
  for (Rigidbody2D* b : owner->getComponentsInChildren<Rigidbody2D>(true)) total += b->mass;
  rb->addForce(50 * total * dir, ForceMode::Force);
}

}  // namespace bb::game
