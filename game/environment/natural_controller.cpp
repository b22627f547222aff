/*
 * Runs one finger-driven power at a time against the physics scene. currentNature says which one,
 * and setChosen both switches it and shuts down what the old power left running. Touch events
 * start single fires, lightning and laser shots, update polls the hand each frame for the held
 * powers, and fixedUpdate floats bodies in the water whichever power is current. A laser shot
 * takes three steps in order: touch down starts a timer, startLaser records the start point, touch
 * up fires. While hand_ is null, touches and held powers do nothing.
 */
#include "game/environment/natural_controller.h"

#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_emitter.h"
#include "game/body/body_part.h"
#include "game/body/body_part_state.h"
#include "game/body/body_services.h"
#include "game/body/creature_target.h"
#include "game/body/object_body_base.h"
#include "game/body/tool_selection.h"
#include "game/environment/rope_controller.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace bb::game {

// The table is indexed by the enum's number, so its order must follow Natural's. A value outside 0
// to 7 reads as "None" instead of running off the table.
const char* naturalName(Natural n) {
  static const char* const kNames[kNaturalCount] = {"None",    "Fire",  "Ice",  "Lightning",
                                                    "Gravity", "Water", "Wind", "Laser"};
  const int i = static_cast<int>(n);
  return i >= 0 && i < kNaturalCount ? kNames[i] : "None";
}

// Registers the scene references, sound names and tuning values. Running state such as
// currentNature and the hold timers is left out, as are the compile-time constants such as
// kFireHold.
void NaturalController::declare(Fields& f) {
  f.field("panel", &NaturalController::panel)
      .field("waterObjects", &NaturalController::waterObjects)
      .field("waterCollider", &NaturalController::waterCollider)
      .field("waterSlider", &NaturalController::waterSlider)
      .field("laserLine", &NaturalController::laserLine)
      .field("laserArm", &NaturalController::laserArm)
      .field("windEffect", &NaturalController::windEffect)
      .field("gravityEffect", &NaturalController::gravityEffect)
      .field("firePrefab", &NaturalController::firePrefab)
      .field("firePrefabLoop", &NaturalController::firePrefabLoop)
      .field("icePrefab", &NaturalController::icePrefab)
      .field("iceLoopPrefab", &NaturalController::iceLoopPrefab)
      .field("lightningEffect", &NaturalController::lightningEffect)
      .field("fireExplosion", &NaturalController::fireExplosion)
      .field("laserEffectSound", &NaturalController::laserEffectSound)
      .field("lightningSound", &NaturalController::lightningSound)
      .field("fireSound", &NaturalController::fireSound)
      .field("iceSound", &NaturalController::iceSound)
      .field("waterSound", &NaturalController::waterSound)
      .field("lightningRadius", &NaturalController::lightningRadius)
      .field("fireExplosionRadius", &NaturalController::fireExplosionRadius)
      .field("fireDamage", &NaturalController::fireDamage)
      .field("windDistance", &NaturalController::windDistance)
      .field("windForce", &NaturalController::windForce)
      .field("gravityRadius", &NaturalController::gravityRadius)
      .field("gravityForce", &NaturalController::gravityForce)
      .field("duration", &NaturalController::duration);
}

namespace {

// Reaches every emitter at or under the object. The isEmitting test lets fireRule and iceRule call
// this each frame without starting a running effect again.
void startEmitting(SceneObject* o) {
  if (!o) return;
  for (ParticleEmitter* p : o->getComponentsInChildren<ParticleEmitter>())
    if (!p->isEmitting()) p->play();
}

// Accepts null, so callers can pass a lasting effect that was never spawned.
void stopEmitting(SceneObject* o) {
  if (!o) return;
  for (ParticleEmitter* p : o->getComponentsInChildren<ParticleEmitter>())
    if (p->isEmitting()) p->stop();
}

// Plays nothing when the engine has no sound sink or the clip name is empty.
void playFx(Engine& e, const std::string& clip) {
  if (SoundSink* s = soundSink(e); s && !clip.empty()) s->playFxSound(clip);
}

}  // namespace

