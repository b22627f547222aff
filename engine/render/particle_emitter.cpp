/*
 * Simulates and draws particles kept in one unordered vector. update() passes the frame time to
 * simulate(), which walks the emission cycle, calling spawn() for bursts and for the steady rate,
 * and then calls step() to age, move and collide every particle. Hits gathered in step() are sent
 * out once its loop has finished. Positions and velocities are stored in the simulation space, so
 * step() converts to world units for ray casts and draw() applies the object's pose to local
 * particles.
 */
#include "engine/render/particle_emitter.h"

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace bb {
namespace {

// Largest emitter the engine accepts; beyond this a typo would eat memory.
constexpr int kMaxParticlesCap = 100000;

// Rotates by the angle with cosine c and sine s; passing -s turns the other way, which is how
// step() goes from world to object directions.
glm::vec2 rotate(glm::vec2 v, float c, float s) { return {v.x * c - v.y * s, v.x * s + v.y * c}; }

// Keys must be in ascending t. Before the first key and after the last the end value holds;
// between them it is linear: keys (0, 1) and (1, 0) give 0.75 at t = 0.25. Two keys with the same
// t make a jump, and the earlier one applies at exactly that t.
template <class Key, class V, class Get>
V evaluate(const std::vector<Key>& keys, float t, V fallback, Get get) {
  if (keys.empty()) return fallback;
  if (t <= keys.front().t) return get(keys.front());
  for (std::size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].t) {
      const float span = keys[i].t - keys[i - 1].t;
      const float f = span > 0 ? (t - keys[i - 1].t) / span : 1;
      if constexpr (std::is_same_v<V, Color>) {
        return Color::lerp(get(keys[i - 1]), get(keys[i]), f);
      } else {
        return get(keys[i - 1]) + (get(keys[i]) - get(keys[i - 1])) * f;
      }
    }
  return get(keys.back());
}

// Accepts the enum's number or its exact, case-sensitive name. The list of names is built up while
// comparing, so a failed lookup can report what was expected; v is left unchanged on failure.
template <class E>
void loadNamed(E& v, const json& j, std::initializer_list<std::pair<const char*, E>> names, const char* what) {
  if (j.is_number_integer()) {
    const int i = j.get<int>();
    for (auto& [n, e] : names)
      if (static_cast<int>(e) == i) {
        v = e;
        return;
      }
    throw FieldError(std::string(what) + " " + std::to_string(i) + " is not one of the known values");
  }
  if (!j.is_string()) throwFieldType(what, j);
  std::string list;
  for (auto& [n, e] : names) {
    if (j.get<std::string>() == n) {
      v = e;
      return;
    }
    list += (list.empty() ? "" : ", ") + std::string(n);
  }
  throw FieldError("unknown " + std::string(what) + " \"" + j.get<std::string>() + "\" (expected " + list + ")");
}

}  // namespace

// ---------------------------------------------------------------- fields

void FieldTraits<FloatRange>::load(FloatRange& v, const json& j, LoadContext& ctx) {
  if (j.is_number()) {
    v = FloatRange(j.get<float>());
    return;
  }
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
    throwFieldType("a number or [min, max]", j);
  (void)ctx;
  // The order is kept as written, even when reversed; sample() sorts the two bounds.
  v = FloatRange(j[0].get<float>(), j[1].get<float>());
}

json FieldTraits<FloatRange>::print(const FloatRange& v, const PrintContext&) {
  if (v.min == v.max) return v.min;
  return json::array({v.min, v.max});
}

void FieldTraits<ColorRange>::load(ColorRange& v, const json& j, LoadContext& ctx) {
  // [colour, colour] where each colour is itself an array or a "#hex" text; anything else is one colour.
  if (j.is_array() && j.size() == 2 && (j[0].is_array() || j[0].is_string())) {
    FieldTraits<Color>::load(v.min, j[0], ctx);
    FieldTraits<Color>::load(v.max, j[1], ctx);
    return;
  }
  Color c;
  FieldTraits<Color>::load(c, j, ctx);
  v = ColorRange(c);
}

