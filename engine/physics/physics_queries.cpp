// Ray casts, circle casts, overlap tests and the debug drawing of the world.
#include "engine/physics/collider.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

namespace bb {

using detail::colliderOf;
using detail::toB2;
using detail::toGlm;

namespace {

// Shared filter of the box queries and ray casts. layerBit gives 0 for a layer outside 0 to 31, so
// a collider on such a layer matches no mask, not even kAllLayers. A fixture without a collider is
// passed over, and sensors count only when hitTriggers is set.
bool accepts(const b2Fixture* f, uint32_t mask, bool hitTriggers) {
  Collider* c = colliderOf(f);
  if (!c) return false;
  if (!(mask & layerBit(c->object().layer()))) return false;
  return hitTriggers || !f->IsSensor();
}

// Collects each collider once, however many of its fixtures the broad phase reports. Box2D reports
// fixtures by their bounding boxes alone, so test_ has to make the exact check.
template <class F>
class QueryAll final : public b2QueryCallback {
 public:
  QueryAll(uint32_t mask, bool triggers, F test) : mask_(mask), triggers_(triggers), test_(std::move(test)) {}
  bool ReportFixture(b2Fixture* f) override {
    if (!accepts(f, mask_, triggers_)) return true;
    Collider* c = colliderOf(f);
    // Looked up before the test, so once one piece of a compound collider has passed, its other
    // pieces cost no further shape test.
    if (std::find(found.begin(), found.end(), c) != found.end()) return true;
    if (test_(f)) found.push_back(c);
    // Returning false ends Box2D's query. With stopAtFirst the search goes on through failed tests
    // and stops at the first collider that passes.
    return !stopAtFirst || found.empty();
  }
  std::vector<Collider*> found;
  bool stopAtFirst = false;

 private:
  uint32_t mask_;
  bool triggers_;
  F test_;
};

// The result is in the order Box2D's tree reports fixtures, not by distance. With first set it
// holds at most one collider.
template <class F>
std::vector<Collider*> queryAll(const b2World& w, b2AABB box, uint32_t mask, bool triggers, F test,
                                bool first = false) {
  QueryAll<F> q(mask, triggers, std::move(test));
  q.stopAtFirst = first;
  w.QueryAABB(&q, box);
  return std::move(q.found);
}

// Box2D asserts on a ray of no length, which a huge origin can make of a short one.
bool castable(b2Vec2 a, b2Vec2 b) { return a.IsValid() && b.IsValid() && b2DistanceSquared(a, b) > 0; }

// Takes the corners in any order, since b2AABB needs lower <= upper on both axes. Passing one
// point twice gives a box of no size, which the point queries use.
b2AABB boxAround(b2Vec2 lo, b2Vec2 hi) {
  b2AABB a;
  a.lowerBound = b2Min(lo, hi);
  a.upperBound = b2Max(lo, hi);
  return a;
}

// Keeps the nearest hit of each collider and orders them nearest first (ties keep Box2D's
// order, which is stable for a given world).
void nearestPerCollider(std::vector<RaycastHit>& hits) {
  // After sorting, the first hit seen of a collider is its nearest, so the loop below keeps that
  // and drops the rest. Hits A 0.5, B 0.2, A 0.3 become B 0.2, A 0.3. Fractions compare only
  // because all hits in the list come from one cast length.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const RaycastHit& a, const RaycastHit& b) { return a.fraction < b.fraction; });
  std::vector<RaycastHit> out;
  out.reserve(hits.size());
  for (const RaycastHit& h : hits)
    if (std::none_of(out.begin(), out.end(), [&](const RaycastHit& o) { return o.collider == h.collider; }))
      out.push_back(h);
  hits = std::move(out);
}

// The value ReportFixture returns steers Box2D's cast: -1 ignores the fixture, a fraction shortens
// the ray to that point, and 1 carries on at full length.
class RayCollector final : public b2RayCastCallback {
 public:
  RayCollector(uint32_t mask, bool triggers, float length, bool closest)
      : mask_(mask), triggers_(triggers), length_(length), closest_(closest) {}
  float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
    if (!accepts(f, mask_, triggers_)) return -1;  // as if it were not there
    Collider* c = colliderOf(f);
    // Box2D reports a fraction of the ray, so a hit at 0.25 of a 20 m cast lies at distance 5.
    RaycastHit h{c, c->attachedRigidbody(), toGlm(point), toGlm(normal), fraction * length_, fraction};
    if (closest_) {
      // Replacing is enough to end with the nearest hit: the ray has been clipped to the previous
      // one, so a later report cannot lie farther away.
      hits.assign(1, h);
      return fraction;  // clip the ray: only nearer hits are still of interest
    }
    hits.push_back(h);
    return 1;
  }
  std::vector<RaycastHit> hits;

