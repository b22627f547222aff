#pragma once
// Particles: small squares (pixel style) or sprites, emitted over time and in bursts, moved by
// their velocity and gravity, coloured and sized over their life, and optionally colliding
// with colliders.
//
// Emission: rateOverTime particles a second while emitting, plus bursts at given times of each
// cycle of `duration` seconds (looping repeats the cycle; otherwise emission stops at the end).
// play() starts emitting (playOnAwake does it when the component is first enabled); stop()
// stops emitting and lets live particles finish their lives; clear() removes them at once.
//
// Shape: a cone along the object's right (+x) axis with a half-angle, its particles starting
// across a segment of `shapeRadius` either side; or a circle, starting inside a disc of
// `shapeRadius` and flying outward in every direction.
//
// Space: World particles stay where they were emitted when the object moves; Local ones move
// with it (positions and velocities in the object's frame).
//
// Collision: each particle's step this frame is ray cast through the PhysicsWorld against
// `collisionLayers`. A hit is reported once to the emitter's object and once to the hit
// collider's object (onParticleCollision with a ParticleHit), after every particle has moved.
// The particle then loses `lifetimeLoss` of its lifetime (1: it dies) and, if it lives, bounces
// with `bounce`; one slower than `minBounceSpeed` after a bounce sticks where it hit (no more
// motion or hits). Colliders of the emitter's own object and its ancestors, and colliders a
// particle starts inside, are passed through.
#include "engine/physics/physics_types.h"
#include "engine/render/drawable.h"
#include "engine/render/sprite.h"

#include <cstdint>
#include <vector>

namespace bb {

class Collider;
class ParticleEmitter;

// What onParticleCollision receives, on both sides.
struct ParticleHit {
  ParticleEmitter* emitter = nullptr;
  SceneObject* emitterObject = nullptr;
  SceneObject* other = nullptr;  // the hit collider's object
  Collider* collider = nullptr;
  glm::vec2 point{0, 0};
  glm::vec2 normal{0, 0};    // out of the hit collider
  glm::vec2 velocity{0, 0};  // the particle's world velocity when it hit
};

// A value picked uniformly in [min, max] per particle. In templates: a number, or [min, max].
struct FloatRange {
  float min = 0, max = 0;
  FloatRange() = default;
  FloatRange(float v) : min(v), max(v) {}  // NOLINT(google-explicit-constructor)
  FloatRange(float a, float b) : min(a), max(b) {}
};
// A colour picked between two per particle. In templates: a colour, or [colour, colour].
struct ColorRange {
  Color min = Color::white(), max = Color::white();
  ColorRange() = default;
  ColorRange(Color c) : min(c), max(c) {}  // NOLINT(google-explicit-constructor)
  ColorRange(Color a, Color b) : min(a), max(b) {}
};

// A colour (multiplier) over the particle's life: keys at t in 0..1, linear between.
struct GradientKey {
  float t = 0;
  Color color = Color::white();
  static void declare(FieldList<GradientKey>& f) { f.field("t", &GradientKey::t).field("color", &GradientKey::color); }
};
// A number (multiplier) over the particle's life: keys at t in 0..1, linear between.
struct CurveKey {
  float t = 0;
  float value = 1;
  static void declare(FieldList<CurveKey>& f) { f.field("t", &CurveKey::t).field("value", &CurveKey::value); }
};

struct ParticleBurst {
  float time = 0;  // seconds into the cycle
  int count = 10;
  int cycles = 1;  // how many times, `interval` apart
  float interval = 0.1f;
  static void declare(FieldList<ParticleBurst>& f) {
    f.field("time", &ParticleBurst::time)
        .field("count", &ParticleBurst::count)
        .field("cycles", &ParticleBurst::cycles)
        .field("interval", &ParticleBurst::interval);
  }
};

enum class ParticleShape { Cone = 0, Circle = 1 };
enum class SimulationSpace { World = 0, Local = 1 };

template <>
struct FieldTraits<FloatRange> {
  static void load(FloatRange& v, const json& j, LoadContext& ctx);
  static json print(const FloatRange& v, const PrintContext&);
  static void copy(FloatRange& d, const FloatRange& s, const CopyMap&) { d = s; }
};
template <>
struct FieldTraits<ColorRange> {
  static void load(ColorRange& v, const json& j, LoadContext& ctx);
  static json print(const ColorRange& v, const PrintContext& ctx);
  static void copy(ColorRange& d, const ColorRange& s, const CopyMap&) { d = s; }
};
// "Cone" / "Circle", "World" / "Local", or their numbers.
template <>
struct FieldTraits<ParticleShape> {
  static void load(ParticleShape& v, const json& j, LoadContext& ctx);
  static json print(const ParticleShape& v, const PrintContext&);
  static void copy(ParticleShape& d, const ParticleShape& s, const CopyMap&) { d = s; }
};
template <>
struct FieldTraits<SimulationSpace> {
  static void load(SimulationSpace& v, const json& j, LoadContext& ctx);
  static json print(const SimulationSpace& v, const PrintContext&);
  static void copy(SimulationSpace& d, const SimulationSpace& s, const CopyMap&) { d = s; }
};

class ParticleEmitter : public Drawable {
  BB_COMPONENT(ParticleEmitter)

