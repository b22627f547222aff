/*
 * Moves an emitter back and forth between two points while its room is active, and fires a beam
 * each time the period runs out. update() keeps two clocks: deltaMove_ counts the time since the
 * last shot and t_ the progress along the path. Each shot is a routine that waits, hits everything
 * along the ray, then shows the line briefly.
 */
#include "game/machines/laser_controller.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/line_renderer.h"
#include "game/body/body_part.h"
#include "game/body/body_part_state.h"
#include "game/body/body_services.h"
#include "game/body/creature_target.h"
#include "game/body/object_body_base.h"
#include "game/machines/presence_machines.h"

#include <cmath>

namespace bb::game {

void LaserController::declare(Fields& f) {
  TakeDamageBehavior::declare(f);
  f.field("room", &LaserController::room)
      .field("startPos", &LaserController::startPos)
      .field("endPos", &LaserController::endPos)
      .field("speed", &LaserController::speed)
      .field("slashSound", &LaserController::slashSound)
      .field("shotPoint", &LaserController::shotPoint)
      .field("lineRenderer", &LaserController::lineRenderer);
}

float LaserController::travel() const {
  // Folds the growing time into a there-and-back value from 0 to 1: 0.5 gives 0.5, 1.25 gives
  // 0.75, and 2 is back at the start.
  const float m = std::fmod(t_, 2.0f);
  return m <= 1 ? m : 2 - m;
}

void LaserController::place() {
  if (!startPos || !endPos) return;
  const glm::vec2 a = startPos->transform().position2(), b = endPos->transform().position2();
  const glm::vec2 p = a + (b - a) * travel();
  transform().setPosition({p.x, p.y, 0});
}

void LaserController::onStart() {
  place();
  if (lineRenderer) lineRenderer->setEnabled(false);
}

void LaserController::update() {
  if (!room || !room->isActive) return;  // an empty room freezes the emitter where it is
  const float before = deltaMove_;
  const float dt = engine().time().deltaTime;
  deltaMove_ += dt;
  // After each shot is triggered deltaMove_ restarts at 0, so the emitter stands still until
  // kStill has passed.
  if (before <= kStill) return;
  // speed is the number of seconds one crossing takes, so a larger value is slower, and it must
  // not be 0.
  t_ += dt / speed;
  place();
  if (deltaMove_ > kPeriod) {
    deltaMove_ = 0;
    startRoutine(shot());
  }
}

Routine LaserController::shot() {
  co_await WaitSeconds{kShotDelay};
  // Position and direction are read after the delay, so the beam leaves from where the emitter is
  // now.
  const glm::vec2 from = shotPoint ? shotPoint->transform().position2() : transform().position2();
  const glm::vec2 along = shotPoint ? shotPoint->transform().right() : transform().right();
  ++shots_;
  bool hitAny = false;
  glm::vec2 lineEnd = from;
  for (const RaycastHit& h : engine().system<PhysicsWorld>().raycastAll(from, along, PhysicsWorld::kMaxQueryDistance)) {
    if (!h.collider) continue;
    SceneObject& target = h.collider->object();
    if (BodyPart* part = target.getComponent<BodyPart>(); part && part->currentState && !part->isBeingDestroyed()) {
      Hit beam = hit(HitKind::Laser);
      beam.point = h.point;
      beam.direction = h.normal;
      // This copy keeps the state alive through the call, even if the damage makes the part
      // replace its currentState.
      std::shared_ptr<BodyPartState> state = part->currentState;
      state->takeDamageToBodyPart(beam);
    }
    lineEnd = h.point;  // the line ends at the last hit handled
    hitAny = true;
    if (ObjectBodyBase* body = target.getComponent<ObjectBodyBase>()) {
      Hit beam = hit(HitKind::Laser);
      beam.point = h.point;
      beam.direction = along;
      beam.strength = static_cast<float>(damage);
      body->attackToBody(beam);
    }
    if (CreatureTarget* creature = creatureTargetOf(target)) {
      Hit beam = hit(HitKind::Laser);
      beam.point = h.point;
      beam.direction = along;
      beam.strength = static_cast<float>(damage);
      creature->takeHit(beam);
    }
  }
  if (lineRenderer) {
    // A beam that met nothing shows the line where it last was.
    if (hitAny) lineRenderer->setPositions({from, lineEnd});
    lineRenderer->setEnabled(true);
  }
  if (SoundSink* sounds = soundSink(engine())) sounds->playFxSound(slashSound);
  co_await WaitSeconds{kBeamSeconds};
  if (lineRenderer) lineRenderer->setEnabled(false);
}

}  // namespace bb::game
