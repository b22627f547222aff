#pragma once
// Characters spawned from their real templates in a headless world without gravity, with the HUD's
// live list, the coin balance in a temporary settings file, and a painter that records what the
// segments ask it to draw.
#include "engine/physics/joint.h"
#include "game/app/game_references.h"
#include "game/app/player_prefs.h"
#include "game/app/ui_controller.h"
#include "game/body/blood_effect_pooling.h"
#include "game/body/body_path.h"
#include "game/body/body_path_state.h"
#include "game/ragdoll/balance.h"
#include "game/ragdoll/ragdoll_controller.h"
#include "tests/game/body/body_test_support.h"

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace bb::game::testing {

// Stands in for the segment's pixel painter and notes every call.
class RecordingPainter : public Component, public IBodyTexturePainter {
  BB_COMPONENT(RecordingPainter)
 public:
  struct Call {
    std::string what;
    glm::vec2 position{0, 0};
    int diameter = 0;
  };
  std::vector<Call> calls;
  std::vector<SpritePtr> applied;

  void TakeBlood(glm::vec2 p, Color, int d) override { calls.push_back({"wound", p, d}); }
  void FillColorInPosition(glm::vec2 p, Color, int d) override { calls.push_back({"paint", p, d}); }
  void HotBody() override { calls.push_back({"hot"}); }
  void StartIce() override { calls.push_back({"ice"}); }
  void TakeAxit() override { calls.push_back({"acid"}); }
  void AppyTexture(SpritePtr s) override {
    applied.push_back(s);
    calls.push_back({"cloth"});
  }
  std::vector<int> woundDiameters() const {
    std::vector<int> out;
    for (auto& c : calls)
      if (c.what == "wound") out.push_back(c.diameter);
    return out;
  }
};

class CharacterFixture : public BodyFixture {
 public:
  std::filesystem::path dir;
  UIController* hud = nullptr;
  GameReferences* refs = nullptr;

  CharacterFixture() {
    static int n = 0;
    dir = std::filesystem::temp_directory_path() / ("bb_bodypath_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
    std::filesystem::create_directories(dir);
    PlayerPrefs::of(engine).open(dir / "settings.json");
    hud = &engine.createObject("HUD").addComponent<UIController>();
    refs = &engine.createObject("References").addComponent<GameReferences>();
    refs->metalhitPrefap.path = "templates/effects/metal_hit.json";
  }
  ~CharacterFixture() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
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
  static BodyPath& part(RagdollController& c, const std::string& segment) {
    SceneObject* o = c.object().find(segment);
    if (!o || !o->getComponent<BodyPath>()) throw std::runtime_error("no segment " + segment);
    return *o->getComponent<BodyPath>();
  }
  static BodyPathState& state(BodyPath& p) { return *p.currentState; }
  template <class S>
  static bool in(BodyPath& p) {
    return p.currentState && typeid(*p.currentState) == typeid(S);
  }
  RecordingPainter& paint(BodyPath& p) {
    auto& r = p.object().addComponent<RecordingPainter>();
    p.textureHandle = &r;
    return r;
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
  // A melee blow on the segment at `point`.
  static DamageArgs blow(BodyPath& p, glm::vec2 point, glm::vec2 normal = {1, 0}) {
    return {hit(point, normal, 200, 0, p.getComponent<Collider>())};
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
};

}  // namespace bb::game::testing
