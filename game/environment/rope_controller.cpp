/*
 * Turns a press, a drag and a release into a rope between two bodies, or between a body and a
 * newly dropped pin. The press stores the start body, its collider and a world point; update()
 * draws the preview from them; the release picks the far end, builds the rope from the chosen
 * kind's template and then forgets both the kind and the press. A release makes nothing unless a
 * kind is chosen and startRb still gives a body. The last part adds a report section on the ropes
 * whose link holds.
 */
#include "game/environment/rope_controller.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/platform/run_report.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "game/body/game_stats.h"
#include "game/environment/natural_controller.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace bb::game {

void RopeController::declare(Fields& f) {
  f.field("previewR", &RopeController::previewR)
      .field("ropePanel", &RopeController::ropePanel)
      .field("wiredRopePrefab", &RopeController::wiredRopePrefab)
      .field("elasticPrefab", &RopeController::elasticPrefab)
      .field("steelPrefab", &RopeController::steelPrefab)
      .field("springPrefab", &RopeController::springPrefab)
      .field("pinPrefab", &RopeController::pinPrefab)
      .field("clickLayerMask", &RopeController::clickLayerMask)
      .field("minSelectRadius", &RopeController::minSelectRadius)
      .field("maxSelectRadius", &RopeController::maxSelectRadius);
}

RopeToolHost* RopeController::host() const { return RopeToolHost::existing(engine()); }

// Without a main camera the result is the world origin, so callers get a usable point and need no
// check.
glm::vec2 RopeController::toWorld(glm::vec2 screenPos) const {
  Camera* cam = Camera::main(engine());
  return cam ? cam->screenToWorldPoint(screenPos) : glm::vec2(0, 0);
}

// ---------------------------------------------------------------- panel and choice

void RopeController::panelChange() {
  if (isShowing)
    hidePanel();
  else
    showPanel();
}

// Opening this panel closes the powers panel, so the two don't stay open together; hidePanel()
// does not bring the other one back.
void RopeController::showPanel() {
  isShowing = true;
  if (ropePanel) ropePanel->setActive(true);
  if (NaturalController* powers = NaturalController::existing(engine())) powers->hidePanel();
}

void RopeController::hidePanel() {
  isShowing = false;
  if (ropePanel) ropePanel->setActive(false);
}

// The item and the power are cleared even when the press only switches the rope off. Pressing
// Steel twice gives Steel and then None.
void RopeController::selectRope(RopeType rope) {
  if (RopeToolHost* h = host()) h->clearItemSelection();
  if (NaturalController* powers = NaturalController::existing(engine())) powers->clearAllNatural();
  if (rope == currentSelectedRope)
    clearRope();
  else
    currentSelectedRope = rope;
}

void RopeController::clearRope() { currentSelectedRope = RopeType::None; }

// The result is a reference, so the empty template must outlive the call, hence the static.
// makeRope() reads an empty template as nothing to build.
const TemplateRef& RopeController::ropeTemplate(RopeType rope) const {
  static const TemplateRef kNone;
  switch (rope) {
    case RopeType::Wire:
      return wiredRopePrefab;
    case RopeType::Steel:
      return steelPrefab;
    case RopeType::Spring:
      return springPrefab;
    case RopeType::Bandage:
      return elasticPrefab;
    case RopeType::None:
      break;
  }
  return kNone;
}

// ---------------------------------------------------------------- picking

RopePick RopeController::pickBody(glm::vec2 screenPos) const {
  const glm::vec2 p = toWorld(screenPos);
  PhysicsWorld& world = engine().system<PhysicsWorld>();
  // A body directly under the point wins at once, whatever the zoom, and the picked point stays
  // where the finger is. Colliders without a body are passed over.
  for (Collider* c : world.overlapPointAll(p, clickLayerMask))
    if (Rigidbody2D* rb = c->attachedRigidbody()) return {rb, c, p};
  RopeToolHost* h = host();
  // Without a host the zoom counts as 0 and the smallest radius applies. With the default radii, a
  // zoom of 0.5 gives 0.25 + 0.75 * 0.5 = 0.625 world units.
  const float zoom = std::clamp(h ? h->currentZoom() : 0.0f, 0.0f, 1.0f);
  const float r = minSelectRadius + (maxSelectRadius - minSelectRadius) * zoom;
  RopePick best;
  float bestDistance = 0;
  for (Collider* c : world.overlapCircleAll(p, r, clickLayerMask)) {
    Rigidbody2D* rb = c->attachedRigidbody();
    if (!rb) continue;  // only bodies take part in the choice
    // Distance is measured to the nearest point of the collider, not to its centre, so a large
    // body can be picked by its edge. That point also becomes the rope's end.
    const glm::vec2 q = c->closestPoint(p);
    const float d = glm::distance(q, p);
    // The first candidate is taken through the empty best.body, so the initial bestDistance of 0
    // is never compared. On a tie the earlier collider stays.
    if (!best.body || d < bestDistance) {
      best = {rb, c, q};
      bestDistance = d;
    }
  }
  return best;
}

// ---------------------------------------------------------------- the gesture

void RopeController::onTouchDownOne(glm::vec2 pos) {
  // This comes before the early returns, so a refused press can't leave an older start body for
  // the preview or the release to use.
  startRb.reset();
  if (!isSelected()) return;
  if (RopeToolHost* h = host(); h && h->pointerOverUi()) return;  // a press on the HUD is the HUD's
  RopePick pick = pickBody(pos);
  startRb = pick.body;
  startCollider_ = pick.collider;
  startPos = pick.point;
}

