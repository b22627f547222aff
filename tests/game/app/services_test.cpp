/*
 * Checks the game's single-instance services and the scene behaviour built on them by driving a
 * real engine frame by frame and reading the results. The early tests assemble small scenes by
 * hand, often under an inactive parent so that references are wired before creation hooks run. The
 * later ones load the whole sandbox through a fixture and act on it with injected keys and taps.
 * Time moves only when a test runs frames, so the frame counts and step lengths decide the
 * expected values.
 */
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_text.h"
#include "game/app/game_references.h"
#include "game/app/sound_player.h"
#include "game/app/ui_controller.h"
#include "game/body/player_prefs.h"
#include "game/interaction/toast_message.h"
#include "game/ragdoll/ragdoll_controller.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace bb::game {
namespace {

class Service : public ServiceOf<Service> {
  BB_COMPONENT(Service)
 public:
  // Static, so the count outlives any one engine; a test must zero it before relying on it.
  static inline int initializations = 0;
  void onInitialize() override { ++initializations; }
};

// Looks the service up from its own creation hook, before the service's creation has run.
class EarlyAsker : public Component {
  BB_COMPONENT(EarlyAsker)
 public:
  Service* found = nullptr;
  void onCreate() override { found = Service::instance(engine()); }
};

TEST(GameServiceTest, AnEarlyLookupInitialisesOnceAndADuplicateIsRefused) {
  Engine engine;
  Service::initializations = 0;
  // Capturing starts before anything is created, so the refusal and the failed lookup are both
  // recorded for the checks below.
  log::Capture cap;
  SceneObject& root = engine.createObject("root");
  // The inactive parent holds back the creation hooks until both components exist. The asker is
  // added first, so its hook looks for a service whose own creation is still to come.
  root.setActive(false);
  auto& asker = engine.createObject("asker", &root).addComponent<EarlyAsker>();
  auto& first = engine.createObject("service", &root).addComponent<Service>();
  root.setActive(true);
  EXPECT_EQ(asker.found, &first);
  EXPECT_EQ(Service::initializations, 1);  // not again at its own creation
  EXPECT_TRUE(first.initialized());

  auto& second = engine.createObject("copy").addComponent<Service>();
  EXPECT_TRUE(cap.contains("a second Service on 'copy' is refused"));
  EXPECT_FALSE(second.initialized());
  EXPECT_EQ(Service::instance(engine), &first);

  // Destroying the registered one clears it; the next lookup searches again and finds the copy.
  engine.destroy(first.object());
  engine.runFrame(0);
  // existing() reports only what is registered, so it stays empty here even though the copy is in
  // the scene; instance() on the next line does the searching.
  EXPECT_FALSE(Service::existing(engine));
  EXPECT_EQ(Service::instance(engine), &second);
  // The refused copy was never initialised, so being found by the lookup is what raises the count
  // from 1 to 2.
  EXPECT_EQ(Service::initializations, 2);

  engine.destroy(second.object());
  engine.runFrame(0);
  EXPECT_EQ(Service::instance(engine), nullptr);
  EXPECT_TRUE(cap.contains("no Service in the scene"));
}

struct HudTest : ::testing::Test {
  ::bb::test::TempDir tempDir_{"hud"};
  // Must stay declared after tempDir_, which it is initialised from. Destruction runs in reverse,
  // so the engine is gone before the directory object.
  std::filesystem::path dir = tempDir_.path();
  Engine engine;
  UiController* hud = nullptr;
  HudTest() {
    PlayerPrefs::of(engine).open(dir / "settings.json");
    SceneObject& o = engine.createObject("hud");
    // Keeps the controller from starting until its text reference is set.
    o.setActive(false);
    auto& text = engine.createObject("count", &o).addComponent<UiText>();
    hud = &o.addComponent<UiController>();
    hud->characterCountText = &text;
    o.setActive(true);
  }
};

TEST_F(HudTest, CountsLiveCharactersAndRemovesEachOnce) {
  std::vector<RagdollController*> r;
  for (int i = 0; i < 3; ++i) r.push_back(&engine.createObject("man").addComponent<RagdollController>());
  engine.runFrame(0.02f);
  EXPECT_EQ(hud->characterCountText->text, "Characters: 3/5");
  // No frame runs before the next check: the death itself must update the label.
  r[0]->die();
  EXPECT_EQ(hud->characterCountText->text, "Characters: 2/5");
  engine.destroy(r[0]->object());  // died, then destroyed: removed only once
  engine.runFrame(0.02f);
  EXPECT_EQ(hud->characterCountText->text, "Characters: 2/5");
  EXPECT_EQ(hud->liveCharacters(), 2);
}

TEST_F(HudTest, TheCoinBalanceLivesInTheSettingsStore) {
  auto& refs = engine.createObject("refs").addComponent<GameReferences>();
  EXPECT_EQ(refs.currentCoin(), 0);
  refs.setCurrentCoin(42);
  EXPECT_EQ(PlayerPrefs::of(engine).getInt("CURRENTCOIN"), 42);
  // A separate store opened on the same file sees the 42, so the balance has reached the disk and
  // not just memory.
  SettingsStore again(dir / "settings.json");
  EXPECT_EQ(again.getInt("CURRENTCOIN"), 42);
}

TEST(SoundPlayerTest, BodyHitsAreAtLeastATenthOfASecondApart) {
  Engine engine;
  AudioSystem& audio = engine.system<AudioSystem>();
  audio.openDevice(true);
  audio.loadClips();
  SceneObject& o = engine.createObject("sound");
  auto& src = engine.createObject("fx", &o).addComponent<AudioSource>();
  auto& player = o.addComponent<SoundPlayer>();
  player.fxAudioSource = &src;
  // 0.05 s steps: the hit after 0.05 s is dropped, the one after 0.15 s plays.
  for (int i = 0; i < 3; ++i) engine.runFrame(0.05f);
  // The clock already stands at 0.15 s here, so the first hit is not held back by the minimum gap.
  player.playBodyHit("body_hit");
  engine.runFrame(0.05f);
  player.playBodyHit("body_hit");
  engine.runFrame(0.05f);
  engine.runFrame(0.05f);
  // 0.15 s after the hit that played but 0.10 s after the dropped one. The expected count of 2 is
  // the first and third hits.
  player.playBodyHit("body_hit");
  EXPECT_EQ(audio.playCountOf("body_hit"), 2);
  // A second player is a duplicate of the run's one and removes itself.
  auto& dup = engine.createObject("sound2").addComponent<SoundPlayer>();
  // The tracking reference turns false once the object is destroyed, whereas dup itself would
  // dangle after the frame.
  Ref<SceneObject> dupObj(&dup.object());
  engine.runFrame(0.02f);
  EXPECT_FALSE(dupObj);
  EXPECT_EQ(SoundPlayer::existing(engine), &player);
}

TEST(ToastTest, ANewMessageRestartsTheFadeAtFullOpacity) {
  Engine engine;
  SceneObject& o = engine.createObject("toast");
  SceneObject& panel = engine.createObject("panel", &o);
  auto& group = panel.addComponent<UiCanvasGroup>();
  auto& text = engine.createObject("text", &panel).addComponent<UiText>();
  panel.setActive(false);
  auto& toast = o.addComponent<ToastMessage>();
  toast.toastPanel = &panel;
  toast.toastGroup = &group;
  toast.toastMessage = &text;
  // Gives the engine a frame time of 0.1 before the first message, which takes that amount off at
  // once: 1.0 becomes 0.9, and six more frames leave 0.3.
  engine.runFrame(0.1f);
  // The fade takes one frame's time off at once, then one each frame.
  toast.sendToastMessage("first");
  EXPECT_TRUE(panel.activeSelf());
  for (int i = 0; i < 6; ++i) engine.runFrame(0.1f);
  EXPECT_NEAR(group.alpha, 0.3f, 1e-4);
  toast.sendToastMessage("second");
  EXPECT_EQ(text.text, "second");
  EXPECT_NEAR(group.alpha, 0.9f, 1e-4);
  // From 0.9, eight frames leave about 0.1. Had the old fade gone on from 0.3, the panel would
  // have closed after about three.
  for (int i = 0; i < 8; ++i) engine.runFrame(0.1f);
  EXPECT_TRUE(panel.activeSelf());  // a full second for the new message
  for (int i = 0; i < 3; ++i) engine.runFrame(0.1f);
  EXPECT_FALSE(panel.activeSelf());
}

}  // namespace
}  // namespace bb::game

