// The whole game's frame, headless in the software renderer with the HUD and the item panel open,
// in scenes built as a player builds them: the sandbox scene on the field map, items chosen on
// the item bar and spawned by the bar's own tap handler. Per scene it prints the frame's median,
// 95th percentile and maximum, where the time went (physics, the components' fixed-step hooks,
// the rest of game logic, world drawing, UI), the UI pass again at 1920 x 1080, and the game's
// physics step against a bare Box2D world holding copies of the same bodies and joints, set to
// the game world's state before each of its steps in the same run. Then each goal, and whether
// it is met.
//
//   build/release/bench/frame_bench            every scene (about a minute)
//   build/release/bench/frame_bench crates     scenes whose name contains "crates"
//
// Figures are reported, never asserted: the machine may be shared.
#include "engine/assets/template_library.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/platform/data_dir.h"
#include "engine/render/camera.h"
#include "engine/render/offscreen_target.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/polygon_piece_renderer.h"
#include "engine/render/renderer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/app/sandbox_scene.h"
#include "game/app/scene_controller.h"
#include "game/app/ui_controller.h"
#include "game/body/object_body_base.h"
#include "game/body/player_prefs.h"
#include "game/interaction/item_bar_controller.h"
#include "game/machines/explosion_log.h"
#include "game/machines/explosives.h"
#include "game/ragdoll/auto_attack_manager.h"
#include "game/weapons/bullet.h"
#include "game/weapons/stream_weapons.h"

#include <box2d/box2d.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace bb;
using namespace bb::game;
using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSettleFrames = 60;    // after spawning: things land before the measured frames
constexpr int kMeasuredFrames = 90;  // at 1280 x 720
constexpr int kWideFrames = 20;      // the UI pass at 1920 x 1080
constexpr int kAfterBreakFrames = 30;
// A peak is a single frame, which one moment of a busy machine can decide alone: the break and
// blast scenes are built and set off this many times, and the round with the median ratio stands.
constexpr int kPeakRounds = 3;

constexpr double kUiBudget720 = 3e-3, kUiBudget1080 = 6e-3;
constexpr double kPhysicsRatioGoal = 1.2, kBreakPeakGoal = 3.0;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }
double ms(double s) { return s * 1e3; }

struct Series {
  std::vector<double> v;
  void add(double x) { v.push_back(x); }
  double quantile(double q) const {
    if (v.empty()) return 0;
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s[std::min(s.size() - 1, static_cast<std::size_t>(q * static_cast<double>(s.size() - 1) + 0.5))];
  }
  double median() const { return quantile(0.5); }
  double max() const { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
  double mean() const {
    double t = 0;
    for (double x : v) t += x;
    return v.empty() ? 0 : t / static_cast<double>(v.size());
  }
};

// ---------------------------------------------------------------- the bare Box2D copy

// The pairs the game's world lets collide (its layer matrix and ignored pairs), so both worlds
// solve the same contacts. Each copied fixture carries its original collider's address and layer,
// taken when copied: the game's frames run while the copy is stepped, and may destroy colliders
// the copy still holds, so the filter never reads through the address.
struct CopiedFixture {
  const Collider* original = nullptr;
  int layer = 0;
};

class SamePairs : public b2ContactFilter {
 public:
  explicit SamePairs(const PhysicsWorld& w) : w_(w) {}
  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    auto* a = reinterpret_cast<const CopiedFixture*>(fa->GetUserData().pointer);
    auto* b = reinterpret_cast<const CopiedFixture*>(fb->GetUserData().pointer);
    if (!a || !b || !a->original || !b->original) return true;
    if (fa->IsSensor() && fb->IsSensor()) return false;
    return w_.layersCollide(a->layer, b->layer) && !w_.isCollisionIgnored(*a->original, *b->original);
  }

 private:
  const PhysicsWorld& w_;
};

int awakeBodies(const b2World& w) {
  int n = 0;
  for (const b2Body* b = w.GetBodyList(); b; b = b->GetNext())
    if (b->GetType() != b2_staticBody && b->IsAwake()) ++n;
  return n;
}

// A plain b2World that mirrors the game's: every body copied (type, pose, velocities, damping,
// mass, fixtures with their shape, density, friction, bounciness, filter and sensor flag) and the
// joints of the kinds the game makes. No contact listener and nothing of the engine around the
// step: what Box2D alone costs for this world.
//
// Before each of its steps the mirror takes the game world's state again: bodies and joints
// that appeared or went, shapes that changed, and every body's pose, velocities and sleep, the
// joints' motors and limits, and whether Box2D's continuous pass runs. Both worlds then step from
// the same state, so the ratio is the engine's cost around the same Box2D step. (A copy left to
// itself drifts into another world: its characters, without the game's balance, fall in a heap
// and sleep; pieces of what breaks never appear in it.) The game's forces are not copied: they
// change where bodies go, not what a step costs, and the next copy of the poses catches up.
class BareWorld {
 public:
  explicit BareWorld(const PhysicsWorld& game) : game_(game.b2()), world_(game.b2().GetGravity()), pairs_(game) {
    world_.SetContactFilter(&pairs_);
    follow();
  }

  int bodyCount() const { return static_cast<int>(bodies_.size()); }
  void takeState() { follow(); }
  int awakeCount() const { return awakeBodies(world_); }
  int jointCount() const { return world_.GetJointCount(); }

  // One step with the iterations the game's step solved with (fewer in a crowded world), timed.
  double step(float dt, int velocityIterations, int positionIterations) {
    const Clock::time_point t0 = Clock::now();
    world_.Step(dt, velocityIterations, positionIterations);
    return seconds(t0, Clock::now());
  }

 private:
  struct Copy {
    b2Body* body = nullptr;
    std::size_t shapes = 0;  // the source's shapes when copied (see shapesOf)
    bool seen = false;
  };
  struct JointCopy {
    b2Joint* joint = nullptr;
    b2Body* a = nullptr;  // the copies it joins, to tell when their removal took it along
    b2Body* b = nullptr;
    bool seen = false;
  };

