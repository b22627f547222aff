#pragma once
// Characters spawned from their real templates in a headless world without gravity, with the HUD's
// live list and the coin balance in a temporary settings file.
#include "engine/physics/joint.h"
#include "game/app/game_references.h"
#include "game/app/ui_controller.h"
#include "game/body/blood_effect_pooling.h"
#include "game/body/body_part.h"
#include "game/body/body_part_state.h"
#include "game/body/body_texture_handle.h"
#include "game/body/player_prefs.h"
#include "game/ragdoll/balance.h"
#include "game/ragdoll/ragdoll_controller.h"
#include "tests/game/body/body_test_support.h"
#include "tests/support/temp_dir.h"

#include <unistd.h>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace bb::game::testing {

class CharacterFixture : public BodyFixture {
 public:
  ::bb::test::TempDir tempDir_{"characters"};
  std::filesystem::path dir = tempDir_.path();
  UiController* hud = nullptr;
  GameReferences* refs = nullptr;
  int deaths = 0;  // the HUD told that a character left the live list (death or destruction)

  CharacterFixture() {
    PlayerPrefs::of(engine).open(dir / "settings.json");
    hud = &engine.createObject("HUD").addComponent<UiController>();
    hud->actorCountChanged.add([this](RagdollController*, bool add) { deaths += !add; });
    refs = &engine.createObject("References").addComponent<GameReferences>();
    refs->metalHitPrefab.path = "templates/effects/metal_hit.json";
  }
  ~CharacterFixture() override {
    hud->actorCountChanged.clear();  // characters destroyed with the world below tell no one
  }

  void frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) engine.runFrame(dt);
  }

  // A character from templates/characters/<name>.json at the given position, a few frames on (so
  // the body-hit sound's spacing has passed).
  RagdollController& spawn(const std::string& name = "man", glm::vec2 at = {0, 0}) {
    SceneObject* o = engine.instantiate(TemplateRef{"templates/characters/" + name + ".json"}, at, 0);
    if (!o) throw std::runtime_error("no template for " + name);
    frames(8);
    return *o->getComponent<RagdollController>();
  }
  static BodyPart& part(RagdollController& c, const std::string& segment) {
    SceneObject* o = c.object().find(segment);
    if (!o || !o->getComponent<BodyPart>()) throw std::runtime_error("no segment " + segment);
    return *o->getComponent<BodyPart>();
  }
  static BodyPartState& state(BodyPart& p) { return *p.currentState; }
  template <class S>
  static bool in(BodyPart& p) {
    if (!p.currentState) return false;
    const BodyPartState& state = *p.currentState;  // typeid(*shared_ptr) would be evaluated for effects
    return typeid(state) == typeid(S);
  }
  // The segment's painter, its record of the last wound diameter cleared, so that the next stamp
  // shows in woundDiameter() (-1: no stamp since).
  static BodyTextureHandle& painter(BodyPart& p) {
    if (!p.textureHandle) throw std::runtime_error("no painter on " + p.name());
    p.textureHandle->diameter = -1;
    return *p.textureHandle;
  }
  static int woundDiameter(BodyPart& p) { return p.textureHandle ? p.textureHandle->diameter : -1; }
  // The opaque pixels of the segment's picture that show a wound colour.
  static int woundPixels(BodyPart& p) {
    auto* r = p.getComponent<SpriteRenderer>();
    if (!r || !r->sprite || !p.textureHandle || p.textureHandle->cutColors.size() < 2) return 0;
    const Texture& t = *r->sprite->texture;
    Color32 inner = painting::toPixel(p.textureHandle->cutColors[0]),
            outer = painting::toPixel(p.textureHandle->cutColors[1]);
    int n = 0;
    for (Color32 c : t.pixels()) n += c == inner || c == outer;
    return n;
  }
  // A damage source of class T on an object of its own.
  template <class T>
  T& source(int damage = 10, glm::vec2 at = {3, 0}) {
    SceneObject& o = engine.createObject(std::string(T::kClassName));
    o.transform().setPosition(at);
    T& t = o.addComponent<T>();
    t.damage = damage;
    return t;
  }
  // Hits as the damage sources fill them.
  static Hit hitOf(HitKind kind, int damage, glm::vec2 point, glm::vec2 direction = {0, 0}) {
    Hit h = objectHit(kind, point, direction, 0);
    h.damage = damage;
    return h;
  }
  // A melee blow of `damage` on the segment at `point`; its contact lives as long as the fixture.
  Hit blow(BodyPart& p, int damage, glm::vec2 point, glm::vec2 normal = {1, 0}) {
    contacts_.push_back(hit(point, normal, 200, 0, p.getComponent<Collider>()));
    Hit h = hitOf(HitKind::Melee, damage, point, normal);
    h.contact = &contacts_.back();
    h.strength = 200;
    return h;
  }
  static Hit bullet(int damage, glm::vec2 point, glm::vec2 heading = {1, 0}) {
    return hitOf(HitKind::Bullet, damage, point, heading);
  }
  static Hit laser(glm::vec2 point, glm::vec2 normal = {1, 0}) { return hitOf(HitKind::Laser, 0, point, normal); }
  static Hit blast(int damage, float falloff, glm::vec2 point) {
    Hit h = hitOf(HitKind::Explosion, damage, point);
    h.falloff = falloff;
    return h;
  }
  // What a segment takes when a neighbour is lost.
  static Hit neighbourLoss(int damage, glm::vec2 point = {0, 0}, glm::vec2 direction = {0, 0}) {
    return hitOf(HitKind::None, damage, point, direction);
  }
  int coins() { return PlayerPrefs::of(engine).getInt("CURRENTCOIN", 0); }
  // Blood bursts of the character's pool now showing.
  static int burstsShowing(RagdollController& c) {
    int n = 0;
    for (auto* pool : c.object().getComponentsInChildren<BloodEffectPooling>(true))
      for (Transform* t : pool->object().transform().children())
        if (t->object().activeSelf() && t->object().name() == "Blood Burst") ++n;
    return n;
  }
  int objectsNamed(const std::string& name) {
    int n = 0;
    for (SceneObject* r : engine.roots())
      if (r->name() == name && !r->isDestroying()) ++n;
    return n;
  }

 private:
  std::deque<Collision> contacts_;
};

}  // namespace bb::game::testing
