/*
 * Runs one ragdoll segment as a small state machine: a hit comes in through takeHit or goes
 * straight to the current state, the state takes health and calls back here for marks, blood and
 * breaking, and changeState moves on to the next state. Breaking a hinge or destroying a segment
 * hits its neighbours, whose own states may react in turn, so these calls can come back to the
 * same segment; destroying_, the Ref guards and a copied neighbour list keep that in order. Each
 * frame the state runs first, then dripping and colour follow the health left.
 */
#include "game/body/body_part.h"
#include "engine/core/math.h"

#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/sprite_mask.h"
#include "engine/render/sprite_renderer.h"
#include "game/body/bleeding_setting.h"
#include "game/body/blood_effect_pooling.h"
#include "game/body/body_part_state.h"
#include "game/body/body_texture_handle.h"
#include "game/body/character.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace bb::game {

// Lists what a template may set. Fields such as controller, textureHandle and hurt are left out
// because they are filled in while the game runs.
void BodyPart::declare(Fields& f) {
  f.field("remainDamage", &BodyPart::remainDamage)
      .field("connectedBodies", &BodyPart::connectedBodies)
      .field("material", &BodyPart::material)
      .field("hurtHealth", &BodyPart::hurtHealth)
      .field("cutHealth", &BodyPart::cutHealth)
      .field("piecedHealth", &BodyPart::piecedHealth)
      .field("bloodColor", &BodyPart::bloodColor)
      .field("localDrippingParticle", &BodyPart::localDrippingParticle)
      .field("bloodPool", &BodyPart::bloodPool)
      .field("hurtPerTime", &BodyPart::hurtPerTime)
      .field("hitClip", &BodyPart::hitClip)
      .field("requireForAlive", &BodyPart::requireForAlive);
}

glm::vec2 BodyPart::computeTotalImpulse(const Collision& collision) {
  glm::vec2 total(0, 0);
  for (const ContactPoint2D& c : collision.contacts) {
    const glm::vec2 n = c.normal;
    // Normal (0, 1) with normal impulse 3 and tangent impulse 2 has the tangent (1, 0) and adds
    // (2, 3), a strength of about 3.6. Contacts pushing in opposite directions cancel out.
    total += n * c.normalImpulse + glm::vec2(n.y, -n.x) * c.tangentImpulse;
  }
  return total;
}

void BodyPart::takeHit(const Hit& hit) {
  switch (hit.kind) {
    case HitKind::Fire:
      affectHot();
      return;
    case HitKind::Ice:
      affectIce();
      return;
    case HitKind::Acid:
      acidAttack();
      return;
    case HitKind::Paint:
      takePaint(hit.point, static_cast<int>(hit.strength), hit.color);
      return;
    default:
      // The local copy of the pointer keeps the state alive while it handles the hit, even if the
      // hit makes the segment change state.
      if (std::shared_ptr<BodyPartState> s = currentState) s->takeDamageToBodyPart(hit);
  }
}

// ---------------------------------------------------------------- lifecycle

void BodyPart::onEnable() {
  // Enabling the component again starts over with a fresh full state, but hurt is not reset, so a
  // segment that was bleeding is still marked as wounded.
  changeState(std::make_shared<BodyPartFullState>());
  if (auto* mask = getComponent<SpriteMask>())
    if (auto* r = getComponent<SpriteRenderer>()) mask->sprite = r->sprite;
  textureHandle = getComponent<BodyTextureHandle>();
}

void BodyPart::onStart() { controller = getComponentInParent<Character>(true); }

void BodyPart::update() {
  // Emptied before the state runs: a state replaced by updateState below must outlive its own
  // call, and is let go at the next update.
  retired_.clear();
  if (std::shared_ptr<BodyPartState> s = currentState) s->updateState(*this);
  // updateState may have just destroyed the segment, hence the second check.
  if (hurt && !destroying_) showBleeding();
}

// ---------------------------------------------------------------- bleeding

bool BodyPart::woundsBleed() {
  switch (BleedingSetting::of(engine()).mode()) {
    case BleedingMode::UntilDestroyed:
      return true;
    case BleedingMode::UntilHurt: {
      const BodyPartState* state = currentState.get();  // typeid(*shared_ptr) would be evaluated for effects
      // Only the full state counts as unhurt, so under this setting the bleeding ends as soon as
      // the segment leaves it.
      return state && typeid(*state) == typeid(BodyPartFullState);
    }
    case BleedingMode::Off:
      return false;
  }
  return true;
}

