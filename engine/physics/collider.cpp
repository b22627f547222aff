/*
 * Turns collider components into Box2D fixtures and answers geometric questions about them. Each
 * collider's buildShapes works in local coordinates and hands its outline to a ShapeBuilder, which
 * maps it into the body's frame, refuses degenerate geometry before Box2D sees it, creates the
 * fixtures and sums mass, first moment and inertia on the side. The enable, disable, destroy and
 * rebuild hooks only forward to PhysicsWorld. The queries (bounds, overlapPoint, closestPoint,
 * isTouching) read the fixtures and their body's transform, so they describe the shapes as last
 * built, not fields edited since.
 */
#include "engine/physics/collider.h"

#include "engine/core/engine.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_ranges.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/polygon_decomposition.h"
#include "engine/physics/rigid_body_2d.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bb {

namespace detail {

// Fills shape with the convex hull of the points and returns true, or returns false with shape
// untouched when the points are invalid, too few, too many or too flat. Callers must check the
// result, since a shape that was never set has no vertices to simulate.
bool makeConvexPolygon(b2PolygonShape& shape, const b2Vec2* points, std::size_t n) {
  // Weld as Box2D does, so that what we check is what it will build.
  const float weld2 = (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
  std::vector<b2Vec2> ps;
  ps.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    b2Vec2 v = points[i];
    if (!v.IsValid()) return false;
    bool unique = true;
    for (const b2Vec2& q : ps)
      if (b2DistanceSquared(v, q) < weld2) {
        unique = false;
        break;
      }
    if (unique) ps.push_back(v);
  }
  if (ps.size() < 3) return false;
  // Monotone-chain hull, dropping collinear points.
  std::sort(ps.begin(), ps.end(),
            [](const b2Vec2& a, const b2Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  // A point is pushed at most once by each of the two passes, so twice the point count is always
  // enough room.
  std::vector<b2Vec2> hull(ps.size() * 2);
  std::size_t k = 0;
  auto cross = [](const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) { return b2Cross(a - o, b - o); };
  // Lower hull, left to right. A cross product of zero also pops, which is how collinear points
  // vanish: for (0,0), (1,0), (2,0) the middle one is removed when the third arrives.
  for (std::size_t i = 0; i < ps.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], ps[i]) <= 0) --k;
    hull[k++] = ps[i];
  }
  // Upper hull, right to left. The bound t stops this pass from popping points that belong to the
  // finished lower hull.
  for (std::size_t i = ps.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(hull[k - 2], hull[k - 1], ps[i - 1]) <= 0) --k;
    hull[k++] = ps[i - 1];
  }
  // The second pass ends on the starting point again, so the last entry is a duplicate and is cut
  // off.
  hull.resize(k > 0 ? k - 1 : 0);
  if (hull.size() < 3 || hull.size() > static_cast<std::size_t>(b2_maxPolygonVertices)) return false;
  float area = 0;
  for (std::size_t i = 0; i < hull.size(); ++i) area += b2Cross(hull[i], hull[(i + 1) % hull.size()]);
  area *= 0.5f;
  // Written as a negated comparison so that a NaN area is refused too.
  if (!(area > 5e-7f)) return false;
  // Very thin slivers make Box2D's own hull disagree with ours; insist on some thickness.
  for (std::size_t i = 0; i < hull.size(); ++i) {
    b2Vec2 e = hull[(i + 1) % hull.size()] - hull[i];
    float len = e.Length();
    // Twice the area over an edge's length measures the thickness across that edge. A 1 by 0.001
    // box gives 2 * 0.001 / 1 = 0.002, which is refused when the slop is 0.005, as the limit is
    // then 0.0025.
    float h = 2 * area / std::max(len, 1e-9f);
    if (h < 0.5f * b2_linearSlop) return false;
  }
  shape.Set(hull.data(), static_cast<int32>(hull.size()));
  return true;
}