 private:
  uint32_t mask_;
  bool triggers_;
  float length_;
  bool closest_;
};

}  // namespace

std::vector<RaycastHit> PhysicsWorld::raycastAll(glm::vec2 origin, glm::vec2 direction, float distance,
                                                 uint32_t layerMask) const {
  std::vector<RaycastHit> hits;
  float dl = std::sqrt(direction.x * direction.x + direction.y * direction.y);
  // Written as !(dl > 0) so that NaN fails along with zero. An infinite distance is let through
  // and cut to kMaxQueryDistance below, while a direction whose squared length overflows, such as
  // 1e20 on one axis, is refused.
  if (!(dl > 0) || !std::isfinite(dl) || !std::isfinite(origin.x) || !std::isfinite(origin.y) || std::isnan(distance) ||
      distance < 0)
    return hits;
  glm::vec2 d = direction / dl;
  float len = std::min(distance, kMaxQueryDistance);
  // Box2D's ray cast reports no hit on a circle or polygon the ray starts inside, so those
  // colliders are found by a point test. Their fraction of 0 puts them first in the result.
  if (queriesStartInColliders_) {
    b2Vec2 o = toB2(origin);
    for (Collider* c : queryAll(*world_, boxAround(o, o), layerMask, queriesHitTriggers_,
                                [o](b2Fixture* f) { return f->TestPoint(o); }))
      hits.push_back({c, c->attachedRigidbody(), origin, -d, 0.0f, 0.0f});
  }
  // A cast of zero length skips the ray but still returns the colliders found around the origin
  // above.
  if (len > 0 && castable(toB2(origin), toB2(origin + d * len))) {
    RayCollector rc(layerMask, queriesHitTriggers_, len, false);
    world_->RayCast(&rc, toB2(origin), toB2(origin + d * len));
    hits.insert(hits.end(), rc.hits.begin(), rc.hits.end());
  }
  nearestPerCollider(hits);
  return hits;
}

// Applies the same input rules as raycastAll but stops as early as it can. A collider containing
// the origin wins over anything along the ray, and among several of them the first one Box2D
// reports is taken.
std::optional<RaycastHit> PhysicsWorld::raycast(glm::vec2 origin, glm::vec2 direction, float distance,
                                                uint32_t layerMask) const {
  float dl = std::sqrt(direction.x * direction.x + direction.y * direction.y);
  if (!(dl > 0) || !std::isfinite(dl) || !std::isfinite(origin.x) || !std::isfinite(origin.y) || std::isnan(distance) ||
      distance < 0)
    return std::nullopt;
  glm::vec2 d = direction / dl;
  if (queriesStartInColliders_) {
    b2Vec2 o = toB2(origin);
    auto inside = queryAll(
        *world_, boxAround(o, o), layerMask, queriesHitTriggers_, [o](b2Fixture* f) { return f->TestPoint(o); }, true);
    if (!inside.empty()) return RaycastHit{inside[0], inside[0]->attachedRigidbody(), origin, -d, 0.0f, 0.0f};
  }
  float len = std::min(distance, kMaxQueryDistance);
  if (!(len > 0) || !castable(toB2(origin), toB2(origin + d * len))) return std::nullopt;
  // Closest mode: each accepted hit clips the ray, so hits ends with one entry at most.
  RayCollector rc(layerMask, queriesHitTriggers_, len, true);
  world_->RayCast(&rc, toB2(origin), toB2(origin + d * len));
  if (rc.hits.empty()) return std::nullopt;
  return rc.hits.front();
}

