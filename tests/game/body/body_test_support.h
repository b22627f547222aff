#pragma once
// A headless world for the breakable-object rules: templates, a silent audio device with the
// sound player, physics without gravity, code-made sprites and hand-made contacts.
#include "engine/assets/template_library.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/polygon_piece_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "game/app/sandbox_scene.h"
#include "game/app/sound_player.h"
#include "game/body/hit.h"

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bb::game::testing {

// A hit on an object body as its source fills it.
inline Hit objectHit(HitKind kind, glm::vec2 point, glm::vec2 direction, float strength) {
  Hit h;
  h.kind = kind;
  h.point = point;
  h.direction = direction;
  h.strength = strength;
  return h;
}
// A hit whose direction and strength are those of a force vector.
inline Hit push(HitKind kind, glm::vec2 point, glm::vec2 force) {
  const float length = glm::length(force);
  return objectHit(kind, point, length > 0 ? force / length : glm::vec2(0, 0), length);
}

class BodyFixture : public ::testing::Test {
 public:
  Engine engine;
  SoundPlayer* sounds = nullptr;

  BodyFixture() {
    engine.system<TemplateLibrary>();
    registerGameClasses();
    engine.system<AudioSystem>().openDevice(true);
    engine.system<AudioSystem>().loadClips();
    engine.system<PhysicsWorld>().setGravity({0, 0});
    SceneObject& s = engine.createObject("SoundPlayer");
    s.setActive(false);
    auto& fx = s.addComponent<AudioSource>();
    sounds = &s.addComponent<SoundPlayer>();
    sounds->fxAudioSource = &fx;
    s.setActive(true);
  }

  int played(const std::string& clip) { return engine.system<AudioSystem>().playCountOf(clip); }

  // A w x h pixel sprite at 64 pixels per unit, one opaque colour.
  static SpritePtr sprite(int w, int h, Color32 c = {150, 95, 52, 255}) {
    return Sprite::create(Texture::create(w, h, c), {0.5f, 0.5f}, 64);
  }

  // A body with a box collider the size of its sprite and component T on it.
  template <class T>
  T& breakable(int w = 64, int h = 64, glm::vec2 at = {0, 0}, float mass = 2, const std::string& name = "Thing") {
    SceneObject& o = engine.createObject(name);
    o.setActive(false);
    o.transform().setPosition(at);
    o.addComponent<Rigidbody2D>().mass = mass;
    o.addComponent<BoxCollider2D>().size = glm::vec2(w, h) / 64.0f;
    o.addComponent<SpriteRenderer>().sprite = sprite(w, h);
    T& t = o.addComponent<T>();
    o.setActive(true);
    return t;
  }

  // The objects the slicer made from the cut objects so far: each carries a piece renderer.
  std::vector<SceneObject*> pieces() {
    std::vector<SceneObject*> out;
    for (auto* r : engine.findObjectsOfType<PolygonPieceRenderer>())
      if (!r->object().isDestroying()) out.push_back(&r->object());
    return out;
  }

  // A contact as the receiver's moments see it: one point, its normal and impulses.
  static Collision hit(glm::vec2 point, glm::vec2 normal, float normalImpulse, float tangentImpulse = 0,
                       Collider* other = nullptr, Collider* own = nullptr) {
    Collision c;
    c.collider = other;
    c.otherCollider = own;
    c.object = other ? &other->object() : nullptr;
    c.contacts.push_back({point, normal, normalImpulse, tangentImpulse, other, own});
    return c;
  }
};

}  // namespace bb::game::testing