// Prepares one fixture definition that every shape of this collider reuses; only its shape pointer
// changes from one add to the next.
ShapeBuilder::ShapeBuilder(b2Body* body, const Collider& c, glm::vec2 relPos, float relRotDeg, glm::vec2 scale,
                           std::vector<b2Fixture*>& out)
    : body_(body), out_(out), relPos_(relPos), scale_(scale) {
  float r = relRotDeg * kDegToRad;
  cos_ = std::cos(r);
  sin_ = std::sin(r);
  def_.friction = std::max(0.0f, finiteOr(c.friction, 0.4f));
  def_.restitution = std::max(0.0f, finiteOr(c.bounciness, 0.0f));
  // Mass is ours (see Rigidbody2D): Box2D's own recomputation would assert on far-off tiny shapes.
  def_.density = 0;
  def_.isSensor = c.isTrigger;
  def_.userData.pointer = fixtureDataFor(&c, c.heard_);
  // Triggers get zero density, so they add fixtures but no mass.
  density_ = c.isTrigger ? 0.0f : std::max(0.0f, finiteOr(c.density, 0.0f));
}

// Scales first, then rotates, then translates; the order matters under uneven scale. With scale
// (2,1), a rotation of 90 degrees and relPos (3,0), local (1,0) becomes (2,0), then (0,2), then
// (3,2).
b2Vec2 ShapeBuilder::toBody(glm::vec2 local) const {
  glm::vec2 p(local.x * scale_.x, local.y * scale_.y);
  return {relPos_.x + p.x * cos_ - p.y * sin_, relPos_.y + p.x * sin_ + p.y * cos_};
}

// Inertia must be given about the body origin, not the part's own centre; only then can the parts
// simply be summed. The centre is weighted by mass for the same reason. Zero, negative and NaN
// masses are dropped.
void ShapeBuilder::addMass(float m, glm::vec2 center, float inertiaAboutOrigin) {
  if (!(m > 0)) return;
  mass_ += m;
  massMoment_ += m * center;
  inertia_ += inertiaAboutOrigin;
}

// CreateFixture clones the shape, so callers may pass one that lives on their stack. Pass
// countMass as false for shapes without area, or when the caller adds the mass itself.
b2Fixture* ShapeBuilder::add(const b2Shape& shape, bool countMass) {
  def_.shape = &shape;
  b2Fixture* f = body_->CreateFixture(&def_);
  out_.push_back(f);
  ++count_;
  if (count_ > 1 || shape.GetChildCount() > 1) multi_ = true;
  if (countMass && density_ > 0) {
    b2MassData md;
    // Box2D reports md.I about the body origin, which is what addMass expects.
    shape.ComputeMass(&md, density_);
    addMass(md.mass, toGlm(md.center), md.I);
  }
  return f;
}

void ShapeBuilder::polygon(const glm::vec2* local, std::size_t n, float rounding) {
  if (n < 3 || n > static_cast<std::size_t>(b2_maxPolygonVertices)) return;
  b2Vec2 pts[b2_maxPolygonVertices];
  for (std::size_t i = 0; i < n; ++i) pts[i] = toBody(local[i]);
  b2PolygonShape shape;
  if (!makeConvexPolygon(shape, pts, n)) return;
  // Rounding widens the collision skin only. Box2D computes polygon mass from the vertices, so a
  // rounded box weighs the same as a sharp one.
  shape.m_radius = b2_polygonRadius + std::max(0.0f, finiteOr(rounding, 0.0f));
  add(shape, true);
}

// The centre is local and gets transformed, but the radius must already be in world units.
void ShapeBuilder::circle(glm::vec2 localCenter, float worldRadius) {
  if (!(worldRadius > 1e-5f) || !std::isfinite(worldRadius)) return;
  b2CircleShape shape;
  shape.m_p = toBody(localCenter);
  if (!shape.m_p.IsValid()) return;
  shape.m_radius = worldRadius;
  add(shape, true);
}