  // What a body's shapes are: changed when a collider is rebuilt, resized or moved to another
  // layer (a rebuilt fixture may reuse the old one's address, so the address alone cannot tell).
  static std::size_t shapesOf(const b2Body& b) {
    std::size_t h = 1469598103934665603ull;
    auto mix = [&h](std::size_t v) { h = (h ^ v) * 1099511628211ull; };
    auto mixf = [&mix](float f) {
      uint32_t u;
      std::memcpy(&u, &f, sizeof u);
      mix(u);
    };
    for (const b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext()) {
      mix(reinterpret_cast<std::uintptr_t>(f));
      mix(reinterpret_cast<std::uintptr_t>(detail::colliderOf(f)));
      const Collider* c = detail::colliderOf(f);
      mix(c ? static_cast<std::size_t>(c->object().layer()) : 0);
      mix(f->IsSensor());
      mixf(f->GetFriction());
      const b2Shape* shape = f->GetShape();
      mix(static_cast<std::size_t>(shape->GetType()));
      mixf(shape->m_radius);
      if (shape->GetType() == b2Shape::e_polygon) {
        const auto& p = *static_cast<const b2PolygonShape*>(shape);
        for (int i = 0; i < p.m_count; ++i) mixf(p.m_vertices[i].x), mixf(p.m_vertices[i].y);
      } else if (shape->GetType() == b2Shape::e_circle) {
        const auto& c2 = *static_cast<const b2CircleShape*>(shape);
        mixf(c2.m_p.x), mixf(c2.m_p.y);
      }
    }
    mixf(b.GetMass());
    return h;
  }

  b2Body* copyBody(const b2Body& b) {
    b2BodyDef def;
    def.type = b.GetType();
    def.position = b.GetPosition();
    def.angle = b.GetAngle();
    def.fixedRotation = b.IsFixedRotation();
    def.bullet = b.IsBullet();
    def.allowSleep = b.IsSleepingAllowed();
    def.enabled = b.IsEnabled();
    b2Body* copy = world_.CreateBody(&def);
    for (const b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext()) {
      b2FixtureDef fd;
      fd.shape = f->GetShape();
      fd.density = f->GetDensity();
      fd.friction = f->GetFriction();
      fd.restitution = f->GetRestitution();
      fd.restitutionThreshold = f->GetRestitutionThreshold();
      fd.isSensor = f->IsSensor();
      fd.filter = f->GetFilterData();
      const Collider* original = detail::colliderOf(f);
      fixtures_.push_back({original, original ? original->object().layer() : 0});
      fd.userData.pointer = reinterpret_cast<uintptr_t>(&fixtures_.back());
      copy->CreateFixture(&fd);
    }
    if (def.type == b2_dynamicBody) {
      b2MassData mass;
      b.GetMassData(&mass);
      copy->SetMassData(&mass);
    }
    return copy;
  }

  // The copy's joints go with it: forget them, so that they are made again if their source stays.
  void dropBody(b2Body* copy) {
    for (auto& [source, jc] : joints_)
      if (jc.a == copy || jc.b == copy) jc.joint = nullptr;
    world_.DestroyBody(copy);
  }

  // Takes the game world's state again (not timed).
  void follow() {
    for (auto& [source, c] : bodies_) c.seen = false;
    for (const b2Body* b = game_.GetBodyList(); b; b = b->GetNext()) {
      Copy& c = bodies_[b];
      c.seen = true;
      const std::size_t shapes = shapesOf(*b);
      if (c.body && (c.shapes != shapes || c.body->GetType() != b->GetType())) {
        dropBody(c.body);
        c.body = nullptr;
      }
      if (!c.body) {
        c.body = copyBody(*b);
        c.shapes = shapes;
      }
      b2Body& m = *c.body;
      if (m.IsEnabled() != b->IsEnabled()) m.SetEnabled(b->IsEnabled());
      if (m.IsBullet() != b->IsBullet()) m.SetBullet(b->IsBullet());
      m.SetLinearDamping(b->GetLinearDamping());
      m.SetAngularDamping(b->GetAngularDamping());
      m.SetGravityScale(b->GetGravityScale());
      if (m.GetPosition() != b->GetPosition() || m.GetAngle() != b->GetAngle())
        m.SetTransform(b->GetPosition(), b->GetAngle());
      if (b->GetType() == b2_staticBody) continue;
      if (b->IsAwake()) {
        m.SetAwake(true);
        m.SetLinearVelocity(b->GetLinearVelocity());
        m.SetAngularVelocity(b->GetAngularVelocity());
      } else if (m.IsAwake()) {
        m.SetAwake(false);
      }
    }
    for (auto it = bodies_.begin(); it != bodies_.end();) {
      if (it->second.seen) {
        ++it;
        continue;
      }
      if (it->second.body) dropBody(it->second.body);
      it = bodies_.erase(it);
    }

    for (auto& [source, jc] : joints_) jc.seen = false;
    for (const b2Joint* j = game_.GetJointList(); j; j = j->GetNext()) {
      b2Joint& source = const_cast<b2Joint&>(*j);  // Box2D's getters of the joined bodies are not const
      auto a = bodies_.find(source.GetBodyA()), b = bodies_.find(source.GetBodyB());
      if (a == bodies_.end() || b == bodies_.end()) continue;
      JointCopy& jc = joints_[j];
      jc.seen = true;
      if (jc.joint && (jc.a != a->second.body || jc.b != b->second.body)) {
        world_.DestroyJoint(jc.joint);
        jc.joint = nullptr;
      }
      if (!jc.joint) {
        jc.joint = copyJoint(*j, a->second.body, b->second.body);
        jc.a = a->second.body;
        jc.b = b->second.body;
      }
      if (jc.joint) followJoint(*j, *jc.joint);
    }
    for (auto it = joints_.begin(); it != joints_.end();) {
      if (it->second.seen) {
        ++it;
        continue;
      }
      if (it->second.joint) world_.DestroyJoint(it->second.joint);
      it = joints_.erase(it);
    }
    world_.SetContinuousPhysics(game_.GetContinuousPhysics());
  }

