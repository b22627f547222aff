#pragma once
// Guns and projectiles from their real templates, in the characters' headless world without
// gravity, with a stand-in hand that holds a gun and reports two fingers where a test puts them.
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "game/body/game_stats.h"
#include "game/weapons/bullet.h"
#include "game/weapons/gun_grip.h"
#include "game/weapons/ranged_weapon.h"
#include "game/weapons/shot_log.h"
#include "tests/game/body/body_part_fixture.h"

#include <string>

namespace bb::game::testing {

// The hand: holds one body, reports the fingers in world space.
class TestGrip : public GunGrip {
  BB_COMPONENT(TestGrip)
 public:
  Ref<Rigidbody2D> held;
  glm::vec2 first{0, 0}, second{0, 0};
  bool kept = false;
  int deselected = 0;

  glm::vec2 firstPointWorld() const override { return first; }
  glm::vec2 secondPointWorld() const override { return second; }
  glm::vec2 screenToWorld(glm::vec2 screen) const override { return screen; }  // screen = world here
  bool isHolding(const Rigidbody2D& body) const override { return held.get() == &body; }
  void keepHold(Rigidbody2D&) override { kept = true; }
  void unhold(Rigidbody2D& body) override {
    if (held.get() == &body) held = nullptr;
  }
  void clearSelectedItem() override { ++deselected; }
};

class WeaponFixture : public CharacterFixture {
 public:
  TestGrip* grip = nullptr;

  WeaponFixture() { grip = &engine.createObject("Hand").addComponent<TestGrip>(); }

  template <class Gun = RangedWeapon>
  Gun& gun(const std::string& name, glm::vec2 at = {0, 0}, float rotation = 0) {
    SceneObject* o = engine.instantiate(TemplateRef{"templates/items/" + name + ".json"}, at, rotation);
    if (!o) throw std::runtime_error("no gun " + name);
    frames(1);
    Gun* g = o->getComponent<Gun>();
    if (!g) throw std::runtime_error(name + " is not that kind of gun");
    return *g;
  }
  // A projectile template launched from `at` with `velocity`, armed like a gun arms it.
  Bullet& shot(const std::string& name, glm::vec2 at, glm::vec2 velocity, int maxTarget = 1, int damage = 20) {
    const float angle = std::atan2(velocity.y, velocity.x) * 57.29578f;
    SceneObject* o = engine.instantiate(TemplateRef{"templates/effects/" + name + ".json"}, at, angle);
    if (!o) throw std::runtime_error("no projectile " + name);
    Bullet& b = *o->getComponent<Bullet>();
    b.setup(maxTarget, damage, 10, nullptr);
    o->getComponent<Rigidbody2D>()->setVelocity(velocity);
    return b;
  }
  SceneObject& wall(glm::vec2 center, glm::vec2 size, const std::string& name = "Wall") {
    SceneObject& w = engine.createObject(name);
    w.transform().setPosition(center);
    w.addComponent<Rigidbody2D>().setBodyType(BodyType::Static);
    w.addComponent<BoxCollider2D>().size = size;
    return w;
  }
  // Live objects of that name (effects are named in their templates).
  int count(const std::string& name) const {
    int n = 0;
    for (SceneObject* o : engine.roots()) n += o->name() == name && !o->isDestroying();
    return n;
  }
  int64_t shots(const std::string& kind) {
    auto& m = ShotLog::of(engine).byKind();
    auto it = m.find(kind);
    return it == m.end() ? 0 : it->second;
  }
  static int health(BodyPart& p) { return p.currentState ? p.currentState->currentHealth() : -1; }
};

}  // namespace bb::game::testing