// Segments no longer than the linear slop are dropped silently. An edge has no area, so it never
// counts towards mass.
void ShapeBuilder::edge(glm::vec2 a, glm::vec2 b) {
  b2Vec2 pa = toBody(a), pb = toBody(b);
  if (!pa.IsValid() || !pb.IsValid() || b2DistanceSquared(pa, pb) <= b2_linearSlop * b2_linearSlop) return;
  b2EdgeShape shape;
  shape.SetTwoSided(pa, pb);
  add(shape, false);
}

// Builds a one-sided chain, whose solid side depends on the order of the points. One invalid point
// drops the whole chain instead of leaving a gap in it.
void ShapeBuilder::chain(const std::vector<glm::vec2>& local, bool loop) {
  // Box2D asserts on neighbours closer than the linear slop: weld them first.
  const float min2 = (1.01f * b2_linearSlop) * (1.01f * b2_linearSlop);
  std::vector<b2Vec2> pts;
  pts.reserve(local.size());
  for (glm::vec2 p : local) {
    b2Vec2 v = toBody(p);
    if (!v.IsValid()) return;
    // Compares with the last point kept, not the last one read, so a run of tiny steps cannot slip
    // through.
    if (!pts.empty() && b2DistanceSquared(v, pts.back()) <= min2) continue;
    pts.push_back(v);
  }
  if (loop)
    while (pts.size() > 1 && b2DistanceSquared(pts.front(), pts.back()) <= min2) pts.pop_back();
  // A mirror turns the solid side inside out; walking backwards keeps it where it was.
  if (mirrored()) std::reverse(pts.begin(), pts.end());
  b2ChainShape shape;
  if (loop) {
    if (pts.size() < 3) return;
    shape.CreateLoop(pts.data(), static_cast<int32>(pts.size()));
  } else {
    if (pts.size() < 2) return;
    // An open chain needs a neighbour beyond each end for smooth contacts. Each is the end segment
    // continued straight: points (0,0), (1,0) give a previous vertex of (-1,0).
    b2Vec2 prev = pts[0] + (pts[0] - pts[1]);
    b2Vec2 next = pts.back() + (pts.back() - pts[pts.size() - 2]);
    shape.CreateChain(pts.data(), static_cast<int32>(pts.size()), prev, next);
  }
  add(shape, false);
}

// The end points are local, the radius is in world units. The result is two circles joined by a
// box.
void ShapeBuilder::capsule(glm::vec2 localA, glm::vec2 localB, float r) {
  if (!(r > 1e-5f) || !std::isfinite(r)) return;
  b2Vec2 a = toBody(localA), b = toBody(localB);
  if (!a.IsValid() || !b.IsValid()) return;
  b2Vec2 d = b - a;
  float len = d.Length();
  // With the ends practically together, dividing by len below would be unstable. The circle adds
  // its own mass, so returning here loses nothing.
  if (len <= b2_linearSlop) {
    circle((localA + localB) * 0.5f, r);
    return;
  }
  // Perpendicular to the axis and r long: d = (0,2) with r = 0.5 gives (-0.5,0).
  b2Vec2 n(-d.y / len * r, d.x / len * r);
  b2CircleShape ca, cb;
  ca.m_p = a;
  ca.m_radius = r;
  cb.m_p = b;
  cb.m_radius = r;
  b2Vec2 box[4] = {a - n, b - n, b + n, a + n};
  b2PolygonShape mid;
  bool hasBox = makeConvexPolygon(mid, box, 4);
  // The circles overlap the box, so counting each part's mass would count the overlap twice. The
  // total is worked out below instead.
  add(ca, false);
  add(cb, false);
  if (hasBox) add(mid, false);
  if (density_ <= 0) return;
  // The stadium's mass as one solid: a box of the segment's length and two half discs.
  const float pi = b2_pi;
  // With density 1, r = 0.5 and len = 2 the box weighs 2 and each half disc about 0.393, about
  // 2.785 in all.
  float mRect = density_ * 2 * r * len;
  float iRect = mRect * (len * len + 4 * r * r) / 12;
  float mHalf = density_ * pi * r * r / 2;
  float dCentroid = 4 * r / (3 * pi);
  // Parallel axis theorem applied twice: from the centre of the flat side to the half disc's
  // centroid, then out to the capsule's centre.
  float iHalf =
      mHalf * r * r / 2 - mHalf * dCentroid * dCentroid + mHalf * (len / 2 + dCentroid) * (len / 2 + dCentroid);
  float m = mRect + 2 * mHalf;
  b2Vec2 c = 0.5f * (a + b);
  // The last term moves the inertia from the capsule's centre to the body origin.
  addMass(m, toGlm(c), iRect + 2 * iHalf + m * b2Dot(c, c));
}

}  // namespace detail