  // What the game changes on its joints from step to step: motors and limits.
  static void followJoint(const b2Joint& from, b2Joint& to) {
    switch (from.GetType()) {
      case e_revoluteJoint: {
        auto& f = static_cast<const b2RevoluteJoint&>(from);
        auto& t = static_cast<b2RevoluteJoint&>(to);
        t.EnableLimit(f.IsLimitEnabled());
        t.SetLimits(f.GetLowerLimit(), f.GetUpperLimit());
        t.EnableMotor(f.IsMotorEnabled());
        t.SetMotorSpeed(f.GetMotorSpeed());
        t.SetMaxMotorTorque(f.GetMaxMotorTorque());
        break;
      }
      case e_wheelJoint: {
        auto& f = static_cast<const b2WheelJoint&>(from);
        auto& t = static_cast<b2WheelJoint&>(to);
        t.EnableMotor(f.IsMotorEnabled());
        t.SetMotorSpeed(f.GetMotorSpeed());
        t.SetMaxMotorTorque(f.GetMaxMotorTorque());
        break;
      }
      case e_motorJoint: {
        auto& f = static_cast<const b2MotorJoint&>(from);
        auto& t = static_cast<b2MotorJoint&>(to);
        t.SetLinearOffset(f.GetLinearOffset());
        t.SetAngularOffset(f.GetAngularOffset());
        break;
      }
      default:
        break;
    }
  }

  b2Joint* copyJoint(const b2Joint& j, b2Body* a, b2Body* b) {
    switch (j.GetType()) {
      case e_revoluteJoint: {
        auto& r = static_cast<const b2RevoluteJoint&>(j);
        b2RevoluteJointDef d;
        fill(d, j, a, b);
        d.localAnchorA = r.GetLocalAnchorA();
        d.localAnchorB = r.GetLocalAnchorB();
        d.referenceAngle = r.GetReferenceAngle();
        d.enableLimit = r.IsLimitEnabled();
        d.lowerAngle = r.GetLowerLimit();
        d.upperAngle = r.GetUpperLimit();
        d.enableMotor = r.IsMotorEnabled();
        d.motorSpeed = r.GetMotorSpeed();
        d.maxMotorTorque = r.GetMaxMotorTorque();
        return world_.CreateJoint(&d);
      }
      case e_distanceJoint: {
        auto& r = static_cast<const b2DistanceJoint&>(j);
        b2DistanceJointDef d;
        fill(d, j, a, b);
        d.localAnchorA = r.GetLocalAnchorA();
        d.localAnchorB = r.GetLocalAnchorB();
        d.length = r.GetLength();
        d.minLength = r.GetMinLength();
        d.maxLength = r.GetMaxLength();
        d.stiffness = r.GetStiffness();
        d.damping = r.GetDamping();
        return world_.CreateJoint(&d);
      }
      case e_weldJoint: {
        auto& r = static_cast<const b2WeldJoint&>(j);
        b2WeldJointDef d;
        fill(d, j, a, b);
        d.localAnchorA = r.GetLocalAnchorA();
        d.localAnchorB = r.GetLocalAnchorB();
        d.referenceAngle = r.GetReferenceAngle();
        d.stiffness = r.GetStiffness();
        d.damping = r.GetDamping();
        return world_.CreateJoint(&d);
      }
      case e_wheelJoint: {
        auto& r = static_cast<const b2WheelJoint&>(j);
        b2WheelJointDef d;
        fill(d, j, a, b);
        d.localAnchorA = r.GetLocalAnchorA();
        d.localAnchorB = r.GetLocalAnchorB();
        d.localAxisA = r.GetLocalAxisA();
        d.enableMotor = r.IsMotorEnabled();
        d.motorSpeed = r.GetMotorSpeed();
        d.maxMotorTorque = r.GetMaxMotorTorque();
        d.stiffness = r.GetStiffness();
        d.damping = r.GetDamping();
        return world_.CreateJoint(&d);
      }
      case e_motorJoint: {
        auto& r = static_cast<const b2MotorJoint&>(j);
        b2MotorJointDef d;
        fill(d, j, a, b);
        d.linearOffset = r.GetLinearOffset();
        d.angularOffset = r.GetAngularOffset();
        d.maxForce = r.GetMaxForce();
        d.maxTorque = r.GetMaxTorque();
        d.correctionFactor = r.GetCorrectionFactor();
        return world_.CreateJoint(&d);
      }
      default:
        return nullptr;  // the hand's target joint: it follows a finger, not the world
    }
  }
  static void fill(b2JointDef& d, const b2Joint& j, b2Body* a, b2Body* b) {
    d.bodyA = a;
    d.bodyB = b;
    d.collideConnected = j.GetCollideConnected();
  }

  const b2World& game_;
  std::deque<CopiedFixture> fixtures_;  // stable addresses for the fixtures' user data
  b2World world_;
  SamePairs pairs_;
  std::unordered_map<const b2Body*, Copy> bodies_;
  std::unordered_map<const b2Joint*, JointCopy> joints_;
};

// ---------------------------------------------------------------- the game, headless

struct FrameSample {
  FrameTimings engine;
  double ui = 0;
};