// ---------------------------------------------------------------- choice

void NaturalController::panelChange() {
  if (isShowing)
    hidePanel();
  else
    showPanel();
}

void NaturalController::showPanel() {
  isShowing = true;
  if (panel) panel->setActive(true);
  // Opening this panel closes the rope tool's, if there is a rope controller.
  if (RopeController* ropes = RopeController::existing(engine())) ropes->hidePanel();
}

void NaturalController::hidePanel() {
  isShowing = false;
  if (panel) panel->setActive(false);
}

// Every change of power goes through here, from the buttons, the tool hooks and waterRule.
// Choosing the power that is already current returns early and leaves its timers and effects
// alone.
void NaturalController::setChosen(Natural n) {
  if (n == currentNature) return;
  // Whatever the last power left running stops with it.
  laserTracked = false;
  // The pending timer must go too, or a shot armed under the old choice could start after the
  // laser is chosen again.
  if (laserArming_) stopRoutine(laserArming_);
  laserArming_ = {};
  // A lasting fire or ice left emitting would burn on at the last finger point under the new
  // power, where no rule of its own would ever stop it.
  stopEmitting(currentFireLoop.get());
  // The lasting effects are stopped but their references kept, so the next hold moves and restarts
  // the same object instead of spawning another.
  stopEmitting(currentIceLoop.get());
  holdDuration = 0;
  waterMoved_ = false;
  currentNature = n;
}

// Gives the tool selection two callbacks for the power tool, one that clears the current power and
// one that closes the panel. They hold a Ref and test it before use, and passing this as the owner
// lets onDestroy remove exactly these hooks.
void NaturalController::onInitialize() {
  Ref<NaturalController> self(this);
  ToolSelection::of(engine()).setHooks(Tool::Power, {[self] {
                                                       if (self) self->clearAllNatural();
                                                     },
                                                     [self] {
                                                       if (self) self->hidePanel();
                                                     },
                                                     this});
}

void NaturalController::onDestroy() { ToolSelection::of(engine()).removeHooks(Tool::Power, this); }

void NaturalController::setNaturalSelected(Natural natural) {
  ToolSelection::of(engine()).chosen(Tool::Power);
  if (RopeController* ropes = RopeController::existing(engine())) ropes->clearRope();
  // A second click on the current power's button toggles it off: with Fire current, choosing Fire
  // gives None, while choosing Ice gives Ice.
  setChosen(natural == currentNature ? Natural::None : natural);
}

void NaturalController::clearAllNatural() { setChosen(Natural::None); }

// ---------------------------------------------------------------- the hand

bool NaturalController::handFree() const {
  // Checked afresh each frame, so a finger that slides over the UI in mid-hold ends the hold:
  // fireRule and iceRule then zero holdDuration and the count starts again.
  return hand_ && hand_->fingerDown() && !hand_->holdingObject() && !hand_->pointerOverUi();
}

glm::vec2 NaturalController::finger() const { return hand_ ? hand_->fingerWorld() : glm::vec2(0, 0); }

// Returns null for an empty template or a failed instantiation. Callers that use the result must
// test it.
SceneObject* NaturalController::spawn(const TemplateRef& t, glm::vec2 p) {
  if (t.empty()) return nullptr;
  SceneObject* o = engine().instantiate(t);
  if (o) o->transform().setPosition(p);
  return o;
}

// ---------------------------------------------------------------- touches

void NaturalController::onTouchDownOne(glm::vec2) {
  if (!hand_) return;
  if (currentNature == Natural::Fire && !hand_->touchBeganOnUi() && !hand_->holdingObject()) {
    // The fire appears at once, before it is known whether this is a tap or a hold. The reference
    // lets fireRule remove it if the hold lasts; after a tap it stays in the scene, and the next
    // touch overwrites the reference.
    currentSingleFire = spawn(firePrefab, finger());
    ++uses[static_cast<int>(Natural::Fire)];
    playFx(engine(), fireSound);
  }
  if (currentNature == Natural::Laser) {
    // One timer at most may be pending, so a new touch replaces the old one.
    if (laserArming_) stopRoutine(laserArming_);
    laserArming_ = invoke(kLaserDelay, [this] { startLaser(); });
  }
}