// Each of the four stages covers a quarter of the range, and the health lost within a stage fills
// its quarter. In the hurt state with hurtHealth 80 and 20 left, left is 0.25 and the result is (1
// + 1 - 0.25) / 4, about 0.44. A stage that starts from zero health counts as used up.
float BodyPart::weakness() const {
  const BodyPartState* s = currentState.get();
  if (!s) return 0;
  const std::type_info& t = typeid(*s);
  // The states in their order, each with the health it starts from.
  float stage = 0, full = 100;
  if (t == typeid(BodyPartHurtState) || t == typeid(BodyPartOnFireState)) {
    stage = 1;
    full = static_cast<float>(hurtHealth);
  } else if (t == typeid(BodyPartCutState)) {
    stage = 2;
    full = static_cast<float>(cutHealth);
  } else if (t == typeid(BodyPartPiecedState)) {
    stage = 3;
    full = static_cast<float>(cutHealth);
  }
  float left = full > 0 ? std::clamp(static_cast<float>(s->currentHealth()) / full, 0.0f, 1.0f) : 0.0f;
  return std::clamp((stage + 1 - left) / 4, 0.0f, 1.0f);
}

void BodyPart::showBleeding() {
  const bool bleeding = woundsBleed();
  const float w = weakness();
  if (SceneObject* drip = localDrippingParticle.get()) {
    for (ParticleEmitter* e : drip->getComponentsInChildren<ParticleEmitter>(true)) {
      // Taken once, before the first scaling; reading the rate again later would multiply an
      // already raised rate every frame.
      if (dripRate_ < 0) dripRate_ = e->rateOverTime;
      if (!bleeding) {
        if (!dripStopped_) e->stop();
        continue;
      }
      // The factor runs from 1 at weakness 0 to kMostDripping at 1: at 0.5 it is 1 + 3 x 0.5 =
      // 2.5.
      e->rateOverTime = dripRate_ * (1 + (kMostDripping - 1) * w);
    }
    dripStopped_ = !bleeding;
  }
  if (!bleeding) return;
  // The colour is scaled, not set, so that a colour the player gave the segment stays.
  const float dark = 1 - (1 - kDarkest) * w;
  // Compared with the darkness last applied, not with the last frame's, so slow changes add up
  // until they are big enough to show.
  if (std::fabs(dark - darkness_) < 0.01f) return;
  if (auto* r = getComponent<SpriteRenderer>()) {
    // Only the change since the last time is applied: going from 0.9 to 0.72 multiplies the colour
    // by 0.8. darkness_ starts at 1 and does not go below kDarkest, so the division holds.
    const float k = dark / darkness_;
    r->color = Color{r->color.r * k, r->color.g * k, r->color.b * k, r->color.a};
  }
  darkness_ = dark;
}

Character* BodyPart::character() {
  if (!controller) controller = getComponentInParent<Character>(true);
  return controller.get();
}

// currentState is set before enterState runs because entering can change the state again: a hurt
// state that uses up its health on entry moves on to the cut state inside this call. When the
// outer call returns, currentState may therefore be a later state than targetState.
void BodyPart::changeState(std::shared_ptr<BodyPartState> targetState) {
  if (!targetState) return;
  if (currentState) {
    currentState->exitState(*this);
    retired_.push_back(currentState);  // its operation may still be on the stack
  }
  currentState = targetState;
  targetState->enterState(*this);
}

// ---------------------------------------------------------------- marks and blood

void BodyPart::addBloodToBody(glm::vec3 position, int diameter) {
  if (BodyTextureHandle* p = textureHandle.get()) p->takeBlood(glm::vec2(position), bloodColor, diameter);
}

void BodyPart::spawnBlood(glm::vec3 pos, glm::vec3 direction) {
  if (bloodPool) bloodPool->spawnBloodEffect(glm::vec2(pos), angleOf(glm::vec2(direction)));
  addLocalDripping(glm::vec2(pos), direction);
}

void BodyPart::addLocalDripping(glm::vec2 pos, glm::vec3 direction) {
  if (SceneObject* drip = localDrippingParticle.get()) {
    drip->transform().setPosition(glm::vec3(pos, 0));
    drip->transform().setRotation(angleOf(glm::vec2(direction)));
  }
  // The emitter has moved by now even if nothing starts. hurt is set only when the setting lets
  // this wound bleed, so a wound taken while bleeding is ruled out leaves the segment unmarked.
  if (hurt || !woundsBleed()) return;
  hurt = true;
  if (SceneObject* drip = localDrippingParticle.get()) {
    drip->setActive(true);
    for (ParticleEmitter* e : drip->getComponentsInChildren<ParticleEmitter>()) e->play();
  }
}

void BodyPart::addHitEffect(glm::vec3 positions, const TemplateRef& prefabs) {
  if (prefabs.empty()) return;
  if (SceneObject* fx = engine().instantiate(prefabs, glm::vec2(positions), 0))
    engine().destroy(*fx, kHitEffectSeconds);
}

void BodyPart::takePaint(glm::vec2 position, int diameter, Color c) {
  if (BodyTextureHandle* p = textureHandle.get()) p->fillColorInPosition(position, c, diameter);
}

// ---------------------------------------------------------------- effects

void BodyPart::affectHot() {
  if (BodyTextureHandle* p = textureHandle.get()) p->hotBody();
  // The alive check keeps repeated burns from killing the same character again.
  if (requireForAlive)
    if (Character* c = character(); c && c->alive()) c->die();
}

