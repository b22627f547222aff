/*
 * Checks how an Animator poses child objects, swaps sprites and moves between clips on its
 * parameters. Most tests build clips in code, set a parameter, step time with advance() and read
 * the result from the animated object. Two tests also step whole engine frames. Track values are
 * applied relative to the pose the object had at rest, and leaving a clip brings that pose back.
 * The step that takes a transition leaves the new clip at time 0, so the expected numbers count
 * only the steps after it.
 */
#include "engine/render/animator.h"
#include "engine/assets/template_library.h"
#include "engine/core/log.h"
#include "engine/render/render_classes.h"
#include "render_test_support.h"

namespace bb::test {
namespace {

// Sets only the time and offset, which is what a Position track needs; the other fields keep their
// defaults.
AnimKey offsetKey(float t, glm::vec2 offset) {
  AnimKey k;
  k.time = t;
  k.offset = offset;
  return k;
}
AnimKey angleKey(float t, float angle) {
  AnimKey k;
  k.time = t;
  k.angle = angle;
  return k;
}

// A gun whose slide kicks back 0.2 units on "fire" and whose barrel spins while "spinning".
struct Gun : ::testing::Test {
  // The engine must stay the first member: the references below are initialised from it in
  // declaration order, and it is destroyed after them.
  Engine engine;
  SceneObject& gun = engine.createObject("Gun");
  SceneObject& slide = engine.createObject("Slide", &gun);
  SceneObject& barrel = engine.createObject("Barrel", &gun);
  Animator& anim = gun.addComponent<Animator>();