// Runs kLaserDelay after touch down and checks everything again, since the power, the finger or
// the hand may have changed meanwhile.
void NaturalController::startLaser() {
  laserArming_ = {};
  if (!hand_ || currentNature != Natural::Laser) return;
  // A finger that lifted within the delay fires nothing.
  if (!hand_->fingerDown() || hand_->holdingObject() || hand_->pointerOverUi()) return;
  laserTracked = true;
  // The beam starts where the finger went down, not where it has moved to during the delay.
  laserStart = hand_->fingerDownWorld();
}

void NaturalController::onTouchUpOne(glm::vec2 screen) {
  if (!hand_) return;
  if (laserArming_) {
    stopRoutine(laserArming_);
    laserArming_ = {};
  }
  // laserTracked is set by startLaser alone, so a lift before the timer ran, or after the power
  // was changed, fires nothing.
  if (currentNature == Natural::Laser && laserTracked) {
    laserTracked = false;
    laserEnd = hand_->worldOf(screen);
    laserShot();
  }
}

void NaturalController::onSingleClick(glm::vec2 screen) {
  if (!hand_ || currentNature != Natural::Lightning || hand_->pointerOverUi() || hand_->holdingObject()) return;
  // The strike uses the click's own screen position, not finger(), which tells where the finger is
  // now.
  lightningStrike(hand_->worldOf(screen));
}

// ---------------------------------------------------------------- strikes

void NaturalController::strikeBodyParts(glm::vec2 centre, float radius, glm::vec2 from) {
  PhysicsWorld& world = engine().system<PhysicsWorld>();
  for (Collider* c : world.overlapCircleAll(centre, radius)) {
    BodyPart* part = c->getComponent<BodyPart>();
    if (!part || part->isBeingDestroyed()) continue;
    const Bounds b = c->bounds();
    // The point of the collider's box closest to the strike. When the strike lies inside the box
    // this is the strike itself, and the distance is zero.
    const glm::vec2 nearest = glm::clamp(from, b.min, b.max);
    part->affectHot();
    // Strength falls linearly with distance, over fireExplosionRadius even for lightning. With the
    // default 15, a limb 2 away gets k = 1 - 2/15 = 0.87 and an impulse of about 43, while one 7.5
    // away in a fire blast gets 0.5 and 25.
    const float k = fireExplosionRadius > 0 ? 1 - glm::length(nearest - from) / fireExplosionRadius : 0;
    // The limb is flung towards the strike.
    glm::vec2 d = nearest - part->transform().position2();
    const float len = glm::length(d);
    // Two points that coincide have no direction; the zero vector avoids a division by zero and
    // gives no impulse.
    d = len > 1e-5f ? d / len : glm::vec2(0, 0);
    if (Rigidbody2D* rb = c->attachedRigidbody()) rb->addForceAtPosition(d * (k * 50), nearest, ForceMode::Impulse);
  }
}

void NaturalController::lightningStrike(glm::vec2 p) {
  ++uses[static_cast<int>(Natural::Lightning)];
  spawn(lightningEffect, p);
  playFx(engine(), lightningSound);
  strikeBodyParts(p, lightningRadius, p);
}

void NaturalController::fireBlast(glm::vec2 p) {
  spawn(fireExplosion, p);
  strikeBodyParts(p, fireExplosionRadius, p);
}