#include "game/app/app_keys.h"
#include "game/interaction/item_bar_controller.h"
#include "tests/game/sandbox_fixture.h"

namespace bb::game {
namespace {

struct StartupTest : testing::SandboxFixture {};

TEST_F(StartupTest, AnUnreadableSettingsFileIsKeptAsideAndThePlayerToldOnce) {
  { std::ofstream(dir / "broken.json") << "{ not json"; }
  // The temporary stream above closes at the end of its statement, so the broken text is on disk
  // before it is read. Opening precedes the sandbox load, so the failure is already known when the
  // scene's toast appears.
  PlayerPrefs::of(engine).open(dir / "broken.json");
  loadSandbox(0);
  frames(20);
  // Stops the test here if there is no toast, since the next line dereferences it.
  ASSERT_NE(ToastMessage::existing(engine), nullptr);
  EXPECT_EQ(ToastMessage::existing(engine)->toastMessage->text, SettingsNotice::kMessage);
  bool keptAside = false;
  // rfind with position 0 can match only at the start, making it a prefix test; whatever follows
  // the prefix in the name is ignored.
  for (auto& f : std::filesystem::directory_iterator(dir))
    keptAside |= f.path().filename().string().rfind("broken.json.bad-", 0) == 0;
  EXPECT_TRUE(keptAside);
  EXPECT_EQ(PlayerPrefs::of(engine).getInt("CURRENT_MAP"), 0);  // play goes on with defaults
}

TEST_F(StartupTest, EscapeQuits) {
  loadSandbox(0);
  input().injectKey(SDLK_ESCAPE, true);
  // The injected key takes effect when a frame processes input.
  frames(1);
  EXPECT_TRUE(engine.quitRequested());
}

}  // namespace
}  // namespace bb::game