class Game {
 public:
  Game() {
    log::setConsole(false);
    dir_ = std::filesystem::temp_directory_path() / ("bb_frame_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    setDataDirOverride(dir_);
    engine_ = std::make_unique<Engine>(7);
    Engine& e = *engine_;
    e.system<TemplateLibrary>();
    registerGameClasses();
    PlayerPrefs::of(e).open(dir_ / "settings.json");
    SceneController::setCurrentMap(e, 1);  // the field
    e.system<Input>();
    e.system<UiSystem>();
    e.system<AudioSystem>().openDevice(true);
    e.system<AudioSystem>().loadClips();
    resize(1280, 720);
    registerScenes(e);
    e.loadScene(kSandboxScene);
    frames(12);  // the bar selects its first category 0.1 s after start, which opens the panel
  }
  ~Game() {
    engine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  Engine& engine() { return *engine_; }

  void resize(int w, int h) {
    if (!target_.isOpen()) {
      target_.open(w, h);
      target_.attachTo(engine_->system<Renderer>());
    } else {
      target_.resize(w, h);
    }
    engine_->system<Input>().setScreenSize(w, h);
  }

  FrameSample frame() {
    engine_->runFrame(kFrame);
    return {engine_->lastFrameTimings(), engine_->system<UiSystem>().stats().seconds};
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  // ---- as a player does it
  glm::vec2 screenOf(glm::vec2 world) { return Camera::main(*engine_)->worldToScreenPoint(world); }
  void tap(glm::vec2 screen) {
    Input& in = engine_->system<Input>();
    in.injectTouch(0, TouchPhase::Began, screen);
    frames(1);
    in.injectTouch(0, TouchPhase::Ended, screen);
    frames(1);
  }
  // The centre of a HUD element, by its object's name.
  glm::vec2 buttonAt(const std::string& name) {
    SceneObject* o = findNamed(name);
    if (!o || !o->getComponent<RectTransform>()) {
      std::fprintf(stderr, "frame_bench: no HUD element named %s\n", name.c_str());
      std::exit(1);
    }
    return o->getComponent<RectTransform>()->rect().center();
  }
  // Opens a category's tab (unless its row is showing: a second tap would close it) and taps one
  // of its items, unless it is chosen already (opening a tab chooses its first item, and a tap
  // on the chosen item lets go of it).
  void choose(const std::string& tab, const std::string& item) {
    if (!findNamed(item)) {
      tap(buttonAt("Tab" + tab));
      frames(2);
    }
    if (ItemBarController::instance(engine())->selectedItem.name != item) {
      tap(buttonAt(item));
      frames(2);
    }
    if (ItemBarController::instance(engine())->selectedItem.name != item) {
      std::fprintf(stderr, "frame_bench: cannot choose %s on the item bar\n", item.c_str());
      std::exit(1);
    }
  }
  // Spawns the chosen item by taps on each point (world units), the way the item bar spawns it
  // for a tap on empty space; the last point is tapped for real, the rest go straight to the
  // bar's tap handler, so a thousand spawns do not take a thousand frames of tapping. Returns
  // how many items appeared.
  int spawnAt(const std::vector<glm::vec2>& points) {
    if (points.empty()) return 0;
    ItemBarController* bar = ItemBarController::instance(engine());
    int spawned = 0;
    const auto id = bar->onItemSpawned.add([&spawned](Item) { ++spawned; });
    tap(screenOf(points.back()));  // the pointer is now over the world, not the HUD
    for (std::size_t i = 0; i + 1 < points.size(); ++i) bar->onSingleClicked(screenOf(points[i]));
    frames(1);
    bar->onItemSpawned.remove(id);
    spawnedTotal_ += spawned;
    return spawned;
  }
  int spawnedTotal() const { return spawnedTotal_; }
  // The item panel closes on a tap on empty space; a player opens it again with its tab.
  void openItemPanel(const std::string& tab, const std::string& anItem) {
    if (findNamed(anItem)) return;
    tap(buttonAt("Tab" + tab));
    frames(2);
  }
  void zoomOutFully() {
    for (int i = 0; i < 20; ++i) {
      engine_->system<Input>().injectScroll({0, -1});
      frames(1);
    }
  }

  std::vector<SceneObject*> rootsNamed(const std::string& name) {
    std::vector<SceneObject*> out;
    for (SceneObject* r : engine_->roots())
      if (r->name() == name) out.push_back(r);
    return out;
  }

 private:
  SceneObject* findNamed(const std::string& name) {
    std::function<SceneObject*(SceneObject&)> walk = [&](SceneObject& o) -> SceneObject* {
      if (o.name() == name && o.activeInHierarchy()) return &o;
      for (Transform* c : o.transform().children())
        if (SceneObject* f = walk(c->object())) return f;
      return nullptr;
    };
    for (SceneObject* r : engine_->roots())
      if (SceneObject* f = walk(*r)) return f;
    return nullptr;
  }

  std::filesystem::path dir_;
  int spawnedTotal_ = 0;
  std::unique_ptr<Engine> engine_;
  OffscreenTarget target_;
};

// Tap points over the field, left to right, bottom to top; every `kinds`-th column belongs to
// one kind of item, which is spawned all in one frame. An item appears one unit below its tap,
// so rows are far enough apart that an item never covers the tap point of the row below (a tap
// on an item is refused), and columns keep items of a kind spawned later clear of the earlier
// ones, which fall meanwhile.
std::vector<std::vector<glm::vec2>> grid(int count, int kinds = 1) {
  constexpr float kHalfWidth = 32, kDx = 1.2f, kDy = 1.6f, kBottom = 2.5f;
  std::vector<std::vector<glm::vec2>> out(static_cast<std::size_t>(kinds));
  const int columns = static_cast<int>(2 * kHalfWidth / kDx) + 1;
  for (int i = 0; i < count; ++i) {
    const int column = i % columns, row = i / columns;
    out[static_cast<std::size_t>(column % kinds)].push_back(
        {-kHalfWidth + kDx * static_cast<float>(column), kBottom + kDy * static_cast<float>(row)});
  }
  return out;
}

// A mix of the bar's tools: crates, barrels, balls and bricks, a quarter of each.
void spawnProps(Game& g, int count) {
  const char* items[] = {"Crate", "Barrel", "Ball", "Brick"};
  const auto points = grid(count, 4);
  for (int k = 0; k < 4; ++k) {
    g.choose("Tools", items[k]);
    g.spawnAt(points[static_cast<std::size_t>(k)]);
  }
}

void spawnCharacters(Game& g, int count) {
  if (UiController* hud = UiController::existing(g.engine())) hud->maxCharacter = std::max(hud->maxCharacter, count);
  const char* who[] = {"Man", "Woman", "Robot", "Golem"};
  const int kinds = count < 4 ? 1 : 4;
  for (int k = 0; k < kinds; ++k) {
    std::vector<glm::vec2> all, mine;
    for (int i = 0; i < count; ++i)
      all.push_back({-30.0f + 2.4f * static_cast<float>(i % 25), 3.5f + 3.0f * static_cast<float>(i / 25)});
    for (std::size_t i = k; i < all.size(); i += kinds) mine.push_back(all[i]);
    g.choose("Character", who[k]);
    g.spawnAt(mine);
  }
}

// Ten characters, each beside a blade of its own (axes, knives and hammers in turn), spawned by
// code past the HUD's live limit; with auto-attack on they arm themselves and fight through
// the settling and measured frames.
void spawnFighters(Game& g, bool autoAttack) {
  Engine& e = g.engine();
  const char* blades[] = {"axe", "knife", "hammer"};
  for (int i = 0; i < 10; ++i) {
    const float x = -13.0f + 2.9f * static_cast<float>(i);
    e.instantiate(TemplateRef{"templates/characters/man.json"}, {x, 0.1f}, 0);
    e.instantiate(TemplateRef{std::string("templates/items/") + blades[i % 3] + ".json"}, {x + 1.2f, 0.4f}, 0);
  }
  g.frames(2);
  if (autoAttack)
    if (AutoAttackManager* m = AutoAttackManager::existing(e)) m->toggle();
}

// Bullets in flight above the field, slow and long-lived so that all of them fly through the
// measured frames, each swept against the world at every step as a fired one is.
void spawnBullets(Game& g, int count) {
  Engine& e = g.engine();
  for (int i = 0; i < count; ++i) {
    const glm::vec2 at{-30.0f + 60.0f * static_cast<float>(i % 50) / 50.0f, 6.0f + 0.3f * static_cast<float>(i / 50)};
    const float vx = (i % 2 ? 4.0f : -4.0f);
    SceneObject* o = e.instantiate(TemplateRef{"templates/effects/bullet.json"}, at, vx > 0 ? 0.0f : 180.0f);
    if (!o) std::exit(1);
    Bullet* b = o->getComponent<Bullet>();
    b->lifeTime = 30;
    b->setup(1, 10, 10, nullptr);
    o->getComponent<Rigidbody2D>()->setVelocity({vx, 0});
  }
}

// ---------------------------------------------------------------- measuring

struct Result {
  std::string name;
  bool props = false;
  int items = 0, bodies = 0, joints = 0;
  int gameAwake = 0, bareAwake = 0;  // bodies awake at the end of the measured steps
  Series total, physics, hooks, logic, render, ui, ui1080;
  double physicsPerStep = 0, barePerStep = 0;
  // The game's step taken apart, a mean over the frames of one step: sync, Box2D, write-back,
  // contact copy-out, delivery.
  double sync = 0, solve = 0, write = 0, snapshot = 0, deliver = 0;
  int oneStepFrames = 0;
  long teleports = 0, rebuilds = 0, looks = 0;
  long boxContinuous = 0, swept = 0, sweepHits = 0;
  double sweep = 0;  // steps with Box2D's own pass; the engine's sweep
  int triangles = 0;
  double quietMedian = 0, breakPeak = 0;  // the crate scene only
  bool breaks = false;
  double blastQuiet = 0, blastPeak = 0;  // the blast scene only
  int blastsSetOff = 0, blastsLogged = 0;
};

void measure(Game& g, Result& r) {
  Engine& e = g.engine();
  PhysicsWorld& world = e.system<PhysicsWorld>();
  // The copy takes the game world's state before each frame and is stepped as often as the game's
  // world right after it: both step from the same state, and both meet the caches as a frame
  // leaves them (the drawing between two steps evicts most of a world). Taking the state just
  // before its own step would warm the copy's bodies, and stepped back to back it would run hot:
  // either way it would look faster than Box2D is in a game.
  BareWorld bare(world);
  r.bodies = bare.bodyCount();
  r.joints = bare.jointCount();
  const float dt = e.time().fixedDeltaTime;
  int steps = 0;
  double physics = 0, bareTime = 0;
  Series gameSteps, bareSteps;
  for (int i = 0; i < kMeasuredFrames; ++i) {
    bare.takeState();
    FrameSample s = g.frame();
    r.total.add(s.engine.total);
    r.physics.add(s.engine.physics);
    r.hooks.add(s.engine.fixedHooks);
    r.logic.add(s.engine.logic);
    r.render.add(std::max(0.0, s.engine.draw - s.ui));
    r.ui.add(s.ui);
    steps += s.engine.physicsSteps;
    physics += s.engine.physics;
    if (s.engine.physicsSteps == 1) {
      const PhysicsStepStats& st = world.lastStepStats();
      r.sync += st.syncSeconds, r.solve += st.solveSeconds, r.write += st.writeSeconds;
      r.snapshot += st.snapshotSeconds, r.deliver += st.deliverSeconds;
      ++r.oneStepFrames;
      r.teleports += st.teleports, r.rebuilds += st.rebuilds, r.looks += st.bodiesLookedAt;
      r.boxContinuous += st.boxContinuous, r.swept += st.sweptBodies, r.sweepHits += st.sweepHits;
      r.sweep += st.sweepSeconds;
    }
    double bareFrame = 0;
    const PhysicsStepStats& last = world.lastStepStats();
    for (int k = 0; k < s.engine.physicsSteps; ++k)
      bareFrame += bare.step(dt, last.velocityIterations, last.positionIterations);
    bareTime += bareFrame;
    if (s.engine.physicsSteps == 1) gameSteps.add(s.engine.physics), bareSteps.add(bareFrame);
  }
  // Medians of the frames of one step, each measured in both worlds in the same frame: a moment
  // of a busy machine lands in a few frames and moves neither median. Means when no frame had
  // exactly one step.
  r.barePerStep = bareSteps.v.empty() ? (steps ? bareTime / steps : 0) : bareSteps.median();
  r.bareAwake = bare.awakeCount();
  r.triangles = e.system<UiSystem>().stats().triangles;
  r.gameAwake = awakeBodies(world.b2());
  r.physicsPerStep = gameSteps.v.empty() ? (steps ? physics / steps : 0) : gameSteps.median();
}

// Which continuous pass the measured steps took: Box2D's, or the engine's sweep of a crowded
// world (with the bodies it swept and stopped per step).
std::string continuity(const Result& r) {
  const long engineSteps = r.oneStepFrames - r.boxContinuous;
  if (engineSteps == 0) return "Box2D's pass";
  char buf[160];
  std::snprintf(buf, sizeof buf, "engine sweep in %ld of %d steps: %.1f bodies swept and %.1f stopped, %.3f ms a step",
                engineSteps, r.oneStepFrames, static_cast<double>(r.swept) / engineSteps,
                static_cast<double>(r.sweepHits) / engineSteps, ms(r.sweep / engineSteps));
  return buf;
}

void measureWideUi(Game& g, Result& r) {
  g.resize(1920, 1080);
  g.frames(3);
  for (int i = 0; i < kWideFrames; ++i) r.ui1080.add(g.frame().ui);
  g.resize(1280, 720);
}

struct SceneCase {
  const char* name;
  std::function<void(Game&)> build;
  bool breaksCrates = false;
  bool blasts = false;  // sets off every bomb of the scene in one frame
  // Built of the Tools bar's props (crates, barrels, balls, bricks): the scenes the physics goal
  // is about, the engine's step around the game's own props against bare Box2D.
  bool props = false;
};

Result run(const SceneCase& c) {
  Game g;
  c.build(g);
  g.openItemPanel("Tools", "Crate");
  g.frames(kSettleFrames);
  Result r;
  r.name = c.name;
  r.props = c.props;
  r.items = g.spawnedTotal();
  measure(g, r);
  if (c.breaksCrates) {
    // Every crate shatters in the same frame, as under one big blast; the peak is that frame or
    // one of the next ones, while the pieces land.
    r.breaks = true;
    r.quietMedian = r.total.median();
    std::vector<ObjectBodyBase*> crates;
    for (SceneObject* o : g.rootsNamed("Wood Crate"))
      if (auto* b = o->getComponent<ObjectBodyBase>()) crates.push_back(b);
    const Clock::time_point t0 = Clock::now();
    for (ObjectBodyBase* b : crates) b->sliceObject(4.0f);
    const double breaking = seconds(t0, Clock::now());
    FrameSample peak = g.frame();
    peak.engine.logic += breaking;  // the break is game logic of that frame
    peak.engine.total += breaking;
    for (int i = 0; i < kAfterBreakFrames; ++i) {
      const FrameSample s = g.frame();
      if (s.engine.total > peak.engine.total) peak = s;
    }
    r.breakPeak = peak.engine.total;
    // What the break left: its pieces, and how many of them are a mass break's debris.
    int pieces = 0, debris = 0;
    for (SceneObject* o : g.rootsNamed("Wood Crate"))
      if (const Collider* c = o->getComponent<Collider>(); c && o->getComponent<PolygonPieceRenderer>()) {
        ++pieces;
        debris += c->isDebris();
      }
    std::printf(
        "  (%zu crates broken into %d pieces, %d of them debris; %.1f ms in the break calls; the peak frame: physics "
        "%.1f, logic %.1f, render %.1f, ui %.1f ms)\n",
        crates.size(), pieces, debris, breaking * 1e3, ms(peak.engine.physics), ms(peak.engine.logic),
        ms(std::max(0.0, peak.engine.draw - peak.ui)), ms(peak.ui));
  }
  if (c.blasts) {
    // Every bomb goes off in the same frame; the peak is that frame or one of the next, while the
    // objects' share of each blast lands a frame later and what broke falls.
    r.blastQuiet = r.total.median();
    std::vector<Explosives*> bombs;
    for (SceneObject* o : g.rootsNamed("Bomb"))
      if (auto* b = o->getComponent<Explosives>()) bombs.push_back(b);
    const std::size_t logged = ExplosionLog::of(g.engine()).blasts().size();
    const Clock::time_point t0 = Clock::now();
    for (Explosives* b : bombs) b->explosivesActive();
    const double setting = seconds(t0, Clock::now());
    FrameSample peak = g.frame();
    peak.engine.logic += setting;
    peak.engine.total += setting;
    for (int i = 0; i < kAfterBreakFrames; ++i) {
      const FrameSample s = g.frame();
      if (s.engine.total > peak.engine.total) peak = s;
    }
    r.blastPeak = peak.engine.total;
    r.blastsSetOff = static_cast<int>(bombs.size());
    r.blastsLogged = static_cast<int>(ExplosionLog::of(g.engine()).blasts().size() - logged);
    std::printf(
        "  (%d bombs set off, %d blasts logged, %.1f ms in the calls; the peak frame: physics %.1f, logic %.1f, "
        "render %.1f, ui %.1f ms)\n",
        r.blastsSetOff, r.blastsLogged, setting * 1e3, ms(peak.engine.physics), ms(peak.engine.logic),
        ms(std::max(0.0, peak.engine.draw - peak.ui)), ms(peak.ui));
  }
  measureWideUi(g, r);
  return r;
}

// Five characters and, with `stream`, a flame thrower at their left at chest height that sprays
// along the row at twice the base speed (so the flame reaches the far one). Either way the scene
// runs 7.5 s before the settle and measured frames, so the stream has flowed 10 s by the end.
void spawnFlameScene(Game& g, bool stream) {
  spawnCharacters(g, 5);
  if (stream) {
    SceneObject* o = g.engine().instantiate(TemplateRef{"templates/items/flame_thrower.json"}, {-33.0f, 1.3f}, 0);
    if (auto* rb = o ? o->getComponent<Rigidbody2D>() : nullptr) rb->setBodyType(BodyType::Kinematic);
    if (auto* f = o ? o->getComponent<FlameThrower>() : nullptr) {
      f->setBulletSpeed(200);
      f->shoot();
    }
  }
  g.frames(450 - kSettleFrames - kMeasuredFrames);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string only = argc > 1 ? argv[1] : "";
  const std::vector<SceneCase> cases = {
      {"empty field", [](Game&) {}},
      {"500 props", [](Game& g) { spawnProps(g, 500); }, false, false, true},
      {"5 characters + 500 props",
       [](Game& g) {
         spawnCharacters(g, 5);
         spawnProps(g, 500);
       },
       false, false, true},
      {"50 characters", [](Game& g) { spawnCharacters(g, 50); }},
      {"2000 props zoomed out",
       [](Game& g) {
         spawnProps(g, 2000);
         g.zoomOutFully();
       },
       false, false, true},
      {"300 crates breaking",
       [](Game& g) {
         g.choose("Tools", "Crate");
         g.spawnAt(grid(300).front());
       },
       true, false, true},
      {"10 fighters, auto-attack", [](Game& g) { spawnFighters(g, true); }},
      {"10 fighters, passive", [](Game& g) { spawnFighters(g, false); }},
      {"5 characters, no bullets", [](Game& g) { spawnCharacters(g, 5); }},
      {"5 characters + 500 bullets",
       [](Game& g) {
         spawnCharacters(g, 5);
         spawnBullets(g, 500);
       }},
      {"50 blasts among 300 props",
       [](Game& g) {
         spawnProps(g, 300);
         // Bombs that wait to be set off, dropped between the props across the field.
         for (int i = 0; i < 50; ++i) {
           const glm::vec2 at{-30.0f + 1.2f * static_cast<float>(i), 5.5f + 0.6f * static_cast<float>(i % 3)};
           if (SceneObject* o = g.engine().instantiate(TemplateRef{"templates/items/bomb.json"}, at, 0))
             if (auto* b = o->getComponent<Explosives>()) b->autoExplosives = false;
         }
       },
       false, true, true},
      {"5 characters + 200 creatures",
       [](Game& g) {
         // Half bees, a quarter each leeches and piranhas: each looks for a segment every frame.
         spawnCharacters(g, 5);
         const char* kinds[] = {"Bee", "Bee", "Leech", "Piranha"};
         const auto points = grid(200, 4);
         for (int k = 0; k < 4; ++k) {
           g.choose("Animals", kinds[k]);
           g.spawnAt(points[static_cast<std::size_t>(k)]);
         }
       }},
      {"5 characters, flame stream", [](Game& g) { spawnFlameScene(g, true); }},
      {"5 characters, no stream", [](Game& g) { spawnFlameScene(g, false); }},
  };

  std::printf(
      "Bonebox frame benchmark: headless, software renderer, 1280 x 720 (UI also at 1920 x 1080),\n"
      "HUD and item panel open, %d measured frames a scene. Times in ms; the split is a mean per frame:\n"
      "  physics  the world's fixed steps: fields and teleports pushed to Box2D, the Box2D step, poses\n"
      "           written back, contacts copied out and delivered (the handlers they run included)\n"
      "  hooks    the components' fixedUpdate hooks (balance, motors...): game logic at the fixed step\n"
      "  logic    the rest of game logic: starts, input, update, routines, lateUpdate, removal\n"
      "  render   drawing the world; ui the UI pass; ui720 and ui1080 its median, ui tri its triangles\n"
      "  step     physics per fixed step (median of the frames of one step); bare the same for a bare\n"
      "           Box2D world of the same bodies and joints, given the game world's state before each\n"
      "           frame; ratio step / bare; awake g/b the bodies awake at the end in each world.\n\n",
      kMeasuredFrames);
  std::printf("%-26s %5s %6s %6s | %7s %7s %7s | %7s %7s %7s %7s %7s | %8s %8s %6s | %9s %9s %6s %11s\n", "scene",
              "items", "bodies", "joints", "median", "p95", "max", "physics", "hooks", "logic", "render", "ui", "ui720",
              "ui1080", "ui tri", "step", "bare", "ratio", "awake g/b");
  std::vector<Result> results;
  for (const SceneCase& c : cases) {
    if (!only.empty() && std::string(c.name).find(only) == std::string::npos) continue;
    Result r;
    if (c.breaksCrates || c.blasts) {
      auto peakRatio = [](const Result& x) {
        return x.breaks ? x.breakPeak / std::max(1e-9, x.quietMedian) : x.blastPeak / std::max(1e-9, x.blastQuiet);
      };
      std::vector<Result> rounds;
      for (int k = 0; k < kPeakRounds; ++k) rounds.push_back(run(c));
      std::sort(rounds.begin(), rounds.end(),
                [&](const Result& a, const Result& b) { return peakRatio(a) < peakRatio(b); });
      std::printf("  (%d rounds, peak against quiet:", kPeakRounds);
      for (const Result& x : rounds) std::printf(" %.2fx", peakRatio(x));
      std::printf("; the median round below)\n");
      r = std::move(rounds[kPeakRounds / 2]);
    } else {
      r = run(c);
    }
    std::printf(
        "%-26s %5d %6d %6d | %7.2f %7.2f %7.2f | %7.2f %7.2f %7.2f %7.2f %7.2f | %8.2f %8.2f %6d | %9.3f %9.3f %6.2f "
        "%5d/%-5d\n",
        r.name.c_str(), r.items, r.bodies, r.joints, ms(r.total.median()), ms(r.total.quantile(0.95)),
        ms(r.total.max()), ms(r.physics.mean()), ms(r.hooks.mean()), ms(r.logic.mean()), ms(r.render.mean()),
        ms(r.ui.mean()), ms(r.ui.median()), ms(r.ui1080.median()), r.triangles, ms(r.physicsPerStep), ms(r.barePerStep),
        r.barePerStep > 0 ? r.physicsPerStep / r.barePerStep : 0.0, r.gameAwake, r.bareAwake);
    if (r.oneStepFrames > 0) {
      const double k = 1e3 / r.oneStepFrames;
      std::printf(
          "%-26s   step: sync %.3f, Box2D %.3f, write-back %.3f, copy-out %.3f, delivery %.3f; %.1f teleports, %.1f "
          "rebuilds; %.0f bodies looked at; continuous: %s\n",
          "", r.sync * k, r.solve * k, r.write * k, r.snapshot * k, r.deliver * k,
          static_cast<double>(r.teleports) / r.oneStepFrames, static_cast<double>(r.rebuilds) / r.oneStepFrames,
          static_cast<double>(r.looks) / r.oneStepFrames, continuity(r).c_str());
    }
    std::fflush(stdout);
    results.push_back(std::move(r));
  }
  if (results.empty()) {
    std::fprintf(stderr, "frame_bench: no scene matches \"%s\"\n", only.c_str());
    return 1;
  }

  // What fighting costs: the same armed characters with auto-attack on and off.
  const Result* fighting = nullptr;
  const Result* passive = nullptr;
  for (const Result& r : results) {
    if (r.name == "10 fighters, auto-attack") fighting = &r;
    if (r.name == "10 fighters, passive") passive = &r;
  }
  if (fighting && passive && passive->total.median() > 0)
    std::printf("\nfighting: median frame %.2f ms with auto-attack, %.2f ms without: %.2fx\n",
                ms(fighting->total.median()), ms(passive->total.median()),
                fighting->total.median() / passive->total.median());

  // Goals: the worst scene decides. The physics goal is about worlds of the game's props; the
  // other scenes of more than 50 bodies (characters, creatures, bullets) are shown beside it.
  double ui720 = 0, ui1080 = 0, ratio = 0, otherRatio = 0;
  std::string ui720At, ui1080At, ratioAt, otherAt;
  for (const Result& r : results) {
    if (r.ui.median() > ui720) ui720 = r.ui.median(), ui720At = r.name;
    if (r.ui1080.median() > ui1080) ui1080 = r.ui1080.median(), ui1080At = r.name;
    const double q = r.barePerStep > 0 ? r.physicsPerStep / r.barePerStep : 0;
    if (r.bodies <= 50) continue;
    if (r.props && q > ratio) ratio = q, ratioAt = r.name;
    if (!r.props && q > otherRatio) otherRatio = q, otherAt = r.name;
  }
  auto goal = [](const char* what, bool met, const std::string& detail) {
    std::printf("goal: %-52s %-8s %s\n", what, met ? "met" : "NOT MET", detail.c_str());
  };
  char buf[160];
  std::printf("\n");
  std::snprintf(buf, sizeof buf, "(worst median %.2f ms, %s)", ms(ui720), ui720At.c_str());
  goal("UI pass <= 3 ms at 1280 x 720", ui720 <= kUiBudget720, buf);
  std::snprintf(buf, sizeof buf, "(worst median %.2f ms, %s)", ms(ui1080), ui1080At.c_str());
  goal("UI pass <= 6 ms at 1920 x 1080", ui1080 <= kUiBudget1080, buf);
  if (!ratioAt.empty()) {
    std::snprintf(buf, sizeof buf, "(worst %.2fx, %s; the scenes of props)", ratio, ratioAt.c_str());
    goal("game physics step <= 1.2 x bare Box2D, with props", ratio <= kPhysicsRatioGoal, buf);
  }
  if (!otherAt.empty()) {
    std::snprintf(buf, sizeof buf, "(worst %.2fx, %s)", otherRatio, otherAt.c_str());
    std::printf("      %-52s %-8s %s\n", "the same in the other scenes of more than 50 bodies", "", buf);
  }
  if (!ratioAt.empty() || !otherAt.empty()) {
    // The same step against the game world's own Box2D step: what the engine adds around
    // Box2D, apart from how the game's world differs from the copy (standing characters,
    // pieces of what broke, where Box2D's allocations landed).
    double own = 0;
    std::string ownAt;
    for (const Result& r : results) {
      if (r.bodies <= 50 || r.oneStepFrames == 0 || r.solve <= 0) continue;
      const double q = (r.sync + r.solve + r.write + r.snapshot + r.deliver) / r.solve;
      if (q > own) own = q, ownAt = r.name;
    }
    std::snprintf(buf, sizeof buf, "(worst %.2fx, %s)", own, ownAt.c_str());
    std::printf("      %-52s %-8s %s\n", "game physics step against its own Box2D step", "", buf);
  }
  const Result* withBullets = nullptr;
  const Result* withoutBullets = nullptr;
  for (const Result& r : results) {
    if (r.name == "5 characters + 500 bullets") withBullets = &r;
    if (r.name == "5 characters, no bullets") withoutBullets = &r;
  }
  if (withBullets && withoutBullets && withoutBullets->total.median() > 0) {
    std::printf("      %-52s %-8s (%.2fx: %.2f ms against %.2f ms)\n", "500 bullets in flight: frame against none", "",
                withBullets->total.median() / withoutBullets->total.median(), ms(withBullets->total.median()),
                ms(withoutBullets->total.median()));
  }
  const Result* withStream = nullptr;
  const Result* withoutStream = nullptr;
  for (const Result& r : results) {
    if (r.name == "5 characters, flame stream") withStream = &r;
    if (r.name == "5 characters, no stream") withoutStream = &r;
  }
  if (withStream && withoutStream && withoutStream->total.median() > 0) {
    std::printf("      %-52s %-8s (%.2fx: %.2f ms against %.2f ms)\n",
                "a flame stream over 5 characters: frame against none", "",
                withStream->total.median() / withoutStream->total.median(), ms(withStream->total.median()),
                ms(withoutStream->total.median()));
  }
  for (const Result& r : results) {
    if (!r.breaks) continue;
    const double q = r.quietMedian > 0 ? r.breakPeak / r.quietMedian : 0;
    std::snprintf(buf, sizeof buf, "(peak %.1f ms against a quiet %.1f ms: %.2fx)", ms(r.breakPeak), ms(r.quietMedian),
                  q);
    goal("300-crate break frame peak <= 3 x the quiet frame", q <= kBreakPeakGoal, buf);
  }
  for (const Result& r : results) {
    if (r.blastsSetOff == 0) continue;
    const double q = r.blastQuiet > 0 ? r.blastPeak / r.blastQuiet : 0;
    std::snprintf(buf, sizeof buf, "(peak %.1f ms against a quiet %.1f ms: %.2fx; %d of %d blasts)", ms(r.blastPeak),
                  ms(r.blastQuiet), q, r.blastsLogged, r.blastsSetOff);
    goal("50-blast frame peak <= 3 x the quiet frame", q <= kBreakPeakGoal && r.blastsLogged == r.blastsSetOff, buf);
  }
  return 0;
}