// Works in two passes: the first notes what the ray met, the second deals the damage. Each target
// is noted as the first kind that matches: body part, creature, then breakable object.
void NaturalController::laserShot() {
  ++uses[static_cast<int>(Natural::Laser)];
  const glm::vec2 d = laserEnd - laserStart;
  const float len = glm::length(d);
  // A press and lift on the same spot gives a zero direction and a zero length, not a division by
  // zero.
  const glm::vec2 v = len > 1e-5f ? d / len : glm::vec2(0, 0);
  // Hits are gathered first: cutting a limb or an object changes the world under the ray.
  std::vector<RaycastHit> hits = engine().system<PhysicsWorld>().raycastAll(laserStart, v, len);
  // Targets are held as Refs because an earlier hit in the list may destroy a later one; the
  // second pass tests each before use.
  std::vector<std::pair<Ref<Component>, RaycastHit>> targets;
  for (const RaycastHit& h : hits) {
    if (!h.collider) continue;
    if (BodyPart* part = h.collider->getComponent<BodyPart>())
      targets.emplace_back(Ref<Component>(part), h);
    else if (auto* creature = dynamic_cast<Component*>(creatureTargetOf(h.collider->object())))
      targets.emplace_back(Ref<Component>(creature), h);
    else if (ObjectBodyBase* body = h.collider->object().getComponentInParent<ObjectBodyBase>(true))
      targets.emplace_back(Ref<Component>(body), h);
  }
  for (auto& [target, h] : targets) {
    if (!target) continue;
    // Each kind of target is told something different: a body part gets the surface normal as its
    // direction, a creature the beam's direction, and an object also gets the beam's start as its
    // point, with a fixed strength.
    Hit hit;
    hit.kind = HitKind::Laser;
    hit.source = this;
    hit.damage = fireDamage;
    if (auto* part = dynamic_cast<BodyPart*>(target.get())) {
      if (part->isBeingDestroyed()) continue;
      hit.point = h.point;
      hit.direction = h.normal;
      part->takeHit(hit);
    } else if (auto* creature = dynamic_cast<CreatureTarget*>(target.get())) {
      hit.point = h.point;
      hit.direction = v;
      creature->takeHit(hit);
    } else if (auto* body = dynamic_cast<ObjectBodyBase*>(target.get())) {
      hit.point = laserStart;
      hit.direction = v;
      hit.strength = 99999;
      body->attackToBody(hit);
    }
  }
  if (laserLine) {
    laserLine->setPositions({laserStart, laserEnd});
    laserLine->setEnabled(true);
  }
  playFx(engine(), laserEffectSound);
  // The callback holds the line itself, not this controller, and tests it, since it may be gone
  // when the time is up.
  Ref<LineRenderer> line = laserLine;
  invoke(kLaserShown, [line] {
    if (line) line->setEnabled(false);
  });
}

// ---------------------------------------------------------------- each frame

void NaturalController::update() {
  // A stroke counts once, when the finger first acts on the scene with a held power.
  const bool free = handFree();
  // Acts on the change from not free to free, so a stroke of many frames counts once. Fire,
  // lightning, laser and water count their own uses elsewhere.
  if (free && !fingerWasDown_ &&
      (currentNature == Natural::Ice || currentNature == Natural::Gravity || currentNature == Natural::Wind)) {
    ++uses[static_cast<int>(currentNature)];
    if (currentNature == Natural::Ice) playFx(engine(), iceSound);
  }
  // Must come after the test above, which needs the previous frame's value.
  fingerWasDown_ = free;

  switch (currentNature) {
    case Natural::Laser:
      laserArmRule();
      break;
    case Natural::Ice:
      iceRule();
      break;
    case Natural::Fire:
      fireRule();
      break;
    default:
      break;
  }
  // laserArmRule runs only while Laser is current, so after a switch the aiming line has to be
  // hidden here.
  if (currentNature != Natural::Laser && laserArm && laserArm->enabled()) laserArm->setEnabled(false);
  // The well and the wind stop showing as soon as their power is not current.
  pullRule(gravityEffect.get(), gravityRadius, gravityForce, true);
  // Both rules run every frame whatever the power, because each one also stops its own effect. The
  // minus sign turns the pull into a push.
  pullRule(windEffect.get(), windDistance, -windForce, false);

  if (currentNature == Natural::Water) {
    if (waterSlider && !waterSlider->activeSelf()) waterSlider->setActive(true);
    waterRule();
  } else if (waterSlider && waterSlider->activeSelf()) {
    waterSlider->setActive(false);
  }
}

