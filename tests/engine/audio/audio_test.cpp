/*
 * Plays generated tones through AudioSource and AudioSystem and checks which voices sound, on
 * which channel and how loud. Most tests open the device in silent mode, where voices age with the
 * engine's frames, so timing is exact and needs no sound card; one test drives SDL_mixer through
 * its dummy output. played() keeps a record of each start in order, and the tests use it to find a
 * sound's channel and starting volume. The last tests load clips and sources from JSON.
 */
#include "engine/assets/template_library.h"
#include "engine/audio/audio_classes.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "tests/support/temp_dir.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace bb {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A clip of the given length: a plain tone, enough for timing and volume.
AudioClipPtr toneClip(const std::string& name, float seconds) {
  PcmClip pcm;
  // The sample count is length times rate, so the clip lasts as long as asked, apart from rounding
  // down to a whole sample.
  pcm.samples.resize(static_cast<std::size_t>(seconds * static_cast<float>(pcm.sampleRate)));
  for (std::size_t i = 0; i < pcm.samples.size(); ++i)
    pcm.samples[i] = static_cast<int16_t>(8000 * std::sin(static_cast<double>(i) * 0.05));
  return std::make_shared<AudioClip>(name, std::vector<PcmClip>{pcm});
}

// Opens the silent device and adds two clips whose lengths the tests count on: bang lasts 0.5 s,
// or 30 frames of kFrame, and hum 0.2 s, or 12 frames.
struct AudioFixture : ::testing::Test {
  Engine engine;
  AudioSystem& audio = engine.system<AudioSystem>();
  AudioSource* source = nullptr;
  AudioFixture() {
    audio.openDevice(true);
    audio.addClip(toneClip("bang", 0.5f));
    audio.addClip(toneClip("hum", 0.2f));
    source = &engine.createObject("speaker").addComponent<AudioSource>();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.runFrame(kFrame);
  }
};

using SilentDevice = AudioFixture;

TEST_F(SilentDevice, OneShotsOverlapOnTheirOwnChannelsAndEndWithTheirClip) {
  EXPECT_TRUE(audio.isOpen());
  EXPECT_TRUE(audio.isSilent());
  source->playOneShot("bang");
  frames(6);  // 0.1 s later the first is still sounding
  source->playOneShot("bang", 0.5f);
  EXPECT_EQ(audio.activeVoices(), 2);
  ASSERT_EQ(audio.played().size(), 2u);
  EXPECT_NE(audio.played()[0].channel, audio.played()[1].channel);
  EXPECT_FLOAT_EQ(audio.played()[1].volume, 0.5f);
  EXPECT_EQ(audio.playCountOf("bang"), 2);

  // The sounds started at 0 s and 0.1 s, so they end at 0.5 s and 0.6 s. After 6 + 27 = 33 frames
  // it is 0.55 s, and 12 more frames make 0.75 s. playCount still says 2, since it counts starts
  // and not live voices.
  frames(27);  // 0.55 s: the first has ended, the second has not
  EXPECT_EQ(audio.activeVoices(), 1);
  frames(12);
  EXPECT_EQ(audio.activeVoices(), 0);
  EXPECT_EQ(audio.playCount(), 2u);
}

TEST_F(SilentDevice, WhenEveryChannelIsBusyTheOldestOneShotMakesRoom) {
  source->loop = true;
  source->clip = "hum";
  source->play();  // the oldest voice, but looping: kept
  // With the hum this asks for one voice more than there are channels, so the last one-shot has to
  // take a channel from another. played()[0] is the hum, which makes played()[1] the first
  // one-shot.
  for (int i = 0; i < AudioSystem::kChannels; ++i) source->playOneShot("bang");
  EXPECT_EQ(audio.activeVoices(), AudioSystem::kChannels);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(audio.playCount(), static_cast<uint64_t>(AudioSystem::kChannels + 1));
  // The 32nd one-shot took the channel of the first one-shot.
  EXPECT_EQ(audio.played().back().channel, audio.played()[1].channel);
}

TEST_F(SilentDevice, PlayRestartsTheSourcesOwnVoiceWhichStopsWithTheSourceButOneShotsPlayOut) {
  source->clip = "hum";
  source->loop = true;
  source->play();
  source->play();
  EXPECT_EQ(audio.activeVoices(), 1);  // restarted, not doubled
  source->playOneShot("bang");
  frames(15);  // 0.25 s: the looping hum outlasts its 0.2 s clip
  EXPECT_TRUE(source->isPlaying());
  engine.destroy(source->object());
  // The destroyed source is gone after this frame, taking its looping hum along. The bang has then
  // played 16 frames, about 0.27 s; 20 more bring it to 0.6 s, past its end.
  frames(1);
  EXPECT_EQ(audio.activeVoices(), 1);  // the 0.5 s bang plays on
  frames(20);
  EXPECT_EQ(audio.activeVoices(), 0);
}