json FieldTraits<ColorRange>::print(const ColorRange& v, const PrintContext& ctx) {
  if (v.min == v.max) return FieldTraits<Color>::print(v.min, ctx);
  return json::array({FieldTraits<Color>::print(v.min, ctx), FieldTraits<Color>::print(v.max, ctx)});
}

void FieldTraits<ParticleShape>::load(ParticleShape& v, const json& j, LoadContext&) {
  loadNamed(v, j, {{"Cone", ParticleShape::Cone}, {"Circle", ParticleShape::Circle}}, "particle shape");
}
json FieldTraits<ParticleShape>::print(const ParticleShape& v, const PrintContext&) {
  return v == ParticleShape::Cone ? "Cone" : "Circle";
}
void FieldTraits<SimulationSpace>::load(SimulationSpace& v, const json& j, LoadContext&) {
  loadNamed(v, j, {{"World", SimulationSpace::World}, {"Local", SimulationSpace::Local}}, "simulation space");
}
json FieldTraits<SimulationSpace>::print(const SimulationSpace& v, const PrintContext&) {
  return v == SimulationSpace::World ? "World" : "Local";
}

void ParticleEmitter::declare(Fields& f) {
  Drawable::declare(f);
  f.field("duration", &ParticleEmitter::duration)
      .field("looping", &ParticleEmitter::looping)
      .field("playOnAwake", &ParticleEmitter::playOnAwake)
      .field("startLifetime", &ParticleEmitter::startLifetime)
      .field("startSpeed", &ParticleEmitter::startSpeed)
      .field("startSize", &ParticleEmitter::startSize)
      .field("startColor", &ParticleEmitter::startColor)
      .field("gravityModifier", &ParticleEmitter::gravityModifier)
      .field("drag", &ParticleEmitter::drag)
      .field("simulationSpace", &ParticleEmitter::simulationSpace)
      .field("maxParticles", &ParticleEmitter::maxParticles)
      .field("rateOverTime", &ParticleEmitter::rateOverTime)
      .field("bursts", &ParticleEmitter::bursts)
      .field("shape", &ParticleEmitter::shape)
      .field("shapeAngle", &ParticleEmitter::shapeAngle)
      .field("shapeRadius", &ParticleEmitter::shapeRadius)
      .field("colorOverLifetime", &ParticleEmitter::colorOverLifetime)
      .field("sizeOverLifetime", &ParticleEmitter::sizeOverLifetime)
      .field("collision", &ParticleEmitter::collision)
      .field("collisionLayers", &ParticleEmitter::collisionLayers)
      .field("bounce", &ParticleEmitter::bounce)
      .field("lifetimeLoss", &ParticleEmitter::lifetimeLoss)
      .field("minBounceSpeed", &ParticleEmitter::minBounceSpeed)
      .field("sendCollisionMessages", &ParticleEmitter::sendCollisionMessages)
      .field("sprite", &ParticleEmitter::sprite);
}

// ---------------------------------------------------------------- playback

void ParticleEmitter::onEnable() {
  Drawable::onEnable();
  // playOnAwake counts only for the first enable, so enabling the component again neither restarts
  // a stopped emitter nor resets a running one.
  if (!awoken_) {
    awoken_ = true;
    if (playOnAwake) play();
  }
}

void ParticleEmitter::play() {
  // A call while emitting changes nothing. After a stop or a finished cycle, emission starts again
  // from time 0 with all bursts unfired, and particles still alive are kept.
  if (emitting_) return;
  emitting_ = true;
  time_ = 0;
  rateAccumulator_ = 0;
  burstFired_.assign(bursts.size(), 0);
}

void ParticleEmitter::stop(bool clearParticles) {
  emitting_ = false;
  if (clearParticles) particles_.clear();
}

float ParticleEmitter::sample(const FloatRange& r) {
  // Equal bounds return at once without drawing a random number.
  return r.min == r.max ? r.min : engine().random().range(std::min(r.min, r.max), std::max(r.min, r.max));
}

void ParticleEmitter::emit(int n) {
  const Pose2D pose = Pose2D::of(transform());
  for (int i = 0; i < n; ++i) spawn(pose);
}

