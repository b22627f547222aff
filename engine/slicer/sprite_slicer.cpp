#include "engine/slicer/sprite_slicer.h"

#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/polygon_decomposition.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/polygon_piece_renderer.h"
#include "engine/render/sprite_renderer.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

namespace bb {

using slicer::ConvexPart;

// Where a part's picture comes from: a sprite, how it is drawn, and the affine map from the cut
// object's local units to that sprite's texture coordinates (uv = M p + t).
struct SpriteSlicer::Source {
  SpritePtr sprite;
  Color color = Color::white();
  SortingLayer sortingLayer;
  int sortingOrder = 0;
  float m00 = 1, m01 = 0, m10 = 0, m11 = 1;
  glm::vec2 t{0, 0};

  glm::vec2 uvOf(glm::vec2 p) const { return {m00 * p.x + m01 * p.y + t.x, m10 * p.x + m11 * p.y + t.y}; }
  glm::vec2 localOf(glm::vec2 uv) const {
    const float det = m00 * m11 - m01 * m10;
    const glm::vec2 d = uv - t;
    return {(m11 * d.x - m01 * d.y) / det, (-m10 * d.x + m00 * d.y) / det};
  }
  // The map through three points of a polygon and their texture coordinates; false when they
  // span no area.
  bool fit(const std::vector<glm::vec2>& pts, const std::vector<glm::vec2>& uvs) {
    const std::size_t n = pts.size();
    for (std::size_t i = 1; i + 1 < n; ++i) {
      const glm::vec2 e1 = pts[i] - pts[0], e2 = pts[i + 1] - pts[0];
      const float det = e1.x * e2.y - e2.x * e1.y;
      if (std::abs(det) < 1e-10f) continue;
      const glm::vec2 u1 = uvs[i] - uvs[0], u2 = uvs[i + 1] - uvs[0];
      // M = [u1 u2] * inverse([e1 e2])
      m00 = (u1.x * e2.y - u2.x * e1.y) / det;
      m01 = (-u1.x * e2.x + u2.x * e1.x) / det;
      m10 = (u1.y * e2.y - u2.y * e1.y) / det;
      m11 = (-u1.y * e2.x + u2.y * e1.x) / det;
      t = glm::vec2(0);
      t = uvs[0] - uvOf(pts[0]);
      return std::abs(m00 * m11 - m01 * m10) > 1e-12f;
    }
    return false;
  }
};

struct SpriteSlicer::Shape {
  std::vector<Source> sources;
  std::vector<ConvexPart> parts;
};

namespace {

// Cuts every part along a -> b; `split` is set when any part came in two.
std::vector<ConvexPart> cutAll(std::vector<ConvexPart>& parts, glm::vec2 a, glm::vec2 b, bool& split) {
  std::vector<ConvexPart> out;
  out.reserve(parts.size() + 4);
  for (ConvexPart& p : parts) {
    ConvexPart left, right;
    if (slicer::cutPart(p, a, b, left, right) == slicer::CutOutcome::Split) {
      split = true;
      if (left.size() >= 3) out.push_back(std::move(left));
      if (right.size() >= 3) out.push_back(std::move(right));
    } else {
      out.push_back(std::move(p));
    }
  }
  return out;
}

}  // namespace

SpriteSlicer::SpriteSlicer(Engine& engine) : engine_(engine) {}

const slicer::SpriteOutline& SpriteSlicer::outlineOf(const SpritePtr& sprite) {
  static const slicer::SpriteOutline kNone;
  if (!sprite || !sprite->texture) return kNone;
  const slicer::OutlineOptions& o = settings.outline;
  CachedOutline& c = outlines_[sprite.get()];
  const uint64_t version = sprite->texture->version();
  if (c.sprite.lock() != sprite || c.version != version || c.alphaThreshold != o.alphaThreshold ||
      c.tolerance != o.simplifyTolerance || c.minPixels != o.minComponentPixels) {
    // Tracing is the costly step of a first cut; every later cut of the same art reuses it.
    c.sprite = sprite;
    c.version = version;
    c.alphaThreshold = o.alphaThreshold;
    c.tolerance = o.simplifyTolerance;
    c.minPixels = o.minComponentPixels;
    c.outline = slicer::traceSprite(*sprite, o);
  }
  // Forget sprites that are gone, so the cache does not grow with every painted copy.
  if (outlines_.size() > 256) std::erase_if(outlines_, [](const auto& kv) { return kv.second.sprite.expired(); });
  return outlines_[sprite.get()].outline;
}

SpriteSlicer::Shape SpriteSlicer::shapeOf(const SceneObject& target) {
  Shape s;
  std::vector<std::pair<int, const PolygonPieceRenderer*>> pieceRenderers;
  for (const auto& owned : target.components()) {
    Component* c = owned.get();
    if (!c->isActiveAndEnabled()) continue;
    if (auto* pr = dynamic_cast<PolygonPieceRenderer*>(c)) {
      if (!pr->sprite || !pr->sprite->texture || pr->points.size() < 3 || pr->uvs.size() != pr->points.size()) continue;
      Source src{pr->sprite, pr->color, pr->sortingLayer, pr->sortingOrder};
      if (!src.fit(pr->points, pr->uvs)) continue;
      pieceRenderers.emplace_back(static_cast<int>(s.sources.size()), pr);
      s.sources.push_back(src);
    } else if (auto* sr = dynamic_cast<SpriteRenderer*>(c)) {
      if (!sr->sprite || !sr->sprite->texture) continue;
      const Sprite& sp = *sr->sprite;
      const slicer::SpriteOutline& outline = outlineOf(sr->sprite);
      if (outline.convexParts.empty()) continue;
      const float tw = static_cast<float>(sp.texture->width()), th = static_cast<float>(sp.texture->height());
      const int tx = std::clamp(sr->tilesX, 1, 256), ty = std::clamp(sr->tilesY, 1, 256);
      const glm::vec2 size = sp.size();
      // A flip mirrors the drawing about the pivot, which is the object's origin.
      const float fx = sr->flipX ? -1.0f : 1.0f, fy = sr->flipY ? -1.0f : 1.0f;
      for (int iy = 0; iy < ty; ++iy)
        for (int ix = 0; ix < tx; ++ix) {
          // Each tile repeats the texture: a source of its own.
          const glm::vec2 lo = sr->localMin() + size * glm::vec2(ix, iy);
          Source src{sr->sprite, sr->color, sr->sortingLayer, sr->sortingOrder};
          src.m00 = fx * sp.pixelsPerUnit / tw;
          src.m11 = fy * sp.pixelsPerUnit / th;
          src.t = {(static_cast<float>(sp.rect.x) - lo.x * sp.pixelsPerUnit) / tw,
                   (static_cast<float>(sp.rect.y) - lo.y * sp.pixelsPerUnit) / th};
          const int index = static_cast<int>(s.sources.size());
          s.sources.push_back(src);
          for (const auto& poly : outline.convexParts) {
            std::vector<glm::vec2> pts, uvs;
            for (glm::vec2 p : poly) {
              glm::vec2 local = lo + p / sp.pixelsPerUnit;
              local.x *= fx;
              local.y *= fy;
              pts.push_back(local);
              uvs.push_back(src.uvOf(local));
            }
            s.parts.push_back(slicer::makePart(pts, uvs, index));
          }
        }
    }
  }
  if (pieceRenderers.empty()) return s;
  // A piece of an earlier cut: its colliders are its solid shape (the renderer only shows it).
  auto sourceFor = [&](glm::vec2 p) {
    for (auto& [index, pr] : pieceRenderers) {
      std::vector<glm::vec2> poly = pr->points;
      if (slicer::signedArea(poly) < 0) std::reverse(poly.begin(), poly.end());
      if (slicer::containsPoint(poly, p)) return index;
    }
    return pieceRenderers.front().first;
  };
  bool anyCollider = false;
  for (PolygonCollider2D* col : target.getComponents<PolygonCollider2D>()) {
    if (!col->isActiveAndEnabled() || col->points.size() < 3) continue;
    std::vector<glm::vec2> pts;
    for (glm::vec2 p : col->points) pts.push_back(p + col->offset.get());
    const int index = sourceFor(slicer::centroid(pts));
    // A polygon collider may be concave: its convex pieces are the parts.
    for (auto& convex : decomposePolygon(pts, 8)) {
      std::vector<glm::vec2> cuv;
      for (glm::vec2 p : convex) cuv.push_back(s.sources[static_cast<std::size_t>(index)].uvOf(p));
      s.parts.push_back(slicer::makePart(convex, cuv, index));
    }
    anyCollider = true;
  }
  if (!anyCollider)
    for (auto& [index, pr] : pieceRenderers) s.parts.push_back(slicer::makePart(pr->points, pr->uvs, index));
  return s;
}

namespace {
bool cuttable(const SceneObject& o) { return !o.isPrototype() && !o.isDestroying() && o.activeInHierarchy(); }
}  // namespace

bool SpriteSlicer::schedule(SceneObject& target, std::function<void()> cut) {
  if (!cuttable(target) || !cut) return false;
  for (const Waiting& w : waiting_)
    if (w.target.address() == &target && w.target) return true;  // already waiting: the first request wins
  if (waiting_.empty() && !running_ && budgetLeft()) {
    run(cut);
    return true;
  }
  waiting_.push_back({Ref<SceneObject>(&target), std::move(cut)});
  if (settings.massBreakQueue > 0 && waiting_.size() >= static_cast<std::size_t>(settings.massBreakQueue))
    massBreak_ = true;
  return true;
}

void SpriteSlicer::runWaiting() {
  if (running_) return;
  running_ = true;
  while (!waiting_.empty() && budgetLeft()) {
    Waiting w = std::move(waiting_.front());
    waiting_.pop_front();
    SceneObject* o = w.target.get();
    if (!o || !cuttable(*o)) continue;  // gone before its turn: nothing to cut, no budget spent
    run(w.cut);
  }
  if (waiting_.empty()) massBreak_ = false;
  running_ = false;
}

void SpriteSlicer::run(std::function<void()>& cut) {
  const auto start = std::chrono::steady_clock::now();
  ++cutsThisFrame_;
  cut();
  secondsThisFrame_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void SpriteSlicer::update() { runWaiting(); }

void SpriteSlicer::countFrame() {
  const uint64_t frame = engine_.time().frameCount;
  if (frame == countedFrame_) return;
  countedFrame_ = frame;
  cutsThisFrame_ = 0;
  secondsThisFrame_ = 0;
}

void SpriteSlicer::endFrame() {
  countFrame();
  lastFrameCuts_ = cutsThisFrame_;
  lastFrameSeconds_ = secondsThisFrame_;
}

std::vector<ConvexPart> SpriteSlicer::partsOf(const SceneObject& target) { return shapeOf(target).parts; }

std::vector<SliceResult> SpriteSlicer::slice(SceneObject& target, glm::vec2 from, glm::vec2 to) {
  if (target.isPrototype() || target.isDestroying() || !target.activeInHierarchy()) return {};
  Shape shape = shapeOf(target);
  if (shape.parts.empty()) return {};
  const Transform& t = target.transform();
  bool split = false;
  shape.parts = cutAll(shape.parts, t.inverseTransformPoint(from), t.inverseTransformPoint(to), split);
  if (!split) return {};
  return build(target, shape, 0);
}

bool SpriteSlicer::wouldSlice(const SceneObject& target, glm::vec2 from, glm::vec2 to) {
  if (target.isPrototype() || target.isDestroying() || !target.activeInHierarchy()) return false;
  Shape shape = shapeOf(target);
  if (shape.parts.empty()) return false;
  const Transform& t = target.transform();
  bool split = false;
  shape.parts = cutAll(shape.parts, t.inverseTransformPoint(from), t.inverseTransformPoint(to), split);
  return split && slicer::connectedGroups(shape.parts).size() >= 2;
}

std::vector<SliceResult> SpriteSlicer::explode(SceneObject& target, int cuts, float force) {
  if (target.isPrototype() || target.isDestroying() || !target.activeInHierarchy()) return {};
  Shape shape = shapeOf(target);
  if (shape.parts.empty()) return {};
  glm::vec2 lo(INFINITY), hi(-INFINITY);
  for (auto& p : shape.parts)
    for (glm::vec2 v : p.points) {
      lo = glm::min(lo, v);
      hi = glm::max(hi, v);
    }
  const float reach = glm::length(hi - lo) + 1;
  Random& rnd = engine_.random();
  bool split = false;
  for (int k = 0; k < cuts; ++k) {
    // A line through a point of the solid shape (area-weighted), at any angle, so every cut
    // lands on the object.
    float total = 0;
    for (auto& p : shape.parts) total += slicer::area(p);
    float pick = rnd.range(0.0f, total);
    std::size_t chosen = shape.parts.size() - 1;
    for (std::size_t i = 0; i < shape.parts.size(); ++i) {
      pick -= slicer::area(shape.parts[i]);
      if (pick <= 0) {
        chosen = i;
        break;
      }
    }
    const auto& pts = shape.parts[chosen].points;
    const std::size_t tri = static_cast<std::size_t>(rnd.range(1, static_cast<int>(pts.size()) - 1));
    float u = rnd.value(), v = rnd.value();
    if (u + v > 1) {
      u = 1 - u;
      v = 1 - v;
    }
    const glm::vec2 at = pts[0] + (pts[tri] - pts[0]) * u + (pts[tri + 1] - pts[0]) * v;
    const glm::vec2 dir = rnd.onUnitCircle();
    // Only the piece the cut lands on breaks: a line run across the pieces already made would
    // split all of them at once, and k cuts would leave up to 1 + k + k(k-1)/2 pieces instead of
    // about k + 1 (a crate's 5 to 14 cuts made 19 pieces on average, and a pile of 300 crates
    // nearly 6,000 bodies).
    std::vector<ConvexPart> hit, rest;
    for (const auto& group : slicer::connectedGroups(shape.parts)) {
      const bool landed = std::find(group.begin(), group.end(), static_cast<int>(chosen)) != group.end();
      for (int i : group) (landed ? hit : rest).push_back(std::move(shape.parts[static_cast<std::size_t>(i)]));
    }
    shape.parts = cutAll(hit, at - dir * reach, at + dir * reach, split);
    for (ConvexPart& p : rest) shape.parts.push_back(std::move(p));
  }
  if (!split) return {};
  return build(target, shape, force);
}

SpriteSlicer::PieceImage SpriteSlicer::pieceImage(const Source& src, int index,
                                                  const std::vector<const ConvexPart*>& parts,
                                                  std::vector<uint8_t>& visible) const {
  PieceImage img;
  img.source = index;
  const Texture& tex = *src.sprite->texture;
  const int tw = tex.width(), th = tex.height();
  // The parts in texel units, counter-clockwise.
  std::vector<std::vector<glm::vec2>> texelParts(parts.size());
  glm::vec2 lo(INFINITY), hi(-INFINITY);
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (parts[k]->source != index) continue;
    for (glm::vec2 p : parts[k]->points) {
      const glm::vec2 q = src.uvOf(p) * glm::vec2(tw, th);
      texelParts[k].push_back(q);
      lo = glm::min(lo, q);
      hi = glm::max(hi, q);
    }
    if (slicer::signedArea(texelParts[k]) < 0) std::reverse(texelParts[k].begin(), texelParts[k].end());
  }
  if (!(lo.x <= hi.x)) return img;
  const PixelRect& r = src.sprite->rect;
  const int x0 = std::max(r.x, static_cast<int>(std::floor(lo.x))),
            x1 = std::min(r.x + r.w, static_cast<int>(std::ceil(hi.x)));
  const int y0 = std::max(r.y, static_cast<int>(std::floor(lo.y))),
            y1 = std::min(r.y + r.h, static_cast<int>(std::ceil(hi.y)));
  if (x1 <= x0 || y1 <= y0) return img;
  const int w = x1 - x0, h = y1 - y0;
  std::vector<Color32> block(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), Color32::transparent());
  const std::vector<Color32>& px = tex.pixels();
  const uint8_t threshold = settings.outline.alphaThreshold;
  int bx0 = w, by0 = h, bx1 = -1, by1 = -1;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Color32 c = px[static_cast<std::size_t>(y) * static_cast<std::size_t>(tw) + static_cast<std::size_t>(x)];
      if (c.a == 0) continue;
      // A texel belongs to the piece holding its centre; the probe sits a hair off the centre so
      // a cut passing exactly through it still gives the texel to one side only.
      const glm::vec2 probe(static_cast<float>(x) + 0.5f + 1.41421e-4f, static_cast<float>(y) + 0.5f + 1.73205e-4f);
      std::size_t holder = parts.size();
      for (std::size_t k = 0; k < parts.size() && holder == parts.size(); ++k)
        if (!texelParts[k].empty() && slicer::containsPoint(texelParts[k], probe)) holder = k;
      if (holder == parts.size()) continue;
      if (c.a >= threshold) visible[holder] = 1;
      const int bx = x - x0, by = y - y0;
      block[static_cast<std::size_t>(by) * static_cast<std::size_t>(w) + static_cast<std::size_t>(bx)] = c;
      bx0 = std::min(bx0, bx);
      by0 = std::min(by0, by);
      bx1 = std::max(bx1, bx);
      by1 = std::max(by1, by);
    }
  if (bx1 < 0) return img;
  // Only the texels that show, in a texture of their own.
  const int cw = bx1 - bx0 + 1, ch = by1 - by0 + 1;
  std::vector<Color32> crop(static_cast<std::size_t>(cw) * static_cast<std::size_t>(ch));
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x)
      crop[static_cast<std::size_t>(y) * static_cast<std::size_t>(cw) + static_cast<std::size_t>(x)] =
          block[static_cast<std::size_t>(y + by0) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x + bx0)];
  img.texture = Texture::create(cw, ch);
  img.texture->setPixels(crop);
  img.texture->apply();
  const float fx0 = static_cast<float>(x0 + bx0), fy0 = static_cast<float>(y0 + by0);
  const float fx1 = fx0 + static_cast<float>(cw), fy1 = fy0 + static_cast<float>(ch);
  const glm::vec2 size(static_cast<float>(tw), static_cast<float>(th));
  img.corners = {glm::vec2(fx0, fy0) / size, glm::vec2(fx1, fy0) / size, glm::vec2(fx1, fy1) / size,
                 glm::vec2(fx0, fy1) / size};
  return img;
}