TEST_F(SilentDevice, PlayOnAwakeAndDisablingStopTheClip) {
  SceneObject& o = engine.createObject("radio");
  // The object is switched off before the component is added, so the fields can be set before it
  // wakes; otherwise playOnAwake would be read too early.
  o.setActive(false);
  auto& s = o.addComponent<AudioSource>();
  s.clip = "hum";
  s.loop = true;
  s.playOnAwake = true;
  EXPECT_EQ(audio.activeVoices(), 0);
  o.setActive(true);
  EXPECT_TRUE(s.isPlaying());
  o.setActive(false);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(audio.activeVoices(), 0);
}

// The error is logged once per name, not once per call, so a sound asked for every frame cannot
// flood the log.
TEST_F(SilentDevice, UnknownClipsAreOneErrorEachAndPlayNothing) {
  log::Capture logged;
  source->playOneShot("nope");
  source->playOneShot("nope");
  source->clip = "nope";
  source->play();
  EXPECT_EQ(audio.playCount(), 0u);
  EXPECT_EQ(logged.count("no sound named 'nope'"), 1);
}

TEST(AudioMixerVolumes, DecibelsBecomeChannelGainsThroughTheGroupAndItsParent) {
  struct Case {
    float fxDb, masterDb, sourceVolume, expected;
  };
  // Gain is 10^(dB / 20), so -6.0206 dB is 0.5 and -20 dB is 0.1. Group, master and source
  // multiply: 0.1 * 0.8 = 0.08, and 0.5 * 0.5 = 0.25.
  const Case cases[] = {
      {0, 0, 1, 1},    {-6.0206f, 0, 1, 0.5f}, {-20, 0, 0.8f, 0.08f}, {-6.0206f, -6.0206f, 1, 0.25f},
      {-80, 0, 1, 0},  {-200, 0, 1, 0},  // clamped to -80: silence
      {12, 0, 1, 1},                     // clamped to 0 dB: never louder than full level
      {0, 0, 1.7f, 1},                   // a source volume above 1 is full level
  };
  for (const Case& c : cases) {
    Engine engine;
    AudioSystem& audio = engine.system<AudioSystem>();
    audio.openDevice(true);
    audio.addClip(toneClip("bang", 1));
    auto& s = engine.createObject("s").addComponent<AudioSource>();
    s.volume = c.sourceVolume;
    // Levels are set before the sound starts, because the record compared below holds the volume
    // at its start.
    ASSERT_TRUE(audio.mixer().setFloat("fxVolume", c.fxDb));
    ASSERT_TRUE(audio.mixer().setFloat("masterVolume", c.masterDb));
    s.playOneShot("bang");
    ASSERT_EQ(audio.played().size(), 1u);
    EXPECT_NEAR(audio.played()[0].volume, c.expected, 1e-4) << c.fxDb << " dB, master " << c.masterDb << " dB";
  }
}

TEST(AudioMixerVolumes, ParametersClampReadBackAndUnknownNamesAreRefused) {
  AudioMixer m;
  float db = 1;
  EXPECT_TRUE(m.getFloat("buttonVolume", db));
  EXPECT_EQ(db, 0);
  EXPECT_TRUE(m.setFloat("buttonVolume", -100));
  EXPECT_TRUE(m.getFloat("buttonVolume", db));
  EXPECT_EQ(db, -80);
  // NaN is accepted without an error, but the value read back is still -80, so it never reaches a
  // gain.
  EXPECT_TRUE(m.setFloat("buttonVolume", NAN));
  EXPECT_TRUE(m.getFloat("buttonVolume", db));
  EXPECT_EQ(db, -80);
  EXPECT_FALSE(m.setFloat("fxvolume", -3));  // names are exact
  EXPECT_FALSE(m.getFloat("loudness", db));
  EXPECT_FLOAT_EQ(m.groupGain("FX"), 1);  // the refused set changed nothing
  // The logarithm of 0 has no finite value, so zero gain maps to the -80 floor, which counts as
  // silence.
  EXPECT_EQ(AudioMixer::gainToDb(0), -80);
  EXPECT_NEAR(AudioMixer::gainToDb(0.5f), -6.0206f, 1e-3);
  EXPECT_NEAR(AudioMixer::dbToGain(AudioMixer::gainToDb(0.3f)), 0.3f, 1e-5);
}

TEST_F(SilentDevice, PlayingVoicesFollowTheMixerAndTheSourceVolume) {
  auto& button = engine.createObject("button").addComponent<AudioSource>();
  button.group = "Button";
  for (AudioSource* s : {source, &button}) {
    s->clip = "hum";
    s->loop = true;
    s->play();
  }
  const int fxChannel = audio.played()[0].channel, buttonChannel = audio.played()[1].channel;
  audio.mixer().setFloat("fxVolume", -20);  // applies at once, not at the next frame
  EXPECT_NEAR(audio.channelVolume(fxChannel), 0.1f, 1e-4);
  // Unlike a mixer change, a new source volume is picked up when the next frame runs: 0.1 * 0.5 =
  // 0.05.
  source->volume = 0.5f;
  frames(1);
  EXPECT_NEAR(audio.channelVolume(fxChannel), 0.05f, 1e-4);
  EXPECT_NEAR(audio.channelVolume(buttonChannel), 1.0f, 1e-4);  // the button group is untouched
  audio.mixer().setFloat("buttonVolume", -80);
  EXPECT_EQ(audio.channelVolume(buttonChannel), 0.0f);
}