void ParticleEmitter::spawn(const Pose2D& pose) {
  const int cap = std::clamp(maxParticles, 0, kMaxParticlesCap);
  // At the cap new particles are dropped; live ones are never replaced. A negative maxParticles
  // acts as 0.
  if (static_cast<int>(particles_.size()) >= cap) return;
  Random& rnd = engine().random();
  Particle p;
  glm::vec2 offset(0), dir(1, 0);
  if (shape == ParticleShape::Cone) {
    const float a = rnd.range(-shapeAngle, shapeAngle) * kDegToRad;
    dir = {std::cos(a), std::sin(a)};
    if (shapeRadius > 0) offset = {0, rnd.range(-shapeRadius, shapeRadius)};
  } else {
    dir = rnd.onUnitCircle();
    if (shapeRadius > 0) offset = rnd.insideUnitCircle() * shapeRadius;
    // Particles fly outward from the centre through their starting point. With no radius, or a
    // start almost at the centre, the random direction stays, since a zero offset cannot be
    // normalized.
    if (glm::length(offset) > 1e-6f) dir = glm::normalize(offset);
  }
  const float speed = sample(startSpeed);
  if (simulationSpace == SimulationSpace::Local) {
    p.position = offset;
    p.velocity = dir * speed;
  } else {
    // The shape is laid out in the object's frame (rotation and scale apply to where particles
    // start; only rotation to which way they fly).
    p.position = pose.apply(offset);
    glm::vec2 d = rotate(dir, pose.cos, pose.sin);
    // Only the sign of the x scale matters here: an unrotated object with scale.x = -2 sends a (1,
    // 0) direction to (-1, 0), with the speed unchanged.
    if (pose.scale.x < 0) d = rotate(glm::vec2(-dir.x, dir.y), pose.cos, pose.sin);
    p.velocity = d * speed;
  }
  // The floor keeps age / lifetime in draw() from dividing by zero.
  p.lifetime = std::max(1e-3f, sample(startLifetime));
  p.size = std::max(0.0f, sample(startSize));
  p.color = Color::lerp(startColor.min, startColor.max, rnd.value());
  particles_.push_back(p);
}

void ParticleEmitter::update() { simulate(engine().time().deltaTime); }

void ParticleEmitter::simulate(float dt) {
  // Rejects zero, negative and NaN steps; step() divides by dt to get the velocity at a hit.
  if (!(dt > 0)) return;
  const Pose2D pose = Pose2D::of(transform());
  // ---- emission, cycle by cycle so a long frame fires every burst it passes ----
  if (emitting_) {
    const float cycle = std::max(duration, 1e-3f);
    // The burst list may have changed length since play(); the counters must match it, because
    // they are indexed by burst below. All of them restart at 0.
    if (burstFired_.size() != bursts.size()) burstFired_.assign(bursts.size(), 0);
    float remaining = dt;
    // Each pass covers what is left of the current cycle: at time 0.9 of a 1 second cycle, a 0.3
    // second step runs spans of 0.1 and 0.2. The guard bounds the work when a huge dt meets a tiny
    // duration.
    for (int guard = 0; remaining > 0 && emitting_ && guard < 10000; ++guard) {
      const float span = std::min(remaining, std::max(0.0f, cycle - time_));
      const float t1 = time_ + span;
      for (std::size_t b = 0; b < bursts.size(); ++b) {
        const ParticleBurst& burst = bursts[b];
        // The count of repeats already fired gives the time of the next one: time 0.5 and interval
        // 0.1 give 0.5, 0.6, 0.7. It also stops a repeat from firing twice when the small
        // tolerance lets it fire slightly early. Repeats due at or after the cycle's end are not
        // fired.
        while (burstFired_[b] < std::max(1, burst.cycles)) {
          const float at = burst.time + burstFired_[b] * std::max(0.0f, burst.interval);
          if (at > t1 + 1e-6f || at >= cycle) break;
          for (int i = 0; i < std::clamp(burst.count, 0, kMaxParticlesCap); ++i) spawn(pose);
          ++burstFired_[b];
        }
      }
      // The fraction carries over between frames. At 10 per second and 0.016 second frames each
      // adds 0.16, so the first particle comes on the seventh frame (1.12) and 0.12 remains.
      rateAccumulator_ += std::max(0.0f, rateOverTime) * span;
      const int n = static_cast<int>(std::min(rateAccumulator_, float(kMaxParticlesCap)));
      rateAccumulator_ -= static_cast<float>(n);
      for (int i = 0; i < n; ++i) spawn(pose);
      time_ = t1;
      remaining -= span;
      if (time_ >= cycle - 1e-7f) {
        if (looping) {
          time_ = 0;
          std::fill(burstFired_.begin(), burstFired_.end(), 0);
        } else {
          emitting_ = false;
        }
      }
    }
  }
  // Runs whether or not the emitter is emitting, so live particles finish after stop(). Particles
  // spawned above are moved and aged by the full dt as well.
  step(dt);
}