  Gun() {
    // Nonzero rest values tell adding from overwriting: a -0.2 offset must give x = 0.3, not -0.2.
    slide.transform().setLocalPosition(glm::vec2(0.5f, 0.1f));
    barrel.transform().setLocalRotation(10);
    anim.parameters = {{"fire", AnimParameterType::Trigger, false}, {"spinning", AnimParameterType::Bool, false}};
    AnimClip idle;
    idle.name = "idle";
    AnimClip recoil;
    recoil.name = "recoil";
    recoil.length = 0.1f;
    // Out and back in 0.1 s: the kick is deepest at 0.05 s, and the last key equals the first so
    // the slide ends at rest.
    recoil.tracks.push_back({"Slide",
                             AnimProperty::Position,
                             {offsetKey(0, {0, 0}), offsetKey(0.05f, {-0.2f, 0}), offsetKey(0.1f, {0, 0})}});
    AnimClip spin;
    spin.name = "spin";
    spin.loop = true;
    spin.length = 1;
    spin.tracks.push_back({"Barrel", AnimProperty::Rotation, {angleKey(0, 0), angleKey(1, 360)}});
    anim.clips = {idle, recoil, spin};
    // Each entry gives from, to, conditions and whether to wait for the clip's end. "*" matches
    // every state, recoil itself included, so a second shot can restart it. Recoil has no
    // condition to leave on, only its end.
    anim.transitions = {
        {"*", "recoil", {{"fire", true}}, false},
        {"recoil", "idle", {}, true},
        {"idle", "spin", {{"spinning", true}}, false},
        {"spin", "idle", {{"spinning", false}}, false},
    };
  }
  float slideX() const { return slide.transform().localPosition().x; }
};

TEST_F(Gun, ATriggerPlaysTheRecoilOnceAndReturnsToRest) {
  // A zero step enters the first clip, idle, without spending time.
  anim.advance(0);
  EXPECT_EQ(anim.currentState(), "idle");
  anim.setTrigger("fire");
  anim.advance(0.01f);
  EXPECT_EQ(anim.currentState(), "recoil");
  EXPECT_FALSE(anim.getBool("fire"));  // used up by the transition
  EXPECT_NEAR(slideX(), 0.5f, 1e-5);
  // 0.025 s is half of the 0.05 s to the kick key, so the offset is -0.1 and x is 0.5 - 0.1 = 0.4.
  anim.advance(0.025f);
  EXPECT_NEAR(slideX(), 0.4f, 1e-5);  // halfway to the kick
  anim.advance(0.025f);
  EXPECT_NEAR(slideX(), 0.3f, 1e-5);
  EXPECT_NEAR(slide.transform().localPosition().y, 0.1f, 1e-6);  // only the offset moves it
  anim.setTrigger("fire");                                       // a second shot mid-recoil starts it over
  anim.advance(0.025f);
  EXPECT_NEAR(anim.stateTime(), 0, 1e-6);
  EXPECT_NEAR(slideX(), 0.5f, 1e-5);
  anim.advance(0.05f);
  EXPECT_NEAR(slideX(), 0.3f, 1e-5);
  anim.advance(0.06f);  // past the end: back to idle and the rest pose
  EXPECT_EQ(anim.currentState(), "idle");
  EXPECT_NEAR(slideX(), 0.5f, 1e-5);
}

TEST_F(Gun, ABoolHoldsALoopingSpinAndLettingGoRestoresTheBarrel) {
  anim.setBool("spinning", true);
  // One step both starts idle and moves on to spin, since the bool is already set.
  anim.advance(0.01f);
  EXPECT_EQ(anim.currentState(), "spin");
  // A quarter of the one-second turn adds 90 degrees to the barrel's rest angle of 10.
  anim.advance(0.25f);
  EXPECT_NEAR(barrel.transform().localRotation(), 10 + 90, 1e-3);
  anim.advance(1.0f);  // one more turn: the loop wraps
  EXPECT_NEAR(barrel.transform().localRotation(), 10 + 90, 1e-2);
  EXPECT_EQ(anim.currentState(), "spin");  // the bool does not restart its own state
  // State time is now 1.25 s in a clip of length 1: the pose wraps, but normalizedTime() keeps
  // counting past 1.
  EXPECT_GT(anim.normalizedTime(), 1);
  anim.setBool("spinning", false);
  anim.advance(0.01f);
  EXPECT_EQ(anim.currentState(), "idle");
  EXPECT_NEAR(barrel.transform().localRotation(), 10, 1e-5);
}

TEST_F(Gun, RunsInTheFrameAfterUpdatesAndSurvivesTyposAndMissingChildren) {
  // The first frame settles in idle, the next takes the trigger, and only the third moves the
  // slide.
  engine.runFrame(0.02f);
  anim.setTrigger("fire");
  engine.runFrame(0.02f);
  EXPECT_EQ(anim.currentState(), "recoil");
  engine.runFrame(0.025f);
  EXPECT_NEAR(slideX(), 0.5f - 0.2f * 0.025f / 0.05f, 1e-4);

  log::Capture logs;
  anim.setBool("spining", true);
  // Setting the same unknown name twice must warn once, so a typo in per-frame code does not flood
  // the log.
  anim.setBool("spining", true);
  EXPECT_EQ(logs.count("spining"), 1);
  EXPECT_FALSE(anim.play("reload"));
  engine.destroy(slide);
  // A zero-length frame follows the destroy before the clip plays again. The slide reference must
  // not be used from here on, so slideX() is off limits too.
  engine.runFrame(0);
  anim.play("recoil");
  anim.advance(0.02f);  // the slide is gone: skipped with a warning, no crash
  EXPECT_GE(logs.count("Slide"), 1);
}

TEST(AnimatorScale, ScaleKeysMultiplyTheRestScale) {
  Engine engine;
  auto& light = engine.createObject("Light");
  auto& bulb = engine.createObject("Bulb", &light);
  bulb.transform().setLocalScale(glm::vec3(2, 3, 1));
  auto& anim = light.addComponent<Animator>();
  AnimClip pulse;
  pulse.name = "pulse";
  pulse.loop = true;
  // Keys a and c keep the default scale, which leaves the rest scale unchanged. At 0.25 s the pose
  // is halfway from a to b: factors 1.25 and 0.75.
  AnimKey a, b, c;
  a.time = 0;
  b.time = 0.5f;
  b.scale = {1.5f, 0.5f};
  c.time = 1;
  pulse.tracks.push_back({"Bulb", AnimProperty::Scale, {a, b, c}});
  anim.clips = {pulse};
  anim.advance(0.25f);
  EXPECT_NEAR(bulb.transform().localScale().x, 2 * 1.25f, 1e-5);
  EXPECT_NEAR(bulb.transform().localScale().y, 3 * 0.75f, 1e-5);
  EXPECT_NEAR(bulb.transform().localScale().z, 1, 1e-6);
  anim.advance(0.75f);  // a full cycle: back to rest
  EXPECT_NEAR(bulb.transform().localScale().x, 2, 1e-5);
}

TEST(AnimatorSprites, SpriteKeysSwapAndRestore) {
  Engine engine;
  auto& lamp = engine.createObject("Lamp");
  auto& sr = lamp.addComponent<SpriteRenderer>();
  SpritePtr off = solidSprite(kBlue), on = solidSprite(kRed);
  // Set before the animator first runs, so this is the sprite it must restore.
  sr.sprite = off;
  auto& anim = lamp.addComponent<Animator>();
  anim.parameters = {{"lit", AnimParameterType::Bool, false}};
  AnimClip dark;
  dark.name = "dark";
  AnimClip blink;
  blink.name = "blink";
  blink.loop = true;
  blink.length = 1;
  AnimKey k0, k1;
  k0.time = 0;
  k0.sprite = on;
  k1.time = 0.5f;  // no sprite: the rest sprite
  // An empty path targets the animator's own object. Sprites cannot be blended, so each key holds
  // until the next one.
  blink.tracks.push_back({"", AnimProperty::Sprite, {k0, k1}});
  anim.clips = {dark, blink};
  anim.transitions = {{"dark", "blink", {{"lit", true}}, false}, {"blink", "dark", {{"lit", false}}, false}};
  anim.setBool("lit", true);
  anim.advance(0.1f);
  EXPECT_EQ(sr.sprite, on);
  anim.advance(0.5f);
  EXPECT_EQ(sr.sprite, off);
  // State time reaches 1.0 s, which wraps to the first key and lights the lamp again.
  anim.advance(0.5f);
  EXPECT_EQ(sr.sprite, on);
  anim.setBool("lit", false);
  anim.advance(0.1f);
  EXPECT_EQ(sr.sprite, off);
}

TEST(AnimatorTemplates, ClipsLoadFromTemplatesAndBadNamesAreErrors) {
  Engine engine;
  // The class names must be registered before the load, as the template refers to "Animator" by
  // name.
  registerRenderClasses();
  auto& templates = engine.system<TemplateLibrary>();
  // The condition on "on" gives no value and is met by true, the parameter's starting value.
  const SceneObject& proto = templates.loadFromText(R"({
    "name": "Fan",
    "children": [ { "name": "Blades" } ],
    "components": [ { "type": "Animator",
      "parameters": [ { "name": "on", "type": "bool", "value": true } ],
      "clips": [ { "name": "still" },
                 { "name": "turn", "loop": true, "length": 2,
                   "tracks": [ { "path": "Blades", "property": "rotation",
                                 "keys": [ { "time": 0, "angle": 0 }, { "time": 2, "angle": -360 } ] } ] } ],
      "transitions": [ { "from": "still", "to": "turn", "when": [ { "parameter": "on" } ] } ] } ]
  })",
                                                    "fan");
  SceneObject& fan = engine.instantiate(proto);
  engine.runFrame(0.02f);  // starts "still", switches to "turn"
  engine.runFrame(0.25f);  // (a frame longer than a quarter second is cut short)
  // Two quarter-second frames make 0.5 s of a 2 s turn: -360 * 0.5 / 2 = -90 degrees.
  engine.runFrame(0.25f);
  EXPECT_EQ(fan.getComponent<Animator>()->currentState(), "turn");
  EXPECT_NEAR(fan.find("Blades")->transform().localRotation(), -90, 1e-3);

  try {
    templates.loadFromText(R"({ "components": [ { "type": "Animator",
      "clips": [ { "name": "x", "tracks": [ { "property": "colour" } ] } ] } ] })",
                           "bad");
    // Reached only if the load did not throw.
    ADD_FAILURE() << "no error";
  } catch (const AssetError& e) {
    // The message must quote the bad value so that a template's author can find it.
    EXPECT_NE(std::string(e.what()).find("colour"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace bb::test