using detail::ShapeBuilder;

// ---------------------------------------------------------------- Collider

void Collider::declare(Fields& f) {
  f.field("isTrigger", &Collider::isTrigger)
      .field("offset", &Collider::offset, kPointRange)
      .field("friction", &Collider::friction)
      .field("bounciness", &Collider::bounciness)
      .field("density", &Collider::density, kDensityRange);
}

Rigidbody2D* Collider::attachedRigidbody() const { return record_ ? record_->rigidbody : nullptr; }

void Collider::onEnable() {
  world_ = &engine().system<PhysicsWorld>();
  world_->colliderEnabled(*this);
}

// world_ is null until the first enable, so both this and onDestroy do nothing on a collider that
// was never enabled.
void Collider::onDisable() {
  if (world_) world_->colliderDisabled(*this);
}

void Collider::onDestroy() {
  if (world_) world_->colliderDestroyed(*this);
}

void Collider::rebuild() {
  if (world_ && attached_) world_->rebuildCollider(*this);
}

void Collider::setDebris(bool debris) {
  if (debris_ == debris) return;
  debris_ = debris;
  // Pairs already found are judged again, and pairs refused before are looked for again.
  if (world_ && !fixtures_.empty()) world_->refilter(*this);
}

// World-space box around all fixtures. Without fixtures it is a box of zero size at the object's
// position, so offset is not included.
Bounds Collider::bounds() const {
  if (fixtures_.empty()) {
    glm::vec2 p = transform().position2();
    return {p, p};
  }
  float inf = std::numeric_limits<float>::infinity();
  b2Vec2 lo(inf, inf), hi(-inf, -inf);
  auto grow = [&](b2Vec2 p, float r) {
    lo = b2Min(lo, b2Vec2(p.x - r, p.y - r));
    hi = b2Max(hi, b2Vec2(p.x + r, p.y + r));
  };
  for (b2Fixture* f : fixtures_) {
    const b2Transform& xf = f->GetBody()->GetTransform();
    const b2Shape* s = f->GetShape();
    switch (s->GetType()) {
      case b2Shape::e_circle: {
        auto* c = static_cast<const b2CircleShape*>(s);
        grow(b2Mul(xf, c->m_p), c->m_radius);
        break;
      }
      case b2Shape::e_polygon: {
        // The polygon skin Box2D keeps for stable contacts is not part of the shape's size.
        auto* p = static_cast<const b2PolygonShape*>(s);
        float r = std::max(0.0f, p->m_radius - b2_polygonRadius);
        for (int i = 0; i < p->m_count; ++i) grow(b2Mul(xf, p->m_vertices[i]), r);
        break;
      }
      case b2Shape::e_edge: {
        auto* e = static_cast<const b2EdgeShape*>(s);
        grow(b2Mul(xf, e->m_vertex1), 0);
        grow(b2Mul(xf, e->m_vertex2), 0);
        break;
      }
      case b2Shape::e_chain: {
        auto* ch = static_cast<const b2ChainShape*>(s);
        for (int i = 0; i < ch->m_count; ++i) grow(b2Mul(xf, ch->m_vertices[i]), 0);
        break;
      }
      default:
        break;
    }
  }
  return {detail::toGlm(lo), detail::toGlm(hi)};
}

// Edge and chain shapes have no inside in Box2D, so colliders made of them never contain a point.
bool Collider::overlapPoint(glm::vec2 p) const {
  b2Vec2 q = detail::toB2(p);
  for (b2Fixture* f : fixtures_)
    if (f->TestPoint(q)) return true;
  return false;
}

