#pragma once
// A headless engine with its physics world, and helpers that build the usual test scenes.
#include "engine/core/engine.h"
#include "engine/physics/area_effector_2d.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bb::test {

constexpr float kStep = 0.02f;

struct PhysicsTest : ::testing::Test {
  Engine engine;
  PhysicsWorld& world = engine.system<PhysicsWorld>();

  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.runFrame(kStep);
  }

  // A static floor (a collider without a body) whose top is at `top`.
  SceneObject& floor(float top = 0, float width = 40) {
    SceneObject& o = engine.createObject("floor");
    o.transform().setPosition(glm::vec2(0, top - 0.5f));
    o.addComponent<BoxCollider2D>().size = {width, 1};
    o.getComponent<BoxCollider2D>()->rebuild();
    return o;
  }

  // A dynamic (or other) box with a body; mass from density 1 unless told.
  SceneObject& box(const std::string& name, glm::vec2 at, glm::vec2 size = {1, 1}, BodyType type = BodyType::Dynamic) {
    SceneObject& o = engine.createObject(name);
    o.transform().setPosition(at);
    auto& rb = o.addComponent<Rigidbody2D>();
    rb.bodyType = type;
    rb.useAutoMass = true;
    rb.applyFields();
    auto& c = o.addComponent<BoxCollider2D>();
    c.size = size;
    c.rebuild();
    return o;
  }

  SceneObject& ball(const std::string& name, glm::vec2 at, float radius = 0.5f, BodyType type = BodyType::Dynamic) {
    SceneObject& o = engine.createObject(name);
    o.transform().setPosition(at);
    auto& rb = o.addComponent<Rigidbody2D>();
    rb.bodyType = type;
    rb.useAutoMass = true;
    rb.applyFields();
    auto& c = o.addComponent<CircleCollider2D>();
    c.radius = radius;
    c.rebuild();
    return o;
  }
};

// Writes every contact, trigger and joint-break moment its object receives into a log.
class MomentLog : public Component {
  BB_COMPONENT(MomentLog)

 public:
  struct Entry {
    std::string what;   // "enter", "stay", "exit", "tenter", "tstay", "texit", "break"
    std::string other;  // the other object's name
    Collision collision;
  };
  std::vector<Entry> entries;
  std::function<void(const std::string&, const Collision*)> onMoment;

  int count(const std::string& what) const {
    int n = 0;
    for (auto& e : entries) n += e.what == what;
    return n;
  }
  std::vector<std::string> kinds() const {
    std::vector<std::string> out;
    for (auto& e : entries) out.push_back(e.what);
    return out;
  }
  const Entry* first(const std::string& what) const {
    for (auto& e : entries)
      if (e.what == what) return &e;
    return nullptr;
  }

  void onCollisionEnter(const Collision& c) override { add("enter", c.object->name(), &c); }
  void onCollisionStay(const Collision& c) override { add("stay", c.object->name(), &c); }
  void onCollisionExit(const Collision& c) override { add("exit", c.object->name(), &c); }
  void onTriggerEnter(Collider& o) override { add("tenter", o.object().name(), nullptr); }
  void onTriggerStay(Collider& o) override { add("tstay", o.object().name(), nullptr); }
  void onTriggerExit(Collider& o) override { add("texit", o.object().name(), nullptr); }
  void onJointBreak(Joint& j) override { add("break", j.object().name(), nullptr); }

 private:
  void add(const std::string& what, const std::string& other, const Collision* c) {
    entries.push_back({what, other, c ? *c : Collision{}});
    if (onMoment) onMoment(what, c);
  }
};

}  // namespace bb::test