// The difference serves as both direction and length: from (0,0) to (3,4) casts 5 m. Equal end
// points give no direction, so the result is empty even inside a collider.
std::optional<RaycastHit> PhysicsWorld::linecast(glm::vec2 from, glm::vec2 to, uint32_t layerMask) const {
  glm::vec2 d = to - from;
  return raycast(from, d, std::sqrt(d.x * d.x + d.y * d.y), layerMask);
}

std::vector<RaycastHit> PhysicsWorld::circleCastAll(glm::vec2 origin, float radius, glm::vec2 direction, float distance,
                                                    uint32_t layerMask) const {
  // NaN must be caught first, because the next test would also be true for it and turn the call
  // into a ray cast.
  if (std::isnan(radius)) return {};
  if (!(radius > 0)) return raycastAll(origin, direction, distance, layerMask);  // a circle of no size
  std::vector<RaycastHit> hits;
  float dl = std::sqrt(direction.x * direction.x + direction.y * direction.y);
  if (!(dl > 0) || !std::isfinite(dl) || !std::isfinite(radius) || !std::isfinite(origin.x) ||
      !std::isfinite(origin.y) || std::isnan(distance) || distance < 0)
    return hits;
  glm::vec2 d = direction / dl;
  float len = std::min(distance, kMaxQueryDistance);
  b2Vec2 o = toB2(origin), travel = toB2(d * len);
  b2CircleShape circle;
  circle.m_radius = radius;
  b2Transform start(o, b2Rot(0));
  b2Vec2 r(radius, radius);
  // Covers the whole sweep: radius 1 from (0,0) travelling (5,0) gives the box (-1,-1) to (6,1).
  b2AABB box = boxAround(b2Min(o, o + travel) - r, b2Max(o, o + travel) + r);
  std::vector<b2Fixture*> candidates;
  auto collect = [&candidates](b2Fixture* f) {
    candidates.push_back(f);
    // Because the test fails, QueryAll never records the collider and so never skips its later
    // fixtures. Every piece has to be cast against, as any of them may be the nearest.
    return false;  // collected; tested below, per child, with the cast
  };
  queryAll(*world_, box, layerMask, queriesHitTriggers_, collect);
  for (b2Fixture* f : candidates) {
    const b2Shape* s = f->GetShape();
    const b2Transform& xf = f->GetBody()->GetTransform();
    Collider* c = colliderOf(f);
    for (int32 child = 0; child < s->GetChildCount(); ++child) {
      // A child already touching the circle at the start is not swept. It counts as a hit at
      // distance 0, or is left out when queriesStartInColliders_ is off; other children of the
      // same collider are still cast.
      if (b2TestOverlap(s, child, &circle, 0, xf, start)) {
        if (queriesStartInColliders_) hits.push_back({c, c->attachedRigidbody(), origin, -d, 0.0f, 0.0f});
        continue;
      }
      if (!(len > 0) || !castable(o, o + travel)) continue;
      b2ShapeCastInput in;
      in.proxyA.Set(s, child);
      in.proxyB.Set(&circle, 0);
      in.transformA = xf;
      in.transformB = start;
      // Only the circle moves, so out.lambda is the fraction of its travel: 0.5 of an 8 m cast is
      // a distance of 4.
      in.translationB = travel;
      b2ShapeCastOutput out;
      if (!b2ShapeCast(&out, &in)) continue;
      glm::vec2 n = toGlm(out.normal);
      if (n.x * d.x + n.y * d.y > 0) n = -n;  // out of the surface hit, against the cast
      hits.push_back({c, c->attachedRigidbody(), toGlm(out.point), n, out.lambda * len, out.lambda});
    }
  }
  // Several pieces or chain edges of one collider may have hit; this leaves the nearest for each
  // collider.
  nearestPerCollider(hits);
  return hits;
}

