/*
 * Runs the glove as an endless coroutine that onStart() launches. cycle() changes t_, the spring
 * length, and draw() passes it to the distance joint, so physics moves the head while draw() turns
 * both bodies along the line between them. punch() runs once per cycle, between extension and
 * retraction.
 */
#include "game/weapons/melee_spring_glove.h"

#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/line_renderer.h"
#include "game/body/body_services.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace bb::game {

namespace {
constexpr float kDegreesPerRadian = 57.29578f;
}

// dis, r and rb are left out because onStart() looks them up on this object.
void SpringGlove::declare(Fields& f) {
  f.field("slasherRb", &SpringGlove::slasherRb)
      .field("hitPoint", &SpringGlove::hitPoint)
      .field("slashCurve", &SpringGlove::slashCurve)
      .field("force", &SpringGlove::force)
      .field("cols", &SpringGlove::cols)
      .field("punchClip", &SpringGlove::punchClip);
}

void SpringGlove::onStart() {
  dis = getComponent<DistanceJoint2D>();
  r = getComponent<LineRenderer>();
  rb = getComponent<Rigidbody2D>();
  startRoutine(cycle());
}

Routine SpringGlove::cycle() {
  for (;;) {
    t_ = 0;
    float tau = 0;
    if (SoundSink* sounds = soundSink(engine()); sounds && !punchClip.empty()) sounds->playFxSound(punchClip);
    while (t_ < kFullExtension) {
      tau += 2 * engine().time().deltaTime;
      t_ += slashCurve.evaluate(tau);
      draw();
      co_await WaitEndOfFrame{};
    }
    punch();
    t_ -= 2 * engine().time().deltaTime;
    draw();
    co_await WaitEndOfFrame{};
    while (t_ > 0) {
      t_ -= 2 * engine().time().deltaTime;
      draw();
      co_await WaitEndOfFrame{};
    }
  }
}

void SpringGlove::punch() {
  SceneObject* centre = hitPoint.get();
  if (!centre) return;
  const glm::vec2 c = centre->transform().position2();
  // The push has the same strength at any distance: an offset of (0.3, 0.4) has length 0.5, so a
  // force of 2000 becomes (1200, 1600). A body exactly at the centre has no direction and gets
  // zero force.
  for (Collider* hit : engine().system<PhysicsWorld>().overlapCircleAll(c, kPunchRadius)) {
    Rigidbody2D* body = hit->object().getComponent<Rigidbody2D>();
    if (!body) continue;
    if (std::any_of(cols.begin(), cols.end(), [hit](const Ref<Collider>& own) { return own.get() == hit; })) continue;
    const glm::vec2 away = hit->object().transform().position2() - c;
    const float d = glm::length(away);
    body->addForce(d < 0.00001f ? glm::vec2(0, 0) : force * away / d);
  }
}

void SpringGlove::draw() {
  Rigidbody2D* head = slasherRb.get();
  if (!head) return;
  // t_ may overshoot 2 or drop below 0, so the joint gets a clamped length.
  if (DistanceJoint2D* spring = dis.get()) spring->distance = std::clamp(t_, kShortest, kFullExtension);
  head->wakeUp();  // a resting head would not feel its spring change
  const glm::vec2 from = transform().position2();
  const glm::vec2 to = head->object().transform().position2();
  const float a = std::atan2(to.y - from.y, to.x - from.x) * kDegreesPerRadian;
  if (Rigidbody2D* base = rb.get()) base->setRotation(a);
  head->setRotation(a);
  if (LineRenderer* line = r.get()) line->setPositions({from, to});
}

void SpringGloveHead::onCollisionEnter(const Collision& c) {
  if (!c.rigidbody || c.contacts.empty()) return;
  const ContactPoint2D& p = c.contacts.front();
  c.rigidbody->addForceAtPosition(-force * p.normal, p.point);
}

}  // namespace bb::game