 public:
  struct Particle {
    glm::vec2 position{0, 0};  // in the simulation space
    glm::vec2 velocity{0, 0};
    float age = 0;
    float lifetime = 1;
    float size = 0.1f;
    Color color = Color::white();
    bool stuck = false;
    bool leaving = true;  // still inside what it was emitted in
  };

  // ---- main ----
  float duration = 5;
  bool looping = true;
  bool playOnAwake = true;
  FloatRange startLifetime{1};
  FloatRange startSpeed{5};
  FloatRange startSize{0.1f};
  ColorRange startColor;
  float gravityModifier = 0;  // times the physics world's gravity
  float drag = 0;             // fraction of speed lost per second
  SimulationSpace simulationSpace = SimulationSpace::World;
  int maxParticles = 1000;
  // ---- emission ----
  float rateOverTime = 10;
  std::vector<ParticleBurst> bursts;
  // ---- shape ----
  ParticleShape shape = ParticleShape::Cone;
  float shapeAngle = 25;  // cone half-angle, degrees
  float shapeRadius = 0;
  // ---- over life ----
  std::vector<GradientKey> colorOverLifetime;  // empty: unchanged
  std::vector<CurveKey> sizeOverLifetime;      // empty: unchanged
  // ---- collision ----
  bool collision = false;
  uint32_t collisionLayers = kDefaultRaycastLayers;
  float bounce = 0.3f;
  float lifetimeLoss = 1;
  float minBounceSpeed = 0.2f;
  bool sendCollisionMessages = true;
  // ---- look ----
  SpritePtr sprite;  // none: a flat square of the particle's size

  static void declare(Fields& f);

  void play();
  // Stops emitting; live particles finish (or vanish at once with clearParticles).
  void stop(bool clearParticles = false);
  void clear() { particles_.clear(); }
  // Emits n particles now (up to maxParticles), whether playing or not.
  void emit(int n);

  bool isEmitting() const { return emitting_; }
  bool isPlaying() const { return emitting_ || !particles_.empty(); }
  std::size_t particleCount() const { return particles_.size(); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Seconds into the current cycle.
  float playbackTime() const { return time_; }
  // A particle's position in world units.
  glm::vec2 worldPosition(const Particle& p) const;

  // Advances the simulation by dt seconds (update() does this with the frame's time).
  void simulate(float dt);

  void onEnable() override;
  void update() override;
  void draw(DrawList& list) override;

 private:
  void spawn(const Pose2D& pose);
  float sample(const FloatRange& r);
  void step(float dt);

  std::vector<Particle> particles_;
  std::vector<ParticleHit> hits_;
  bool emitting_ = false;
  bool awoken_ = false;
  float time_ = 0;
  float rateAccumulator_ = 0;
  std::vector<int> burstFired_;  // cycles fired per burst in this loop
};

}  // namespace bb