// Returns the first match in Box2D's order, with no notion of which is on top. Edge and chain
// shapes have no inside, so TestPoint never matches them.
Collider* PhysicsWorld::overlapPoint(glm::vec2 p, uint32_t layerMask) const {
  if (!isFinite(p)) return nullptr;
  b2Vec2 q = toB2(p);
  auto found = queryAll(
      *world_, boxAround(q, q), layerMask, queriesHitTriggers_, [q](b2Fixture* f) { return f->TestPoint(q); }, true);
  return found.empty() ? nullptr : found.front();
}

std::vector<Collider*> PhysicsWorld::overlapPointAll(glm::vec2 p, uint32_t layerMask) const {
  if (!isFinite(p)) return {};
  b2Vec2 q = toB2(p);
  return queryAll(*world_, boxAround(q, q), layerMask, queriesHitTriggers_,
                  [q](b2Fixture* f) { return f->TestPoint(q); });
}

namespace {
// True when any child of the fixture's shape overlaps the query shape.
bool overlapsShape(b2Fixture* f, const b2Shape& shape, const b2Transform& xf) {
  const b2Shape* s = f->GetShape();
  // A chain has one child per edge while circles and polygons have a single one, so testing child
  // 0 alone would miss most of a chain.
  for (int32 child = 0; child < s->GetChildCount(); ++child)
    if (b2TestOverlap(s, child, &shape, 0, f->GetBody()->GetTransform(), xf)) return true;
  return false;
}
}  // namespace

std::vector<Collider*> PhysicsWorld::overlapCircleAll(glm::vec2 center, float radius, uint32_t layerMask) const {
  if (!isFinite(center)) return {};
  // A radius that is zero, negative, NaN or infinite falls back to a point test at the centre.
  if (!(radius > 0) || !std::isfinite(radius)) return overlapPointAll(center, layerMask);
  b2CircleShape circle;
  circle.m_radius = radius;
  b2Transform xf(toB2(center), b2Rot(0));
  b2Vec2 r(radius, radius);
  return queryAll(*world_, boxAround(toB2(center) - r, toB2(center) + r), layerMask, queriesHitTriggers_,
                  [&](b2Fixture* f) { return overlapsShape(f, circle, xf); });
}

// Gathers the full list and takes its first entry, so it costs as much as overlapCircleAll.
Collider* PhysicsWorld::overlapCircle(glm::vec2 center, float radius, uint32_t layerMask) const {
  auto all = overlapCircleAll(center, radius, layerMask);
  return all.empty() ? nullptr : all.front();
}

std::vector<Collider*> PhysicsWorld::overlapBoxAll(glm::vec2 center, glm::vec2 size, float angleDegrees,
                                                   uint32_t layerMask) const {
  // Absolute values let size be negative, as it can be when overlapAreaAll passes the difference
  // of two corners.
  float hx = std::fabs(size.x) * 0.5f, hy = std::fabs(size.y) * 0.5f;
  if (!std::isfinite(hx) || !std::isfinite(hy) || !std::isfinite(angleDegrees) || !isFinite(center)) return {};
  // A box thinner than Box2D's welding distance is a line; keep it just thick enough.
  hx = std::max(hx, b2_linearSlop);
  hy = std::max(hy, b2_linearSlop);
  b2PolygonShape box;
  box.SetAsBox(hx, hy);
  // Polygons carry a small skin radius that the overlap test adds on; without it the query box
  // ends exactly at its sides.
  box.m_radius = 0;
  b2Transform xf(toB2(center), b2Rot(angleDegrees * kDegToRad));
  b2AABB aabb;
  // Taken from the rotated box: a 2 by 2 box at 45 degrees reaches about 1.41 from its centre, not
  // 1.
  box.ComputeAABB(&aabb, xf, 0);
  return queryAll(*world_, aabb, layerMask, queriesHitTriggers_,
                  [&](b2Fixture* f) { return overlapsShape(f, box, xf); });
}