namespace bb::game {
namespace {

TEST_F(StartupTest, ResetReloadsTheMapEmptyAndRestartsTheClock) {
  loadSandbox(0);
  ItemBarController* bar = ItemBarController::instance(engine);
  (void)bar;
  tapWorld({0, 3.5f});  // the default character
  frames(60);
  EXPECT_EQ(UiController::existing(engine)->liveCharacters(), 1);
  // Shows the clock has run well past the 0.5 limit used after the reset, so that later check can
  // pass only if the clock restarted.
  EXPECT_GT(UiController::existing(engine)->levelPlayedTime, 0.9f);
  UiController::existing(engine)->resetScene();
  frames(15);
  // The controller is looked up afresh after the reload; a pointer kept from before could refer to
  // a destroyed object.
  ASSERT_TRUE(UiController::existing(engine));
  EXPECT_EQ(UiController::existing(engine)->liveCharacters(), 0);
  EXPECT_LT(UiController::existing(engine)->levelPlayedTime, 0.5f);
  int players = 0, men = 0;
  for (SceneObject* r : engine.roots()) {
    // Each comparison adds 0 or 1, counting root objects by exact name.
    players += r->name() == "SoundPlayer";
    men += r->name() == "Man";
  }
  EXPECT_EQ(players, 1);  // the run's sound player survived; the scene's copy removed itself
  EXPECT_EQ(men, 0);
  EXPECT_NE(ItemBarController::instance(engine), nullptr);
}

}  // namespace
}  // namespace bb::game