void BodyPart::affectIce() {
  if (BodyTextureHandle* p = textureHandle.get()) p->startIce();
  if (requireForAlive)
    if (Character* c = character(); c && c->alive()) c->die();
}

void BodyPart::acidAttack() {
  if (BodyTextureHandle* p = textureHandle.get()) p->takeAcid();
  disableBalance();
}

void BodyPart::disableBalance() {
  if (SegmentBalance* b = getComponent<SegmentBalance>()) {
    b->setEnabled(false);  // no more turning from this frame on, not only after the removal
    engine().destroy(*b);
  }
}

// ---------------------------------------------------------------- breaking

namespace {
// A neighbour takes the blow of losing this segment at the nearest point of its collider.
void hurtNeighbour(BodyPart& self, BodyPart& n) {
  // The blow goes in as kind None, which costs health and leaves a wound and dripping but earns no
  // coin and plays no hit sound.
  glm::vec2 here = self.transform().position2();
  Collider* col = n.getComponent<Collider>();
  glm::vec2 point = col ? col->closestPoint(here) : n.transform().position2();
  Hit hit;
  hit.kind = HitKind::None;
  hit.point = point;
  hit.direction = n.transform().position2() - here;
  hit.damage = BodyPart::kNeighbourDamage;
  hit.source = &self;
  if (std::shared_ptr<BodyPartState> s = n.currentState) s->takeDamageToBodyPart(hit);
}
}  // namespace

// Works without a hinge too: the breaking is then skipped, but a vital segment still kills its
// character. The Ref to itself is there because hurting the parent segment can set off more
// breaking before control returns.
void BodyPart::destroyHingeJoint() {
  Ref<BodyPart> self(this);
  if (HingeJoint2D* hinge = getComponent<HingeJoint2D>()) {
    // Read first, since the hinge is the only way here to find the segment this one hangs from.
    Rigidbody2D* other = hinge->connectedBody.get();
    // Out of the simulation at once; the component goes at the next safe point.
    hinge->setEnabled(false);
    engine().destroy(*hinge);
    // Falling free, it collides with the body it left (the parts of a character otherwise ignore
    // each other), whatever cut it: a blow, a laser, fire or acid.
    if (Character* c = character()) c->collideWithCutOff(*this);
    if (BodyPart* parentPart = other ? other->getComponent<BodyPart>() : nullptr) {
      // The parent leaves the neighbour list before it is hurt, so a later destroyBodyPart does
      // not hit it again for the same connection.
      std::erase_if(connectedBodies, [parentPart](const Ref<BodyPart>& r) { return r.get() == parentPart; });
      if (!parentPart->destroying_) hurtNeighbour(*this, *parentPart);
    }
  }
  if (!self) return;
  if (requireForAlive && object().parent())
    if (Character* c = object().parent()->getComponentInParent<Character>(true)) c->die();
}

void BodyPart::destroyBodyPart() {
  if (destroying_) return;  // neighbours hurt in turn may come back here
  destroying_ = true;
  // A copy, because a neighbour's reaction can change connectedBodies during the loop.
  std::vector<Ref<BodyPart>> neighbours = connectedBodies;
  for (const Ref<BodyPart>& n : neighbours)
    if (BodyPart* p = n.get(); p && !p->destroying_ && !p->object().isDestroying()) hurtNeighbour(*this, *p);
  engine().destroy(object());
}

// Entering the pieced state does not break the hinge, as entering the cut state does, so a segment
// sliced from full health stays attached.
void BodyPart::slicePart() { changeState(std::make_shared<BodyPartPiecedState>()); }

void BodyPart::slicePart(glm::vec2, glm::vec2) { slicePart(); }

// ---------------------------------------------------------------- the player's hand

void BodyPart::beginGrab(glm::vec2) {
  if (Character* c = character()) c->stopBalance();
}

void BodyPart::endGrab(glm::vec2) {
  if (Character* c = character()) c->recoverBalance();
}

void BodyPart::onClick(glm::vec2) {
  Rigidbody2D* rb = getComponent<Rigidbody2D>();
  if (!rb) return;
  float r = engine().random().range(-0.2f, 0.2f);
  // Normalised so that the sideways part changes only the direction: at r = 0.2 the kick leans
  // about 11 degrees from upright and is no stronger.
  glm::vec2 dir = glm::normalize(glm::vec2(r, 1));
  float total = 0;
  // The masses are summed from the parent object down, so sibling segments count; a segment
  // without a parent counts only itself and what is below it.
  SceneObject* owner = object().parent() ? object().parent() : &object();
  for (Rigidbody2D* b : owner->getComponentsInChildren<Rigidbody2D>(true)) total += b->mass;
  // The whole force goes into the tapped segment and the joints pass it on. With masses adding up
  // to 10 it is 500.
  rb->addForce(50 * total * dir, ForceMode::Force);
}

}  // namespace bb::game