// Returns p itself when it is inside, not finite, or there is nothing to measure against.
glm::vec2 Collider::closestPoint(glm::vec2 p) const {
  if (fixtures_.empty() || !std::isfinite(p.x) || !std::isfinite(p.y) || overlapPoint(p)) return p;
  b2Vec2 q = detail::toB2(p);
  float best = std::numeric_limits<float>::infinity();
  b2Vec2 bestPoint = q;
  for (b2Fixture* f : fixtures_) {
    const b2Shape* s = f->GetShape();
    // A chain has one child per segment, and each has to be measured separately.
    for (int32 child = 0; child < s->GetChildCount(); ++child) {
      b2DistanceInput in;
      in.proxyA.Set(s, child);
      if (s->GetType() == b2Shape::e_polygon) in.proxyA.m_radius = std::max(0.0f, s->m_radius - b2_polygonRadius);
      // The proxy keeps a pointer to q rather than a copy, so q must outlive the distance call.
      in.proxyB.Set(&q, 1, 0.0f);
      in.transformA = f->GetBody()->GetTransform();
      in.transformB.SetIdentity();
      in.useRadii = true;
      b2SimplexCache cache;
      cache.count = 0;
      b2DistanceOutput out;
      b2Distance(&out, &cache, &in);
      if (out.distance < best) {
        best = out.distance;
        bestPoint = out.pointA;
      }
    }
  }
  return detail::toGlm(bestPoint);
}

// Looks only at the contacts of the first fixture's body, which suffices because one builder puts
// all its fixtures on one body. That list also holds contacts of other colliders on the body,
// hence the match on both sides.
bool Collider::isTouching(const Collider& other) const {
  if (fixtures_.empty() || other.fixtures_.empty()) return false;
  for (b2ContactEdge* e = fixtures_.front()->GetBody()->GetContactList(); e; e = e->next) {
    b2Contact* c = e->contact;
    if (!c->IsTouching()) continue;
    Collider* a = detail::colliderOf(c->GetFixtureA());
    Collider* b = detail::colliderOf(c->GetFixtureB());
    if ((a == this && b == &other) || (a == &other && b == this)) return true;
  }
  return false;
}

bool Collider::isTouchingLayers(uint32_t layerMask) const {
  if (fixtures_.empty()) return false;
  for (b2ContactEdge* e = fixtures_.front()->GetBody()->GetContactList(); e; e = e->next) {
    b2Contact* c = e->contact;
    if (!c->IsTouching()) continue;
    Collider* a = detail::colliderOf(c->GetFixtureA());
    Collider* b = detail::colliderOf(c->GetFixtureB());
    // Null when the contact belongs to another collider sharing this body.
    Collider* other = a == this ? b : (b == this ? a : nullptr);
    if (other && (layerMask & layerBit(other->object().layer()))) return true;
  }
  return false;
}

// ---------------------------------------------------------------- shapes

void BoxCollider2D::declare(Fields& f) {
  Collider::declare(f);
  f.field("size", &BoxCollider2D::size, kSizeRange).field("edgeRadius", &BoxCollider2D::edgeRadius, kEdgeRadiusRange);
}

void BoxCollider2D::buildShapes(ShapeBuilder& b) const {
  const glm::vec2 o = offset;
  glm::vec2 h(std::fabs(size->x) * 0.5f, std::fabs(size->y) * 0.5f);
  glm::vec2 pts[4] = {o + glm::vec2(-h.x, -h.y), o + glm::vec2(h.x, -h.y), o + glm::vec2(h.x, h.y),
                      o + glm::vec2(-h.x, h.y)};
  b.polygon(pts, 4, b.scaledRadius(std::max(0.0f, edgeRadius.get())));
}

void CircleCollider2D::declare(Fields& f) {
  Collider::declare(f);
  f.field("radius", &CircleCollider2D::radius, kSizeRange);
}