void ParticleEmitter::step(float dt) {
  glm::vec2 g(0, -9.81f);
  // Without a physics world, particles still fall with the default gravity above but do not
  // collide.
  PhysicsWorld* world = engine().findSystem<PhysicsWorld>();
  if (world) g = world->gravity();
  g *= gravityModifier;
  const bool local = simulationSpace == SimulationSpace::Local;
  const Pose2D pose = Pose2D::of(transform());
  if (local) g = rotate(g, pose.cos, -pose.sin);  // gravity in the object's frame
  // With drag 2 and dt 0.1 a particle keeps 0.8 of its velocity. The floor stops a large drag * dt
  // from reversing it.
  const float keep = std::max(0.0f, 1 - drag * dt);
  const bool collide = collision && world;
  Transform& self = transform();
  hits_.clear();

  for (std::size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    bool dead = p.age >= p.lifetime;
    if (!dead && !p.stuck) {
      // Velocity is updated before position, so this step already moves with the new velocity.
      p.velocity = (p.velocity + g * dt) * keep;
      const glm::vec2 from = p.position, to = p.position + p.velocity * dt;
      bool moved = false;
      if (collide) {
        // Casts run in world units, so the endpoints of local particles are converted first.
        const glm::vec2 wFrom = local ? self.transformPoint(from) : from;
        const glm::vec2 wTo = local ? self.transformPoint(to) : to;
        const glm::vec2 d = wTo - wFrom;
        const float len = glm::length(d);
        if (len > 1e-7f) {
          // A particle passes through its emitter's own colliders, and through what it was
          // born inside until it has come out (a cast from inside hits at distance 0).
          auto passes = [&](const RaycastHit& h) {
            return !h.collider || (h.distance <= 1e-6f && p.leaving) || self.isChildOf(h.collider->transform());
          };
          std::optional<RaycastHit> hit = world->raycast(wFrom, d / len, len, collisionLayers);
          // The first cast that does not hit at distance 0 ends the exemption for the place of
          // birth; after that, a hit at distance 0 counts as a collision.
          if (!(hit && hit->distance <= 1e-6f)) p.leaving = false;
          if (hit && passes(*hit)) {
            // The full list of hits is requested only when the single cast met something to pass
            // through. The first hit that blocks is taken, so the list has to come nearest first.
            hit.reset();
            for (const RaycastHit& h : world->raycastAll(wFrom, d / len, len, collisionLayers))
              if (!passes(h)) {
                hit = h;
                break;
              }
          }
          if (hit) {
            // Taken from the world displacement, so it is right for local particles too.
            const glm::vec2 wv = d / dt;
            if (sendCollisionMessages)
              hits_.push_back(
                  ParticleHit{this, &object(), &hit->collider->object(), hit->collider, hit->point, hit->normal, wv});
            // Loss is added as age: 0.25 of a 2 second lifetime ages the particle by 0.5 seconds,
            // and 1 kills it at once.
            p.age += clamp01(lifetimeLoss) * p.lifetime;
            dead = p.age >= p.lifetime;
            if (!dead) {
              // Mirrors the velocity about the surface: (3, -4) on a floor with normal (0, 1)
              // becomes (3, 4). A bounce of 0.3 then scales both parts to (0.9, 1.2), a speed of
              // 1.5.
              glm::vec2 v = wv - 2 * glm::dot(wv, hit->normal) * hit->normal;
              v *= std::max(0.0f, bounce);
              // Lifted slightly off the surface so that the next cast does not begin on it.
              const glm::vec2 at = hit->point + hit->normal * 1e-3f;
              if (glm::length(v) < minBounceSpeed) {
                p.stuck = true;
                v = glm::vec2(0);
              }
              p.position = local ? self.inverseTransformPoint(at) : at;
              p.velocity = local ? rotate(v, pose.cos, -pose.sin) : v;
            }
            // The motion left after the hit is dropped; the particle continues from the hit point
            // next step.
            moved = true;
          }
        }
      }
      if (!moved) p.position = to;
    }
    if (dead) {
      // The last particle fills the gap and i stays put, so that particle is handled next. This is
      // cheap but does not keep the particles in order.
      particles_[i] = particles_.back();
      particles_.pop_back();
    } else {
      ++i;
    }
  }

  // Delivered after the loop: a handler may emit, clear or destroy freely.
  if (!hits_.empty()) {
    std::vector<ParticleHit> hits;
    // Moved to a local vector because a handler that calls simulate() on this emitter would clear
    // hits_ during the loop.
    hits.swap(hits_);
    // Looked up again for each hit, since an earlier handler may have destroyed the emitter's
    // object.
    Ref<SceneObject> selfObject(&object());
    for (const ParticleHit& h : hits) {
      if (SceneObject* me = selfObject.get()) me->sendParticleCollision(h);
      if (h.other && h.other != h.emitterObject) h.other->sendParticleCollision(h);
    }
  }
}