void NaturalController::fireRule() {
  // Lifting the finger resets the hold, so the next touch starts as a tap again.
  if (!handFree()) {
    holdDuration = 0;
    stopEmitting(currentFireLoop.get());
    return;
  }
  holdDuration += engine().time().deltaTime;
  // Until the hold passes 0.1 s the single fire stands alone. With frames of 0.03 s the sum goes
  // 0.03, 0.06, 0.09, 0.12, so the lasting fire takes over on the fourth.
  if (holdDuration <= kFireHold) return;
  if (currentSingleFire) {
    engine().destroy(*currentSingleFire);
    currentSingleFire.reset();
  }
  if (!currentFireLoop) {
    currentFireLoop = spawn(firePrefabLoop, finger());
  } else {
    currentFireLoop->transform().setPosition(finger());
  }
  startEmitting(currentFireLoop.get());
}

void NaturalController::iceRule() {
  // Counts on while the finger is up, so a new stroke usually scatters its first ice on its first
  // frame.
  deltaDuration += engine().time().deltaTime;
  if (!handFree()) {
    holdDuration = 0;
    stopEmitting(currentIceLoop.get());
    return;
  }
  holdDuration += engine().time().deltaTime;
  if (holdDuration > kIceHold) {
    if (!currentIceLoop) currentIceLoop = spawn(iceLoopPrefab, finger());
    if (currentIceLoop) currentIceLoop->transform().setPosition(finger());
    startEmitting(currentIceLoop.get());
  } else if (deltaDuration > duration) {
    // Starts again from zero and drops the excess, so the spacing rounds up to whole frames: at
    // 0.03 s a frame and a duration of 0.1, one effect comes every fourth frame, 0.12 s apart.
    deltaDuration = 0;
    spawn(icePrefab, finger());
  }
}

// One rule for two powers: byMass selects Gravity or Wind, and also whether the force grows with
// the body's mass. A positive strength pulls to the finger, a negative one pushes away.
void NaturalController::pullRule(ParticleEmitter* effect, float radius, float strength, bool byMass) {
  const Natural mine = byMass ? Natural::Gravity : Natural::Wind;
  AudioSource* sound = effect ? effect->getComponent<AudioSource>() : nullptr;
  if (currentNature != mine || !handFree()) {
    // The effect and its sound are started and stopped on a change only, so a long hold doesn't
    // restart them each frame.
    if (effect && effect->isEmitting()) {
      effect->stop();
      if (sound) sound->stop();
    }
    return;
  }
  const glm::vec2 p = finger();
  if (effect) {
    effect->transform().setPosition(p);
    if (!effect->isEmitting()) {
      effect->play();
      if (sound) sound->play();
    }
  }
  for (Collider* c : engine().system<PhysicsWorld>().overlapCircleAll(p, radius)) {
    Rigidbody2D* rb = c->attachedRigidbody();
    if (!rb || rb->bodyType != BodyType::Dynamic) continue;
    glm::vec2 d = p - rb->position();
    const float dist = glm::length(d);
    d = dist > 1e-5f ? d / dist : glm::vec2(0, 0);
    // The weight is 1 at the finger and 0 at the radius. The clamp is needed because a collider
    // can reach into the circle while its body's position lies outside, where the weight would go
    // negative and reverse the force.
    const float w = radius > 0 ? std::clamp(1 - dist / radius, 0.0f, 1.0f) : 0;
    // With the defaults, a body of mass 2 at distance 5 has w = 0.5: the well pulls it with 10 x
    // 0.5 x 2 = 10, and the wind pushes it with 500 x 0.5 = 250 whatever its mass.
    rb->addForce(d * strength * w * (byMass ? rb->mass.get() : 1.0f));
  }
}

void NaturalController::laserArmRule() {
  if (!laserArm) return;
  if (laserTracked) {
    if (!laserArm->enabled()) laserArm->setEnabled(true);
    laserArm->setPositions({laserStart, finger()});
  } else if (laserArm->enabled()) {
    laserArm->setEnabled(false);
  }
}

