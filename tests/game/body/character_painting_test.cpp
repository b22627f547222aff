// Painting on real characters: every segment of the four templates paints into its own picture,
// fire and acid detach and destroy segments through their body parts, and a headless screenshot
// of a frozen, a burning and a dissolving character shows frost, fire and acid.
#include "engine/render/camera.h"
#include "engine/render/offscreen_target.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/renderer.h"
#include "tests/game/body/body_part_fixture.h"
#include "tests/game/sandbox_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>

namespace bb::game {
namespace {

class CharacterPainting : public testing::CharacterFixture {
 protected:
  CharacterPainting() { useBodyEffectTemplates(*refs); }
  // Frames of 1/8 s of game time (the clock four times faster), which add up exactly.
  void scaledSeconds(double s) {
    engine.time().timeScale = 4;
    const double end = engine.time().time + s - 1e-6;
    while (engine.time().time < end) engine.runFrame(1 / 32.0f);
  }
  static std::vector<BodyPart*> segments(RagdollController& c) {
    return c.object().getComponentsInChildren<BodyPart>(true);
  }
};

TEST_F(CharacterPainting, EverySegmentOfEveryCharacterPaintsIntoAPictureOfItsOwn) {
  for (const char* name : {"man", "woman", "robot", "golem"}) {
    RagdollController& c = spawn(name);
    std::vector<BodyPart*> parts = segments(c);
    EXPECT_EQ(parts.size(), 12u) << name;
    for (BodyPart* p : parts) {
      BodyTextureHandle* h = p->textureHandle.get();
      ASSERT_NE(h, nullptr) << name << " " << p->name();
      EXPECT_TRUE(h->ready()) << name << " " << p->name();
      EXPECT_GE(h->cutColors.size(), 2u) << name << " " << p->name();
      EXPECT_FALSE(h->fireColors.empty()) << name << " " << p->name();
      EXPECT_FALSE(h->acidColors.empty()) << name << " " << p->name();
      // Not the library's art, which every character of this kind shares.
      EXPECT_NE(h->spriteTexture(), h->maskedTexture.get()) << name << " " << p->name();
      // Within the limb-width rule, so the 6 x 6 stamp is a cut and not a blot.
      EXPECT_GE(h->width, 16) << name << " " << p->name();
    }
    engine.destroy(c.object());
    frames(1);
  }
}

TEST_F(CharacterPainting, ABurningForearmFallsOffAtFiftySecondsHurtingTheUpperArmThenIsDestroyed) {
  RagdollController& c = spawn("man");
  BodyPart& forearm = part(c, "LeftLowerArm");
  BodyPart& upper = part(c, "LeftUpperArm");
  Ref<SceneObject> gone = &forearm.object();
  const int before = woundPixels(upper);
  forearm.affectHot();
  EXPECT_TRUE(c.isAlive);  // an arm is not vital
  scaledSeconds(50 - 0.125);
  ASSERT_TRUE(gone);
  EXPECT_NE(forearm.getComponent<HingeJoint2D>(), nullptr);
  EXPECT_TRUE(in<BodyPartFullState>(upper));
  scaledSeconds(0.125);
  EXPECT_EQ(forearm.getComponent<HingeJoint2D>(), nullptr);
  EXPECT_FALSE(in<BodyPartFullState>(upper)) << "the upper arm takes 100 where the forearm hung";
  EXPECT_GT(woundPixels(upper), before);
  scaledSeconds(4);
  EXPECT_FALSE(gone) << "destroyed 1 to 4 s after it fell";
}

TEST_F(CharacterPainting, AcidOnTheHeadTakesItOffAtTwentyFiveSecondsAndTheCharacterDies) {
  RagdollController& c = spawn("woman");
  BodyPart& head = part(c, "Head");
  ASSERT_TRUE(head.requireForAlive);
  head.acidAttack();
  scaledSeconds(25 - 0.125);
  EXPECT_TRUE(c.isAlive) << "acid does not kill by itself";
  EXPECT_NE(head.getComponent<HingeJoint2D>(), nullptr);
  scaledSeconds(0.125);
  EXPECT_EQ(head.getComponent<HingeJoint2D>(), nullptr);
  EXPECT_FALSE(c.isAlive) << "losing the head does";
}

TEST_F(CharacterPainting, AFrozenForearmHoldsItsElbowUntilItThaws) {
  RagdollController& c = spawn("robot");
  BodyPart& forearm = part(c, "LeftLowerArm");
  HingeJoint2D& elbow = *forearm.getComponent<HingeJoint2D>();
  Rigidbody2D& body = *forearm.getComponent<Rigidbody2D>();
  const float lower = elbow.lowerAngle, upper = elbow.upperAngle;
  forearm.affectIce();
  const float held = elbow.jointAngle();
  // Twisted hard for half a second, it stays where it froze.
  for (int i = 0; i < 30; ++i) {
    body.addTorque(4, ForceMode::Impulse);
    frames(1);
  }
  EXPECT_NEAR(elbow.jointAngle(), held, 2.0f);
  forearm.textureHandle->iceExit();
  EXPECT_EQ(elbow.lowerAngle, lower);
  EXPECT_EQ(elbow.upperAngle, upper);
  for (int i = 0; i < 30; ++i) {
    body.addTorque(4, ForceMode::Impulse);
    frames(1);
  }
  EXPECT_GT(std::abs(elbow.jointAngle() - held), 5.0f) << "thawed, the elbow turns again";
}

// ---------------------------------------------------------------- the screenshot

struct Band {
  int frost = 0, fire = 0, acid = 0;
};

TEST_F(CharacterPainting, AHeadlessScreenshotShowsFrostFireAndAcidSideBySide) {
  OffscreenTarget target;
  Renderer& renderer = engine.system<Renderer>();
  ASSERT_TRUE(target.open(600, 400) && target.attachTo(renderer)) << target.error();
  SceneObject& camObj = engine.createObject("Camera");
  camObj.transform().setPosition(glm::vec3(0, 0.95f, Camera::kDefaultZ));
  Camera& cam = camObj.addComponent<Camera>();
  cam.orthographicSize = 1.1f;
  cam.backgroundColor = Color::rgba8(96, 118, 140);

  RagdollController& frozen = spawn("man", {-0.9f, 0});
  RagdollController& burning = spawn("man", {0, 0});
  RagdollController& eaten = spawn("man", {0.9f, 0});
  for (BodyPart* p : segments(frozen)) p->affectIce();
  for (BodyPart* p : segments(burning)) p->affectHot();
  for (BodyPart* p : segments(eaten)) p->acidAttack();
  frames(330);  // 5.5 s: two acid passes, flames and frost glints under way

  const PixelImage shot = renderer.readPixels();
  ASSERT_EQ(shot.width, 600);
  const std::string path = (::bb::test::shotsDir("painting") / "characters.png").string();
  std::string error;
  ASSERT_TRUE(renderer.savePng(path, &error)) << error;
  RecordProperty("screenshot", path);

  // Each character stands in a band of the picture; count the pixels that read as frost (pale
  // cyan), fire (orange to yellow) and acid (green) in each.
  auto bandOf = [&](float worldX) {
    Band b;
    const int x0 = static_cast<int>(cam.worldToScreenPoint({worldX - 0.3f, 0}).x);
    const int x1 = static_cast<int>(cam.worldToScreenPoint({worldX + 0.3f, 0}).x);
    for (int y = 0; y < shot.height; ++y)
      for (int x = std::max(0, x0); x < std::min(shot.width, x1); ++x) {
        const Color32 c = shot.at(x, y);
        b.frost += c.g >= 225 && c.b >= 225 && c.r < 225;
        b.fire += c.r >= 200 && c.g >= 50 && c.g <= 225 && c.b <= 110 && c.r > c.g + 20;
        b.acid += c.g >= c.r + 30 && c.g >= c.b + 40;
      }
    return b;
  };
  const Band ice = bandOf(-0.9f), fire = bandOf(0), acid = bandOf(0.9f);
  EXPECT_GT(ice.frost, 3000) << path;
  EXPECT_LT(ice.fire + ice.acid, ice.frost / 20) << path;
  EXPECT_GT(fire.fire, 1500) << path;
  EXPECT_LT(fire.frost + fire.acid, fire.fire / 10) << path;
  EXPECT_GT(acid.acid, 1500) << path;
  EXPECT_LT(acid.frost + acid.fire, acid.acid / 10) << path;
}

// The sandbox scene hands every segment its fire, acid and ice effects.
class SandboxPainting : public testing::SandboxFixture {};

TEST_F(SandboxPainting, SegmentsInTheSandboxWearFireAcidAndIceEffects) {
  loadSandbox();
  SceneObject* man = engine.instantiate(TemplateRef{"templates/characters/man.json"}, {0, 1}, 0);
  ASSERT_NE(man, nullptr);
  frames(2);
  BodyTextureHandle* arm = man->find("LeftLowerArm")->getComponent<BodyTextureHandle>();
  BodyTextureHandle* leg = man->find("LeftLowerLeg")->getComponent<BodyTextureHandle>();
  ASSERT_TRUE(arm && leg);
  arm->hotBody();
  leg->startIce();
  EXPECT_TRUE(arm->currentFireObject);
  EXPECT_TRUE(leg->currentIceParticle);
  arm->fireExit();
  arm->takeAcid();
  EXPECT_TRUE(arm->currentAcidObject);
  frames(30);
  // Half a second on, both are still there and give off their particles.
  for (SceneObject* effect : {arm->currentAcidObject.get(), leg->currentIceParticle.get()}) {
    ASSERT_NE(effect, nullptr);
    ParticleEmitter* emitter = effect->getComponent<ParticleEmitter>();
    ASSERT_NE(emitter, nullptr) << effect->name();
    EXPECT_GT(emitter->particleCount(), 0u) << effect->name();
  }
}

}  // namespace
}  // namespace bb::game