glm::vec2 ParticleEmitter::worldPosition(const Particle& p) const {
  return simulationSpace == SimulationSpace::Local ? transform().transformPoint(p.position) : p.position;
}

// ---------------------------------------------------------------- drawing

void ParticleEmitter::draw(DrawList& list) {
  if (particles_.empty()) return;
  const bool local = simulationSpace == SimulationSpace::Local;
  const Pose2D pose = Pose2D::of(transform());
  const float ppu = list.pixelsPerUnit();
  Texture* tex = sprite && sprite->texture ? sprite->texture.get() : nullptr;
  glm::vec2 uv[4];
  glm::vec2 aspect(1, 1);
  if (tex) {
    const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    const PixelRect& r = sprite->rect;
    // Pixel rectangle to 0..1 texture coordinates, in the same corner order as the corners array
    // below.
    uv[0] = {r.x / tw, r.y / th};
    uv[1] = {(r.x + r.w) / tw, r.y / th};
    uv[2] = {(r.x + r.w) / tw, (r.y + r.h) / th};
    uv[3] = {r.x / tw, (r.y + r.h) / th};
    // The longer side gets the particle's size: a 32 x 16 rectangle gives (1, 0.5), so size 0.2
    // draws as 0.2 x 0.1.
    aspect = r.w >= r.h ? glm::vec2(1, float(r.h) / r.w) : glm::vec2(float(r.w) / r.h, 1);
  }
  for (const Particle& p : particles_) {
    const float life = clamp01(p.age / p.lifetime);
    const Color c =
        p.color * evaluate(colorOverLifetime, life, Color::white(), [](const GradientKey& k) { return k.color; });
    const float size = p.size * evaluate(sizeOverLifetime, life, 1.0f, [](const CurveKey& k) { return k.value; });
    // Without this, a particle shrunk to nothing would still show as one pixel, because the flat
    // square below has a minimum of 1.
    if (!(size > 0)) continue;
    const glm::vec2 w = local ? pose.apply(p.position) : p.position;
    if (tex) {
      const glm::vec2 h = aspect * (size * 0.5f);
      const glm::vec2 corners[4] = {w - h, {w.x + h.x, w.y - h.y}, w + h, {w.x - h.x, w.y + h.y}};
      list.quad(tex, corners, uv, toSdlColor(c));
    } else {
      // Pixel style: whole screen pixels, at least one, so sparks stay crisp squares.
      const float px = std::max(1.0f, std::round(size * ppu));
      const glm::vec2 centre = list.toPixel(w);
      // Flooring the low corner puts both edges on whole pixels, as px is whole: size 0.1 at 32
      // pixels per unit gives px = 3, and a centre at 10.2 covers 8 to 11.
      const glm::vec2 lo = glm::floor(centre - px * 0.5f);
      list.pixelRect(lo, lo + px, toSdlColor(c));
    }
  }
}

}  // namespace bb