void NaturalController::waterRule() {
  if (!hand_) return;
  // Touching the scene ends the water power; the water stays at its level.
  if (hand_->fingerDown() && !hand_->pointerOverUi() && !hand_->touchBeganOnUi()) {
    // This leaves currentNature at None, so update hides the slider on the next frame.
    clearAllNatural();
    if (RopeController* ropes = RopeController::existing(engine())) ropes->clearRope();
  }
}

// ---------------------------------------------------------------- water

void NaturalController::waterLevelChanged(float value) {
  // Everything below uses the clamped level, so a value outside 0 to 1 can't lift the water past
  // kWaterHeight or sink it below 0.
  waterLevel = std::clamp(value, 0.0f, 1.0f);
  // A drag of the slider moves it every frame; a use is a choice of the water that moved it.
  if (!waterMoved_) {
    ++uses[static_cast<int>(Natural::Water)];
    playFx(engine(), waterSound);
  }
  waterMoved_ = true;
  if (!waterObjects) return;
  glm::vec3 pos = waterObjects->transform().position();
  // The level sets the height alone; x and z stay. A value of 0.35 puts the surface at 3.5, while
  // 0.05 puts it at 0.5 and, being under kWaterHidden, hides the water.
  waterObjects->transform().setPosition(glm::vec3(pos.x, kWaterHeight * waterLevel, pos.z));
  const bool shown = waterLevel >= kWaterHidden;
  if (waterObjects->activeSelf() != shown) waterObjects->setActive(shown);
}

Bounds NaturalController::waterArea() const {
  // The surface is the water object's position, which the level has just set; the collider's own
  // bounds follow it only at the next physics step.
  Bounds b = waterCollider->bounds();
  const float surface = waterObjects->transform().position().y;
  const float depth = b.size().y;
  b.max.y = surface;
  b.min.y = surface - depth;
  return b;
}

bool NaturalController::isInsideWater(glm::vec2 p) const {
  // Hidden water contains nothing, even though its object still has a position.
  if (!waterObjects || !waterObjects->activeInHierarchy() || !waterCollider) return false;
  return waterArea().contains(p);
}

bool NaturalController::isInsideWater(const Transform& t) const { return isInsideWater(t.position2()); }

// Buoyancy is a continuous force, so it is applied once per physics step and not per drawn frame.
void NaturalController::fixedUpdate() { floatBodies(); }

void NaturalController::floatBodies() {
  if (!waterObjects || !waterObjects->activeInHierarchy() || !waterCollider) return;
  const Bounds water = waterArea();
  PhysicsWorld& world = engine().system<PhysicsWorld>();
  // Turned positive for downward gravity, so that adding it to force.y lifts.
  const float g = -world.gravity().y;
  std::vector<Rigidbody2D*> seen;
  for (Collider* c : world.overlapAreaAll(water.min, water.max)) {
    Rigidbody2D* rb = c->attachedRigidbody();
    if (!rb || rb->bodyType != BodyType::Dynamic || c == waterCollider.get()) continue;
    // A body with several colliders in the water is handled once, by the first one returned;
    // otherwise its drag and lift would be added once per collider.
    if (std::find(seen.begin(), seen.end(), rb) != seen.end()) continue;
    seen.push_back(rb);
    const Bounds b = c->bounds();
    // The floor keeps a flat collider from dividing by zero.
    const float height = std::max(b.size().y, 0.01f);
    // The share of the collider's height below the surface. With the surface at 3.5, a box 2 high
    // whose bottom is at 3 is 0.25 under.
    const float under = std::clamp((water.max.y - b.min.y) / height, 0.0f, 1.0f);
    // Water slows everything in it; wood is lighter than water and rises to float half under.
    const glm::vec2 v = rb->velocity();
    // Drag opposes the velocity and scales with mass, so heavy and light bodies slow at the same
    // rate for the same depth.
    glm::vec2 force = -v * (3.0f * rb->mass * under);
    // The lift equals the weight, mass x g, when under is 0.5. Deeper wood is pushed up and higher
    // wood sinks back, so it settles at half depth. Other bodies get the drag alone.
    if (rb->object().getComponentInParent<WoodBody>(true)) force.y += rb->mass * g * 2.0f * under;
    rb->addForce(force);
  }
}

}  // namespace bb::game