// The real SDL_mixer path, on SDL's dummy output (no sound card needed).
TEST(RealDevice, ChunksAreConvertedAndChannelVolumesSetOnTheMixer) {
  // SDL picks its driver when audio is opened, so this has to be set before openDevice.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Engine engine;
  AudioSystem& audio = engine.system<AudioSystem>();
  if (!audio.openDevice(false)) GTEST_SKIP() << "SDL's dummy audio driver is not available";
  EXPECT_FALSE(audio.isSilent());
  audio.addClip(toneClip("bang", 0.5f));
  audio.mixer().setFloat("fxVolume", -6.0206f);
  auto& s = engine.createObject("s").addComponent<AudioSource>();
  s.playOneShot("bang");
  s.playOneShot("bang");
  ASSERT_EQ(audio.played().size(), 2u);
  for (const auto& rec : audio.played()) {
    EXPECT_EQ(Mix_Playing(rec.channel), 1);
    // A volume of -1 only asks for the current one. SDL_mixer's full level is 128, so a gain of
    // 0.5 gives 64.
    EXPECT_EQ(Mix_Volume(rec.channel, -1), 64);
    // Half a second at 44100 Hz is 22050 sample frames, each with 2 channels of 2 bytes, so 88200
    // bytes in all.
    EXPECT_EQ(Mix_GetChunk(rec.channel)->alen, static_cast<Uint32>(22050 * 2 * 2));  // stereo 16-bit
  }
  audio.mixer().setFloat("masterVolume", -80);
  EXPECT_EQ(Mix_Volume(audio.played()[0].channel, -1), 0);
  audio.closeDevice();
  EXPECT_FALSE(audio.isOpen());
  // Only one engine can hold the device; a second plays silently instead of failing.
  Engine other;
  EXPECT_TRUE(audio.openDevice(false));
  EXPECT_FALSE(other.system<AudioSystem>().openDevice(false));
  EXPECT_TRUE(other.system<AudioSystem>().isSilent());
}

TEST(ClipLibrary, LoadsTheGamesRecipesByNameAndNamesTheFileOfABadOne) {
  Engine engine;
  AudioSystem& audio = engine.system<AudioSystem>();
  audio.loadClips(std::string(BONEBOX_SOURCE_DIR) + "/assets/sounds");
  AudioClipPtr click = audio.clip("button_click");
  ASSERT_NE(click, nullptr);
  EXPECT_GT(click->length(), 0.01f);
  EXPECT_EQ(click->variantCount(), 1);  // interface sounds do not vary

  test::TempDir dir;
  // ping is complete, while pong in b.json lacks its frequency. Files are read with a.json first,
  // so ping is already there when b.json throws, and it stays.
  std::ofstream(dir.path() / "a.json")
      << R"({"sounds": {"ping": {"layers": [{"wave": "sine", "freq": 880, "duration": 0.1}]}}})";
  std::ofstream(dir.path() / "b.json") << R"({"sounds": {"pong": {"layers": [{"wave": "sine", "duration": 0.1}]}}})";
  try {
    audio.loadClips(dir.path().string());
    ADD_FAILURE() << "a recipe without a frequency was accepted";
  } catch (const AssetError& e) {
    EXPECT_NE(e.file.find("b.json"), std::string::npos) << e.what();
  }
  EXPECT_NE(audio.clip("ping"), nullptr);  // files before the bad one stay loaded
  EXPECT_THROW(audio.loadClips((dir.path() / "missing").string()), AssetError);
}

TEST(AudioTemplates, ASourceFromATemplatePlaysOnAwakeWithItsFields) {
  // The class has to be registered before the template is loaded, or the type name "AudioSource"
  // would be unknown.
  registerAudioClasses();
  Engine engine;
  AudioSystem& audio = engine.system<AudioSystem>();
  audio.openDevice(true);
  audio.addClip(toneClip("siren", 0.3f));
  TemplateLibrary& templates = engine.system<TemplateLibrary>();
  const SceneObject& proto = templates.loadFromText(R"({
    "name": "Alarm",
    "components": [{"type": "AudioSource", "clip": "siren", "volume": 0.25, "loop": true, "playOnAwake": true,
                    "group": "Button"}]
  })",
                                                    "alarm.json");
  // The level must be set before instantiate, since playOnAwake starts the sound inside that call,
  // before any frame runs. The expected volume is 0.25 * 0.5 = 0.125.
  audio.mixer().setFloat("buttonVolume", -6.0206f);
  SceneObject& alarm = engine.instantiate(proto);
  ASSERT_EQ(audio.played().size(), 1u);
  EXPECT_EQ(audio.played()[0].group, "Button");
  EXPECT_TRUE(audio.played()[0].loop);
  EXPECT_NEAR(audio.played()[0].volume, 0.125f, 1e-4);
  EXPECT_TRUE(alarm.getComponent<AudioSource>()->isPlaying());
}

}  // namespace
}  // namespace bb
