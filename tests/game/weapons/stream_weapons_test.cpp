// The flame thrower and the acid gun: their bursts and held streams, the settings, and what their
// particles do to what they reach.
#include "game/weapons/stream_weapons.h"
#include "engine/audio/audio_source.h"
#include "engine/render/particle_emitter.h"
#include "game/body/body_texture_handle.h"
#include "game/body/fire_active_object.h"
#include "tests/game/weapons/weapon_fixture.h"

namespace bb::game {
namespace {

using testing::WeaponFixture;

// Counts what fire set off.
class CountingFuel : public Component, public FireActiveObject {
  BB_COMPONENT(CountingFuel)
 public:
  int activations = 0;
  static void declare(Fields&) {}
  void activate() override { ++activations; }
};

struct Kind {
  const char* file;
  const char* name;
  float burstSeconds;
};
const Kind kKinds[] = {{"flame_thrower", "FlameThrower", FlameThrower::kBurstSeconds},
                       {"acid_gun", "WaterGun", WaterGun::kBurstSeconds}};

struct StreamTest : WeaponFixture {
  static ParticleEmitter& stream(RangedWeapon& g) { return *g.muzzle->getComponent<ParticleEmitter>(); }
  static bool allEmitting(RangedWeapon& g, bool on) {
    for (ParticleEmitter* e : g.muzzle->getComponentsInChildren<ParticleEmitter>(true))
      if (e->isEmitting() != on) return false;
    return true;
  }
  void aim(RangedWeapon& g, glm::vec2 first, glm::vec2 second) {
    grip->held = g.rb.get();
    grip->first = first;
    grip->second = second;
    g.onFirstPointDown(first);
    g.onSecondPointDown(second);
  }
};

// A tap sprays for the kind's burst (0.5 s flame, 0.1 s acid), counted as one shot, then the
// stream stops and its particles fly on.
TEST_F(StreamTest, ATapSpraysABurstOfTheKindsLength) {
  float y = 0;
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    RangedWeapon& g = gun(k.file, {0, y += 5});
    g.onClick({0, 0});
    const int burstFrames = static_cast<int>(k.burstSeconds * 60);
    frames(burstFrames - 2);
    EXPECT_TRUE(allEmitting(g, true)) << "the stream and its child emitters flow during the burst";
    frames(4);
    EXPECT_TRUE(allEmitting(g, false));
    EXPECT_GT(stream(g).particleCount(), 0u) << "what was sprayed finishes its flight";
    EXPECT_EQ(shots(k.name), 1);
  }
}

// Held fire flows from the first shot until the aiming finger lifts or the grab ends, however
// many times the fire timer calls, and keeps its loop sound playing meanwhile; neither gun
// recoils.
TEST_F(StreamTest, HeldFireFlowsUntilTheAimingFingerLiftsOrTheGrabEnds) {
  float y = 0;
  for (const Kind& k : kKinds) {
    for (const bool letGo : {false, true}) {
      SCOPED_TRACE(std::string(k.name) + (letGo ? " let go" : " finger up"));
      RangedWeapon& g = gun(k.file, {0, y += 5});
      const int64_t before = shots(k.name);
      aim(g, {0, y}, {5, y});
      frames(90);
      EXPECT_TRUE(allEmitting(g, true));
      EXPECT_EQ(shots(k.name) - before, 1) << "one stream, one shot";
      auto* sound =
          g.object().find(k.file == std::string("flame_thrower") ? "Burn" : "Spray")->getComponent<AudioSource>();
      EXPECT_TRUE(sound->isPlaying());
      EXPECT_LT(std::abs(g.rb->angularVelocity()), 1.0f) << "no recoil";
      if (letGo) {
        grip->held = nullptr;  // the hand lets go
        g.endGrab({0, y});
      } else {
        g.onSecondPointUp({5, y});
      }
      frames(1);
      EXPECT_TRUE(allEmitting(g, false));
      EXPECT_FALSE(sound->isPlaying());
      EXPECT_GT(stream(g).particleCount(), 0u);
    }
  }
}

// The start speed follows the speed setting (15 for flame, 10 or 11 for acid, at 100 %); the
// stream's scale follows the size setting.
TEST_F(StreamTest, SpeedAndSizeFollowTheSettings) {
  struct Case {
    const char* file;
    float speedPercent, sizePercent;
    float lowest, highest;  // the start speeds it may pick
  } cases[] = {{"flame_thrower", 200, 150, 30, 30},
               {"flame_thrower", 50, 100, 7.5f, 7.5f},
               {"acid_gun", 200, 50, 20, 22},
               {"acid_gun", 100, 100, 10, 11}};
  float y = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.speedPercent));
    RangedWeapon& g = gun(c.file, {0, y += 5});
    g.setBulletSpeed(c.speedPercent);
    g.setBulletSize(c.sizePercent);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 20; ++i) {
      g.singleShoot();
      const FloatRange s = stream(g).startSpeed;
      EXPECT_EQ(s.min, s.max);
      EXPECT_TRUE(s.min == c.lowest || s.min == c.highest) << s.min;
      sawLow |= s.min == c.lowest;
      sawHigh |= s.min == c.highest;
      frames(1);
    }
    EXPECT_TRUE(sawLow && sawHigh) << "the acid picks 10 and 11 alike";
    EXPECT_FLOAT_EQ(stream(g).transform().localScale().x, c.sizePercent / 100);
    EXPECT_FLOAT_EQ(stream(g).transform().localScale().z, c.sizePercent / 100);
  }
}

// Fired again right after it stopped, the acid gun does not restart its stream until its last
// drops have gone; then it does.
TEST_F(StreamTest, TheAcidGunRestartsOnlyOnceItsDropsHaveGone) {
  WaterGun& g = gun<WaterGun>("acid_gun");
  g.shoot();
  frames(20);
  g.stopShoot();
  g.shoot();
  EXPECT_FALSE(g.acidParticle->isEmitting());
  frames(90);  // the longest drop lives 1.1 s
  ASSERT_FALSE(g.acidParticle->isPlaying());
  g.shoot();
  EXPECT_TRUE(g.acidParticle->isEmitting());
  EXPECT_EQ(shots("WaterGun"), 2);
}

// Flame on a man's head sets it burning; acid eats it; flame sets off what fire
// sets off on every report, body part or not, and acid does not.
TEST_F(StreamTest, FlameBurnsAndIgnitesAcidCorrodes) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    RagdollController& man = spawn("man", {3, 0});
    const glm::vec2 head = part(man, "Head").getComponent<Collider>()->bounds().center();
    RangedWeapon& g = gun(k.file, {0, head.y});
    SceneObject& tank = wall({3, head.y - 4}, {0.6f, 1});
    CountingFuel& fuel = tank.addComponent<CountingFuel>();
    RangedWeapon& low = gun(k.file, {0, head.y - 4});
    g.singleShoot();
    low.singleShoot();
    frames(30);
    BodyTextureHandle& paint = painter(part(man, "Head"));
    if (std::string(k.name) == "FlameThrower") {
      EXPECT_TRUE(paint.isFiring);
      EXPECT_GT(fuel.activations, 1) << "once per report";
    } else {
      EXPECT_TRUE(paint.acidApplied);
      EXPECT_FALSE(paint.isFiring);
      EXPECT_EQ(fuel.activations, 0);
    }
    for (SceneObject* o : {&man.object(), &g.object(), &tank, &low.object()}) engine.destroy(*o);
    frames(1);
  }
}

}  // namespace
}  // namespace bb::game