void RopeController::onSingleClick(glm::vec2) {
  if (RopeToolHost* h = host(); h && h->pointerOverUi()) return;
  clearRope();
}

SceneObject* RopeController::makeRope() {
  const TemplateRef& from = ropeTemplate(currentSelectedRope);
  if (from.empty()) return nullptr;
  return engine().instantiate(from, startPos, 0);
}

// Whatever the outcome, an attempt ends with the kind cleared and the stored press dropped. If
// startRb is empty, the kind stays chosen and only the references are reset.
void RopeController::onTouchUpOne(glm::vec2 pos) {
  Rigidbody2D* start = startRb.get();
  if (start && isSelected()) {
    RopePick end = pickBody(pos);
    endRb = end.body;
    endPos = end.point;
    const glm::vec2 releasedAt = toWorld(pos);
    // The pick radius can return the start body although the finger let go beside it, so this case
    // is decided again at the exact release point.
    if (!end.body || end.body == start) {
      // Unlike pickBody(), this query passes no layer mask, so it can also meet bodies the tool
      // can't pick. A collider without a body does not refuse the pin.
      Collider* there = engine().system<PhysicsWorld>().overlapPoint(releasedAt);
      if (there && there->attachedRigidbody()) {
        if (RopeToolHost* h = host()) h->showToast(kInvalidLocation);
      } else if (SceneObject* rope = makeRope()) {
        newRope = rope;
        SceneObject* pin = engine().instantiate(pinPrefab, releasedAt, 0);
        Rigidbody2D* pinBody = pin ? pin->getComponent<Rigidbody2D>() : nullptr;
        // setupRope() needs a body at both ends. Without one on the pin, the rope and the pin just
        // created are both destroyed, so no loose half stays in the scene.
        if (!pinBody) {
          log::error("the rope pin template has no body");
          engine().destroy(*rope);
          if (pin) engine().destroy(*pin);
        } else {
          if (RopeToolHost* h = host()) h->pinMade(*pin, *rope);
          // The body may have moved since the press, so the stored world point is brought to the
          // collider's nearest point as it is now, before the rope is tied.
          if (Collider* c = startCollider_.get()) startPos = c->closestPoint(startPos);
          if (Rope* r = rope->getComponent<Rope>())
            r->setupRope(*start, startPos, *pinBody, pin->transform().position2(), pin);
        }
      }
    } else if (SceneObject* rope = makeRope()) {
      newRope = rope;
      if (Collider* c = startCollider_.get()) startPos = c->closestPoint(startPos);
      if (Rope* r = rope->getComponent<Rope>()) r->setupRope(*start, startPos, *end.body, endPos, nullptr);
    }
    clearRope();
  }
  // Emptying startRb is also what ends ropeBeingDrawn() and lets update() hide the preview.
  endRb.reset();
  startRb.reset();
  startCollider_.reset();
}

void RopeController::update() {
  LineRenderer* preview = previewR.get();
  if (!preview) return;
  const bool show = isSelected() && startRb;
  if (show) {
    RopeToolHost* h = host();
    // The positions are set before the line is enabled below, so it doesn't appear with the points
    // of the previous drag. Without a host both ends fall on the start point.
    preview->setPositions({startPos, h ? h->fingerWorld() : startPos});
  }
  if (preview->enabled() != show) preview->setEnabled(show);
}

// ---------------------------------------------------------------- report

namespace {

using Json = RunReport::Json;

// Keeps six decimals: 1.23456789 becomes 1.234568.
double rounded(double v) { return std::round(v * 1e6) / 1e6; }
Json vec(glm::vec2 v) { return Json::array({rounded(v.x), rounded(v.y)}); }

// The body's own name and the item it belongs to can differ, since a body may sit deep in an
// object's hierarchy. The item is looked up on the topmost parent, whose name is used when no
// spawn record exists.
Json endEntry(Engine& engine, const Rigidbody2D* body, glm::vec2 point) {
  Json j;
  if (!body) {
    j["body"] = Json();
    j["item"] = Json();
  } else {
    SceneObject* root = &body->object();
    while (root->parent()) root = root->parent();
    const SpawnedObject* s = GameStats::of(engine).spawnedAs(*root);
    j["body"] = body->object().name();
    j["item"] = s ? s->item : root->name();
  }
  j["point"] = vec(point);
  return j;
}

}  // namespace

// The callback keeps a plain pointer to the engine, so the engine must outlive the section. The
// ropes are searched for inside the callback, not when the section is added.
void addRopeReportSection(Engine& engine) {
  Engine* e = &engine;
  engine.system<RunReport>().addSection("ropes", [e] {
    Json list = Json::array();
    for (Rope* rope : e->findObjectsOfType<Rope>()) {
      RopeConnectJoint* link = rope->link();
      // The lines below use the joint without a check of their own, so a link that passes holds()
      // must have a current joint.
      if (rope->object().isDestroying() || !link || !link->holds()) continue;
      const Joint* joint = link->currentJoint.get();
      const glm::vec2 a = link->startPosition(), b = link->endPosition();
      Json j;
      j["kind"] = ropeTypeName(rope->kind);
      j["start"] = endEntry(*e, joint->attachedRigidbody(), a);
      j["end"] = endEntry(*e, joint->connectedBody.get(), b);
      j["pinned"] = static_cast<bool>(rope->connectedPin);
      j["length"] = rounded(glm::distance(a, b));
      list.push_back(std::move(j));
    }
    return list;
  });
}

}  // namespace bb::game