void CircleCollider2D::buildShapes(ShapeBuilder& b) const { b.circle(offset, b.scaledRadius(std::fabs(radius))); }

void CapsuleCollider2D::declare(Fields& f) {
  Collider::declare(f);
  f.field("size", &CapsuleCollider2D::size, kSizeRange).field("direction", &CapsuleCollider2D::direction);
}

// Sizes are taken after scaling so the caps stay round under uneven scale.
void CapsuleCollider2D::buildShapes(ShapeBuilder& b) const {
  glm::vec2 s = b.scale();
  float wx = std::fabs(size->x * s.x), wy = std::fabs(size->y * s.y);  // world extent
  bool vertical = direction == CapsuleDirection::Vertical;
  float across = vertical ? wx : wy, along = vertical ? wy : wx;
  float r = across * 0.5f;
  // No straight part is left, so the width alone decides: a vertical capsule 3 wide and 1 high
  // becomes a circle of radius 1.5.
  if (along <= across) {
    b.circle(offset, r);
    return;
  }
  float axisScale = std::fabs(vertical ? s.y : s.x);
  if (axisScale <= 0) return;
  // Divided by the axis scale because toBody multiplies by it again. Height 2 scaled by 3 with r =
  // 0.5 gives (3 - 0.5) / 3 = 0.833 local, which is 2.5 in the world.
  float halfLocal = (along * 0.5f - r) / axisScale;
  glm::vec2 d = vertical ? glm::vec2(0, halfLocal) : glm::vec2(halfLocal, 0);
  b.capsule(offset.get() - d, offset.get() + d, r);
}

void PolygonCollider2D::declare(Fields& f) {
  Collider::declare(f);
  f.field("points", &PolygonCollider2D::points, kPointRange);
}

// Decomposes again only when the points changed or no pieces exist. buildShapes reads just
// pieces_, so new points have no effect until this has run. The offset is added at build time and
// needs no new decomposition.
void PolygonCollider2D::rememberShape() {
  if (builtPoints_ != points || pieces_.empty()) pieces_ = decomposePolygon(points, b2_maxPolygonVertices);
  builtPoints_ = points;
}

void PolygonCollider2D::buildShapes(ShapeBuilder& b) const {
  glm::vec2 pts[b2_maxPolygonVertices];
  for (const auto& piece : pieces_) {
    std::size_t n = std::min<std::size_t>(piece.size(), b2_maxPolygonVertices);
    for (std::size_t i = 0; i < n; ++i) pts[i] = piece[i] + offset.get();
    b.polygon(pts, n);
  }
}

void EdgeCollider2D::declare(Fields& f) {
  Collider::declare(f);
  f.field("points", &EdgeCollider2D::points, kPointRange);
}

void EdgeCollider2D::buildShapes(ShapeBuilder& b) const {
  const glm::vec2 o = offset;
  // Comparing i + 1 avoids the unsigned wrap that size() - 1 would give on an empty list.
  for (std::size_t i = 0; i + 1 < points.size(); ++i) b.edge(points[i] + o, points[i + 1] + o);
}

void ChainCollider2D::declare(Fields& f) {
  Collider::declare(f);
  f.field("points", &ChainCollider2D::points, kPointRange)
      .field("loop", &ChainCollider2D::loop)
      .field("oneSided", &ChainCollider2D::oneSided);
}

// One-sided points become a single chain fixture; otherwise each segment is its own two-sided
// edge.
void ChainCollider2D::buildShapes(ShapeBuilder& b) const {
  const glm::vec2 o = offset;
  if (oneSided) {
    std::vector<glm::vec2> pts;
    pts.reserve(points.size());
    for (glm::vec2 p : points) pts.push_back(p + o);
    b.chain(pts, loop);
    return;
  }
  for (std::size_t i = 0; i + 1 < points.size(); ++i) b.edge(points[i] + o, points[i + 1] + o);
  // With two points the closing edge would only repeat the first one backwards.
  if (loop && points.size() >= 3) b.edge(points.back() + o, points.front() + o);
}

}  // namespace bb