// Any two opposite corners will do: (4,1) and (0,3) give centre (2,2) and size (-4,2), which
// overlapBoxAll turns into half sides 2 and 1.
std::vector<Collider*> PhysicsWorld::overlapAreaAll(glm::vec2 a, glm::vec2 b, uint32_t layerMask) const {
  return overlapBoxAll((a + b) * 0.5f, b - a, 0, layerMask);
}

// ---------------------------------------------------------------- debug view

namespace {
// Turns Box2D's drawing callbacks into world-space polylines appended to out_, which is held by
// reference and must outlive the collector.
class LineCollector final : public b2Draw {
 public:
  explicit LineCollector(std::vector<DebugPolyline>& out) : out_(out) {}
  void DrawPolygon(const b2Vec2* v, int32 n, const b2Color& c) override { poly(v, n, c); }
  void DrawSolidPolygon(const b2Vec2* v, int32 n, const b2Color& c) override { poly(v, n, c); }
  void DrawCircle(const b2Vec2& center, float radius, const b2Color& c) override { circle(center, radius, c, nullptr); }
  void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& c) override {
    circle(center, radius, c, &axis);
  }
  void DrawSegment(const b2Vec2& a, const b2Vec2& b, const b2Color& c) override {
    out_.push_back({{toGlm(a), toGlm(b)}, false, color(c)});
  }
  void DrawTransform(const b2Transform& xf) override {
    out_.push_back({{toGlm(xf.p), toGlm(xf.p + 0.3f * xf.q.GetXAxis())}, false, Color::red()});
    out_.push_back({{toGlm(xf.p), toGlm(xf.p + 0.3f * xf.q.GetYAxis())}, false, Color::green()});
  }
  // Drawn as a cross 0.1 m wide; the size Box2D passes is ignored.
  void DrawPoint(const b2Vec2& p, float, const b2Color& c) override {
    const float s = 0.05f;
    out_.push_back({{{p.x - s, p.y}, {p.x + s, p.y}}, false, color(c)});
    out_.push_back({{{p.x, p.y - s}, {p.x, p.y + s}}, false, color(c)});
  }

 private:
  static Color color(const b2Color& c) { return {c.r, c.g, c.b, c.a}; }
  void poly(const b2Vec2* v, int32 n, const b2Color& c) {
    DebugPolyline l;
    l.closed = true;
    l.color = color(c);
    for (int32 i = 0; i < n; ++i) l.points.push_back(toGlm(v[i]));
    out_.push_back(std::move(l));
  }
  // Approximates the circle by 16 points, 22.5 degrees apart. A solid circle also gets a line from
  // centre to rim along its axis, which makes its rotation visible.
  void circle(const b2Vec2& center, float radius, const b2Color& c, const b2Vec2* axis) {
    DebugPolyline l;
    l.closed = true;
    l.color = color(c);
    const int k = 16;
    for (int i = 0; i < k; ++i) {
      float a = 2 * b2_pi * static_cast<float>(i) / k;
      l.points.push_back({center.x + radius * std::cos(a), center.y + radius * std::sin(a)});
    }
    out_.push_back(std::move(l));
    if (axis) out_.push_back({{toGlm(center), toGlm(center + radius * *axis)}, false, color(c)});
  }
  std::vector<DebugPolyline>& out_;
};
}  // namespace

std::vector<DebugPolyline> PhysicsWorld::debugShapes() const {
  std::vector<DebugPolyline> out;
  LineCollector draw(out);
  // Limits the drawing to shapes and joints; bounding boxes, contact pairs and centres of mass
  // stay off.
  draw.SetFlags(b2Draw::e_shapeBit | b2Draw::e_jointBit);
  world_->SetDebugDraw(&draw);
  world_->DebugDraw();
  // The collector lives on this function's stack, so the world must let go of it before returning.
  world_->SetDebugDraw(nullptr);
  return out;
}

}  // namespace bb