std::vector<SliceResult> SpriteSlicer::build(SceneObject& target, Shape& shape, float explodeForce) {
  const std::vector<std::vector<int>> groups = slicer::connectedGroups(shape.parts);
  if (groups.size() < 2) return {};  // cut, but nothing came apart

  // Everything the pieces inherit is read before the cut object leaves the world.
  const Transform& t = target.transform();
  const glm::vec3 scale = t.localScale(), lossy = t.lossyScale();
  const float rotation = t.rotation(), z = t.position().z;
  SceneObject* parent = target.parent();
  Rigidbody2D* body = target.getComponent<Rigidbody2D>();
  struct BodyFields {
    BodyType bodyType = BodyType::Dynamic;
    bool useAutoMass = false;
    float mass = 1, gravityScale = 1, linearDrag = 0, angularDrag = 0.05f;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    bool simulated = true, continuousCollision = false, canSleep = true;
  } bodyFields;
  if (body) {
    bodyFields.bodyType = body->bodyType;
    bodyFields.useAutoMass = body->useAutoMass;
    bodyFields.mass = body->mass;
    bodyFields.gravityScale = body->gravityScale;
    bodyFields.linearDrag = body->linearDrag;
    bodyFields.angularDrag = body->angularDrag;
    bodyFields.constraints = body->constraints;
    bodyFields.simulated = body->simulated;
    bodyFields.continuousCollision = body->continuousCollision;
    bodyFields.canSleep = body->canSleep;
  } else {
    bodyFields.useAutoMass = true;  // a loose picture falls with the weight of its area
  }
  const glm::vec2 velocity = body ? body->velocity() : glm::vec2(0);
  const float spin = body ? body->angularVelocity() : 0;  // degrees per second
  const glm::vec2 centerOfMass = body ? body->worldCenterOfMass() : t.position2();
  const Collider* material = target.getComponent<Collider>();
  const bool isTrigger = material ? material->isTrigger.get() : false;
  const float friction = material ? material->friction.get() : 0.4f;
  const float bounciness = material ? material->bounciness.get() : 0;
  const float density = material ? material->density.get() : 1;

  float totalArea = 0;
  glm::vec2 weighted(0);
  for (auto& p : shape.parts) {
    const float a = slicer::area(p);
    totalArea += a;
    weighted += slicer::centroid(p.points) * a;
  }
  const glm::vec2 center = t.transformPoint(totalArea > 0 ? weighted / totalArea : glm::vec2(0));

  // The cut object goes at once: deactivated, it is out of the physics world before the next
  // step; destroyed, it is removed at the next safe point.
  target.setActive(false);
  engine_.destroy(target);

  SliceResult result;
  result.slicedObject = &target;
  const glm::vec2 absScale(std::abs(lossy.x), std::abs(lossy.y));
  for (const auto& group : groups) {
    // Every part of the piece shows its texels; only parts the physics can take become colliders.
    std::vector<const ConvexPart*> parts;
    std::vector<uint8_t> solid;
    for (int i : group) {
      const ConvexPart& p = shape.parts[static_cast<std::size_t>(i)];
      std::vector<glm::vec2> scaled;
      for (glm::vec2 v : p.points) scaled.push_back(v * absScale);
      parts.push_back(&p);
      solid.push_back(slicer::thickness(scaled) >= settings.minPartThickness);
    }
    std::vector<PieceImage> images;
    std::vector<uint8_t> visible(parts.size(), 0);
    for (std::size_t si = 0; si < shape.sources.size(); ++si) {
      PieceImage img = pieceImage(shape.sources[si], static_cast<int>(si), parts, visible);
      if (img.texture) images.push_back(std::move(img));
    }
    std::vector<const ConvexPart*> kept;
    float area = 0;
    glm::vec2 sum(0);
    for (std::size_t k = 0; k < parts.size(); ++k) {
      if (!visible[k] || !solid[k]) continue;
      kept.push_back(parts[k]);
      const float a = slicer::area(*parts[k]);
      area += a;
      sum += slicer::centroid(parts[k]->points) * a;
    }
    ConvexPart speck;
    if (kept.empty() && !images.empty()) {
      // A sliver between two nearly parallel cuts, too thin for a shape, that still crosses a
      // texel's centre: it becomes a speck the size of its texels, so no texel goes missing.
      const Source& src = shape.sources[static_cast<std::size_t>(images[0].source)];
      std::vector<glm::vec2> box;
      for (glm::vec2 corner : images[0].corners) box.push_back(src.localOf(corner));
      speck = slicer::makePart(box, images[0].corners, images[0].source);
      kept.push_back(&speck);
      area = slicer::area(speck);
      sum = slicer::centroid(speck.points) * area;
    }
    if (kept.empty() || images.empty() || !(area > 0)) continue;
    const glm::vec2 localCenter = sum / area;
    const glm::vec2 worldCenter = t.transformPoint(localCenter);

    // The piece is built inactive, in no world: its fields need no watching until it wakes.
    std::optional<UnwatchedWrites> unwatched(std::in_place);
    SceneObject& piece = engine_.createObject(target.name(), parent);
    piece.setActive(false);  // woken once complete, so every component starts with its fields set
    piece.setLayer(target.layer());
    piece.setTag(target.tag());
    piece.transform().setLocalScale(scale);
    piece.transform().setPosition(glm::vec3(worldCenter, z));
    piece.transform().setRotation(rotation);

    auto& rb = piece.addComponent<Rigidbody2D>();
    rb.bodyType = bodyFields.bodyType;
    rb.useAutoMass = bodyFields.useAutoMass;
    rb.mass = totalArea > 0 ? bodyFields.mass * (area / totalArea) : bodyFields.mass;
    rb.gravityScale = bodyFields.gravityScale;
    rb.linearDrag = bodyFields.linearDrag;
    rb.angularDrag = bodyFields.angularDrag;
    rb.constraints = bodyFields.constraints;
    rb.simulated = bodyFields.simulated;
    rb.continuousCollision = bodyFields.continuousCollision;
    rb.canSleep = bodyFields.canSleep;
    for (PieceImage& img : images) {
      const Source& src = shape.sources[static_cast<std::size_t>(img.source)];
      auto& r = piece.addComponent<PolygonPieceRenderer>();
      r.sprite = Sprite::create(img.texture, {0.5f, 0.5f}, src.sprite->pixelsPerUnit);
      r.color = src.color;
      r.sortingLayer = src.sortingLayer;
      r.sortingOrder = src.sortingOrder;
      for (glm::vec2 corner : img.corners) r.points.push_back(src.localOf(corner) - localCenter);
      r.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    }
    for (const ConvexPart* p : kept) {
      auto& c = piece.addComponent<PolygonCollider2D>();
      std::vector<glm::vec2> outline;
      outline.reserve(p->points.size());
      for (glm::vec2 v : p->points) outline.push_back(v - localCenter);
      c.points = std::move(outline);
      c.isTrigger = isTrigger;
      c.friction = friction;
      c.bounciness = bounciness;
      c.density = density;
      c.setDebris(running_ && massBreak_);  // a waiting cut of a mass break
    }
    unwatched.reset();
    piece.setActive(true);

    // The velocity the cut body had at this point: its own plus the spin's.
    const glm::vec2 arm = worldCenter - centerOfMass;
    const float w = toRadians(spin);
    rb.setVelocity(velocity + w * glm::vec2(-arm.y, arm.x));
    rb.setAngularVelocity(spin);
    if (explodeForce != 0) {
      glm::vec2 away = worldCenter - center;
      const float len = glm::length(away);
      away = len > 1e-5f ? away / len : engine_.random().onUnitCircle();
      rb.addForce(away * explodeForce);
    }
    result.pieces.emplace_back(&piece);
  }
  return {std::move(result)};
}

}  // namespace bb
