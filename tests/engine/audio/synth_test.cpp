/*
 * Checks the sound synthesizer by rendering small recipes and measuring the samples, and the
 * recipe reader by feeding it JSON text. Rendering tests build a SoundRecipe from the helper
 * layers, pass it with a seed to synthesize and judge the PcmClip by length, peak, sign changes or
 * steps between samples, so they pin audible properties rather than exact waveforms. Parser tests
 * expect an AssetError whose file, key and reason point at the fault. Two tests join both halves:
 * they read the sound file in the source tree, damaged or whole, and render what comes out. The
 * tests share no state and can run in any order.
 */
#include "engine/audio/synth.h"
#include "tests/support/damaged_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace bb {
namespace {

// With no decay and a sustain of 1 the envelope is flat between a 5 ms attack and a 5 ms release,
// about 220 samples each at 44100 Hz. A 0.1 s tone therefore holds full level for 0.09 s, and
// measurements taken away from the edges need not allow for the fades.
SoundLayer tone(Wave wave, float freq, float duration) {
  SoundLayer l;
  l.wave = wave;
  l.frequency = freq;
  l.duration = duration;
  l.attack = 0.005f;
  l.decay = 0.0f;
  l.sustain = 1.0f;
  l.release = 0.005f;
  return l;
}

// Noise may have a frequency of 0, which a sine may not. Tests that want noise with a frequency
// set it afterwards, as lowNoise and bed do.
SoundLayer whiteNoise(float duration) {
  SoundLayer l = tone(Wave::Noise, 0.0f, duration);
  return l;
}

// The name ends up in error keys, so a fault in the first layer reads sounds.test.layers[0]. The
// source is left unset, and errors about such a recipe give the file as "(recipe)".
SoundRecipe recipeOf(std::vector<SoundLayer> layers) {
  SoundRecipe r;
  r.name = "test";
  r.layers = std::move(layers);
  return r;
}

// Works in int so that a sample of -32768 counts as 32768, a magnitude int16_t cannot hold. An
// empty clip gives 0.
int peakOf(const PcmClip& c) {
  int peak = 0;
  for (int16_t s : c.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

// Sign changes per second between from and to (seconds); twice the frequency for a clean tone.
double crossingsPerSecond(const PcmClip& c, double from, double to) {
  // The window must not be empty, since its width is the divisor. A clip that ends before the
  // window does is read only up to its last sample but still divided by the full width, so the
  // result comes out too low.
  const size_t a = static_cast<size_t>(from * c.sampleRate), b = static_cast<size_t>(to * c.sampleRate);
  long n = 0;
  // Zero counts as positive, so a run of silence adds no crossings. Starting at a + 1 keeps the i
  // - 1 read inside the window.
  for (size_t i = a + 1; i < b && i < c.samples.size(); ++i) n += (c.samples[i] >= 0) != (c.samples[i - 1] >= 0);
  return static_cast<double>(n) / (to - from);
}

// The largest jump the sound makes by itself, used as the yardstick for the jump at a loop's join.
// The subtraction is done in int, so even 32767 to -32768 gives 65535 without overflow.
int largestStep(const PcmClip& c) {
  int step = 0;
  for (size_t i = 1; i < c.samples.size(); ++i) step = std::max(step, std::abs(c.samples[i] - c.samples[i - 1]));
  return step;
}

// Mixes layers that can depend on the seed: noise with and without a frequency, crackle, and a
// sine whose pitch moves with the jitter. One seed must repeat sample for sample, while another
// changes the samples but not their number, so the jitter must leave the length alone.
TEST(SynthTest, SameSeedSameSamplesOtherSeedOtherNoise) {
  SoundLayer crackle = tone(Wave::Crackle, 200.0f, 0.3f);
  SoundLayer lowNoise = whiteNoise(0.3f);
  lowNoise.frequency = 800.0f;
  lowNoise.lowpass = 2000.0f;
  SoundRecipe r = recipeOf({whiteNoise(0.3f), crackle, lowNoise, tone(Wave::Sine, 300.0f, 0.2f)});
  r.pitchJitter = 0.1f;
  const PcmClip a = synthesize(r, 42), b = synthesize(r, 42), c = synthesize(r, 43);
  EXPECT_EQ(a.samples, b.samples);
  EXPECT_NE(a.samples, c.samples);
  ASSERT_EQ(a.samples.size(), c.samples.size());
}

// The length is the latest layer end, start plus duration, less the crossfade for a loop. Here
// late ends at 0.4 + 0.25 = 0.65 s and outlasts the 0.1 s tone, and the 1.0 s loop with a 0.1 s
// crossfade leaves 0.9 s, or 39690 samples at 44100 Hz.
TEST(SynthTest, LengthFollowsLayersAndSampleRate) {
  SoundLayer late = tone(Wave::Sine, 440.0f, 0.25f);
  late.start = 0.4f;
  SoundRecipe loop = recipeOf({whiteNoise(1.0f)});
  loop.loop = true;
  loop.crossfade = 0.1f;
  struct Case {
    const char* name;
    SoundRecipe recipe;
    int sampleRate;
    double seconds;
  };
  const Case cases[] = {
      {"one layer", recipeOf({tone(Wave::Sine, 440.0f, 0.5f)}), 44100, 0.5},
      {"longest layer wins", recipeOf({tone(Wave::Sine, 440.0f, 0.1f), late}), 44100, 0.65},
      {"other rate", recipeOf({tone(Wave::Square, 440.0f, 0.5f)}), 22050, 0.5},
      {"loop loses its crossfade", loop, 44100, 0.9},
  };
  for (const Case& c : cases) {
    const PcmClip clip = synthesize(c.recipe, 1, c.sampleRate);
    EXPECT_EQ(clip.sampleRate, c.sampleRate) << c.name;
    // One sample of slack covers rounding of seconds to whole samples.
    EXPECT_NEAR(static_cast<double>(clip.samples.size()), c.seconds * c.sampleRate, 1.0) << c.name;
    EXPECT_NEAR(clip.durationSeconds(), c.seconds, 1e-4) << c.name;
    // soundLength works from the recipe alone and has to agree with the rendered clip, so a change
    // to the length rule must reach both.
    EXPECT_NEAR(soundLength(c.recipe), c.seconds, 1e-4) << c.name;
  }
}

// Normalising has to work in both directions: four distorted square layers at volume 4 must come
// down to the peak, and a single sine at volume 0.01 must be raised to it. For a peak of 0.3 the
// loudest sample should be near 0.3 * 32767 = 9830.
TEST(SynthTest, PeakIsNormalisedWithinInt16) {
  SoundLayer loud = tone(Wave::Square, 110.0f, 0.3f);
  loud.volume = 4.0f;
  loud.distortion = 1.0f;
  SoundLayer quiet = tone(Wave::Sine, 440.0f, 0.3f);
  quiet.volume = 0.01f;
  for (float peak : {0.3f, 0.9f, 1.0f}) {
    for (const SoundRecipe& base : {recipeOf({loud, loud, loud, loud}), recipeOf({quiet})}) {
      SoundRecipe r = base;
      r.peak = peak;
      const PcmClip clip = synthesize(r, 7);
      EXPECT_NEAR(peakOf(clip), peak * 32767.0f, 1.0f) << "peak " << peak;
      // Needed beside the check above, whose slack of 1 would let 32768 through at peak 1.0, the
      // magnitude of the lowest int16_t value.
      EXPECT_LE(peakOf(clip), 32767);
    }
  }
}

TEST(SynthTest, EdgesAreSilentEvenForHarshLayers) {
  // Full-level noise and square with no attack or release asked for: the synth still fades each
  // layer in and out, so the clip starts and ends without a click.
  SoundLayer noise = whiteNoise(0.2f);
  noise.attack = 0.0f;
  noise.release = 0.0f;
  SoundLayer square = tone(Wave::Square, 3000.0f, 0.2f);
  square.attack = 0.0f;
  square.release = 0.0f;
  // Staggers the layers so that each edge of the clip tests one of them alone: the noise opens it
  // at 0 s, and the square closes it at 0.25 s after the noise has ended at 0.2 s.
  square.start = 0.05f;
  for (uint32_t seed : {1u, 2u, 3u}) {
    const PcmClip clip = synthesize(recipeOf({noise, square}), seed);
    // Stops the test here if the clip is too short, because front() and back() are undefined on an
    // empty vector.
    ASSERT_GT(clip.samples.size(), 100u);
    EXPECT_LE(std::abs(clip.samples.front()), 330) << "seed " << seed;  // within 1% of full scale
    EXPECT_LE(std::abs(clip.samples.back()), 330) << "seed " << seed;
  }
}

// The 0.08 s crossfade leaves 0.92 s of loop, in which a 97 Hz sine makes 89.24 cycles. The tone
// thus does not come back to its starting phase by itself, and it is the crossfade that has to
// make the ends meet.
TEST(SynthTest, LoopWrapsWithoutASeam) {
  SoundLayer bed = whiteNoise(1.0f);
  bed.frequency = 900.0f;
  bed.lowpass = 1200.0f;
  SoundRecipe r = recipeOf({bed, tone(Wave::Sine, 97.0f, 1.0f)});
  r.loop = true;
  r.crossfade = 0.08f;
  const PcmClip clip = synthesize(r, 5);
  // Playing the clip twice in a row must not step at the join more than the sound itself does
  // from one sample to the next.
  const int seam = std::abs(clip.samples.front() - clip.samples.back());
  EXPECT_LE(seam, largestStep(clip));
  EXPECT_GT(peakOf(clip), 0);
  // And the join is really mid-sound, not a fade through silence.
  EXPECT_GT(std::abs(clip.samples.front()) + std::abs(clip.samples.back()), 0);
}

// A 441 Hz wave changes sign 882 times a second, and the four shapes must agree on that. The
// window from 0.1 to 0.9 s avoids the fades, and the slack of 15 a second is 12 crossings over its
// 0.8 s.
TEST(SynthTest, WavesPlayTheirFrequencyAndSweep) {
  for (Wave w : {Wave::Sine, Wave::Square, Wave::Saw, Wave::Triangle}) {
    const PcmClip clip = synthesize(recipeOf({tone(w, 441.0f, 1.0f)}), 1);
    EXPECT_NEAR(crossingsPerSecond(clip, 0.1, 0.9), 882.0, 15.0) << "wave " << static_cast<int>(w);
  }
  SoundLayer sweep = tone(Wave::Sine, 200.0f, 1.0f);
  sweep.frequencyEnd = 800.0f;
  const PcmClip up = synthesize(recipeOf({sweep}), 1);
  // Halving turns crossings into hertz. Each window is 0.1 s wide, so it measures roughly the
  // pitch at its middle: 200 * 4^0.05 = 214 Hz for the first and 200 * 4^0.95 = 746 Hz for the
  // last.
  const double early = crossingsPerSecond(up, 0.0, 0.1) / 2, late = crossingsPerSecond(up, 0.9, 1.0) / 2;
  EXPECT_NEAR(early, 215.0, 25.0);  // exponential glide: about 200 * 4^0.05 on average
  EXPECT_NEAR(late, 745.0, 60.0);
  sweep.sweep = Sweep::Linear;
  const PcmClip linear = synthesize(recipeOf({sweep}), 1);
  // Halfway is where the two sweeps are easy to tell apart: linear gives (200 + 800) / 2 = 500 Hz,
  // while the exponential one would pass 200 * 4^0.5 = 400 Hz, far outside the slack.
  EXPECT_NEAR(crossingsPerSecond(linear, 0.45, 0.55) / 2, 500.0, 25.0);  // halfway is the mean
}

// A jitter of 0.1 allows 1000 Hz to move between 900 and 1100 Hz. The bounds add 5 Hz for counting
// error: over the 0.4 s window one crossing more or less shifts the result by 1.25 Hz.
TEST(SynthTest, PitchJitterStaysWithinItsRange) {
  SoundRecipe r = recipeOf({tone(Wave::Sine, 1000.0f, 0.5f)});
  r.pitchJitter = 0.1f;
  // Start values beyond any real pitch, so the first seed replaces both.
  double lowest = 1e9, highest = 0;
  for (uint32_t seed = 0; seed < 20; ++seed) {
    const double f = crossingsPerSecond(synthesize(r, seed), 0.05, 0.45) / 2;
    lowest = std::min(lowest, f);
    highest = std::max(highest, f);
  }
  EXPECT_GE(lowest, 895.0);
  EXPECT_LE(highest, 1105.0);
  EXPECT_GT(highest - lowest, 30.0);  // seeds really do give variants
}

// Uses the rate of sign changes as a simple measure of brightness: taking away high frequencies
// makes noise cross zero less often, taking away low ones more often. An argument of 0 leaves that
// filter out, so open is the unfiltered reference.
TEST(SynthTest, FiltersShapeTheSpectrum) {
  auto noiseWith = [](float lowpass, float highpass) {
    SoundLayer l = whiteNoise(0.5f);
    l.lowpass = lowpass;
    l.highpass = highpass;
    return crossingsPerSecond(synthesize(recipeOf({l}), 3), 0.05, 0.45);
  };
  const double open = noiseWith(0, 0), dark = noiseWith(500, 0), bright = noiseWith(0, 8000);
  EXPECT_LT(dark, open / 4);
  EXPECT_GT(bright, open);
  SoundLayer closing = whiteNoise(1.0f);
  closing.lowpass = 8000.0f;
  closing.lowpassEnd = 300.0f;
  const PcmClip c = synthesize(recipeOf({closing}), 3);
  // The lowpass glides from 8000 down to 300 Hz, so the same noise must cross zero far more often
  // near the start than near the end. Comparing two windows of one clip avoids relying on an
  // absolute rate.
  EXPECT_GT(crossingsPerSecond(c, 0.05, 0.15), 3 * crossingsPerSecond(c, 0.85, 0.95));
}

// The layers sound from 0 to 0.1 s and from 0.3 to 0.4 s. The loud windows stay 0.02 s clear of
// the layer edges and the silent one 0.01 s, so the fades do not blur the result.
TEST(SynthTest, LayerStartDelaysItsSound) {
  SoundLayer a = tone(Wave::Sine, 300.0f, 0.1f);
  SoundLayer b = tone(Wave::Sine, 300.0f, 0.1f);
  b.start = 0.3f;
  const PcmClip clip = synthesize(recipeOf({a, b}), 1);
  auto loudestIn = [&](double from, double to) {
    int m = 0;
    // Indexes without a bounds check, so the window must lie inside the 0.4 s clip. The 44100 has
    // to match the rate synthesize uses when none is passed.
    for (size_t i = static_cast<size_t>(from * 44100); i < static_cast<size_t>(to * 44100); ++i)
      m = std::max(m, std::abs(static_cast<int>(clip.samples[i])));
    return m;
  };
  EXPECT_GT(loudestIn(0.02, 0.08), 10000);
  // The gap must be exactly 0, so nothing such as an offset or background noise may be added
  // between layers.
  EXPECT_EQ(loudestIn(0.11, 0.29), 0);
  EXPECT_GT(loudestIn(0.32, 0.38), 10000);
}

TEST(SynthTest, InvalidRecipesBuiltInCodeAreRefused) {
  SoundRecipe noLayers = recipeOf({});
  SoundLayer negative = tone(Wave::Sine, 440.0f, -1.0f);
  SoundLayer nan = tone(Wave::Sine, std::nanf(""), 0.1f);
  SoundLayer huge = tone(Wave::Sine, 440.0f, 1e9f);
  struct Case {
    SoundRecipe recipe;
    std::string key;
  };
  const Case cases[] = {{noLayers, "sounds.test.layers"},
                        {recipeOf({negative}), "sounds.test.layers[0].duration"},
                        {recipeOf({nan}), "sounds.test.layers[0].freq"},
                        {recipeOf({huge}), "sounds.test.layers[0].duration"}};
  for (const Case& c : cases) {
    try {
      synthesize(c.recipe, 1);
      // Reached only when nothing was thrown. Without it a recipe that is wrongly accepted would
      // pass unnoticed.
      ADD_FAILURE() << c.key << ": no error";
    } catch (const AssetError& e) {
      EXPECT_EQ(e.file, "(recipe)");
      EXPECT_EQ(e.key, c.key) << e.what();
    }
  }
  // A sample rate of 0 is a bad argument rather than a bad recipe, hence a different exception
  // type. The recipe itself is valid, so nothing else can be the cause.
  EXPECT_THROW(synthesize(recipeOf({tone(Wave::Sine, 440.0f, 0.1f)}), 1, 0), std::invalid_argument);
}

// A file holding one sound "s" with one layer made of `fields`.
std::string fileWithLayer(const std::string& fields) {
  // The fields are pasted in as raw text, so a case can leave out a key, repeat one or give it the
  // wrong type. Faults in them are reported under sounds.s.layers[0].
  return R"({ "sounds": { "s": { "layers": [ { )" + fields + " } ] } } }";
}

TEST(SynthTest, BadRecipeFilesNameFileAndKey) {
  // A complete, valid layer body without braces or a trailing comma. Cases append one bad field to
  // it, which keeps that field the only fault.
  const std::string sine = R"("wave": "sine", "freq": 440, "duration": 0.2)";
  // The key must match exactly, while what need only occur somewhere in the reason, so messages
  // can be reworded around it.
  struct Case {
    const char* name;
    std::string text;
    std::string key;
    std::string what;
  };
  // Some limits depend on other fields. With the 0.2 s layer an attack of 0.5 or a release of 0.3
  // is longer than the sound, and a crossfade of 0.15 exceeds half of it, 0.1. A start of 15 plus
  // a duration of 20 ends at 35 s, past the limit of 30. Broken JSON has no key to name, so the
  // position takes its place: the text has 14 characters, and column 15 is just past its end.
  const Case cases[] = {
      {"not json", "{ \"sounds\": { ", "line 1, column 15", "not valid JSON"},
      {"root array", "[]", "", "expected an object"},
      {"unknown root key", R"({ "sounds": {}, "sound": {} })", "sound", "unknown key"},
      {"no sounds", R"({})", "sounds", "expected an object"},
      {"sound not object", R"({ "sounds": { "s": 3 } })", "sounds.s", "expected a sound object"},
      {"no layers", R"({ "sounds": { "s": { "peak": 0.5 } } })", "sounds.s.layers", "array of layers"},
      {"empty layers", R"({ "sounds": { "s": { "layers": [] } } })", "sounds.s.layers", "at least one layer"},
      {"unknown sound key", R"({ "sounds": { "s": { "layers": [ {)" + sine + R"(} ], "pich": 1 } } })", "sounds.s.pich",
       "unknown key"},
      {"layer not object", R"({ "sounds": { "s": { "layers": [ 7 ] } } })", "sounds.s.layers[0]",
       "expected a layer object"},
      {"unknown layer key", fileWithLayer(sine + R"(, "cutoff": 300)"), "sounds.s.layers[0].cutoff", "unknown key"},
      {"missing wave", fileWithLayer(R"("freq": 440, "duration": 0.2)"), "sounds.s.layers[0].wave", "missing"},
      {"unknown wave", fileWithLayer(R"("wave": "sawtooth", "freq": 440, "duration": 0.2)"), "sounds.s.layers[0].wave",
       "unknown wave \"sawtooth\""},
      {"wave not string", fileWithLayer(R"("wave": 1, "freq": 440, "duration": 0.2)"), "sounds.s.layers[0].wave",
       "unknown wave"},
      {"tone without freq", fileWithLayer(R"("wave": "square", "duration": 0.2)"), "sounds.s.layers[0].freq",
       "missing frequency"},
      {"freq not number", fileWithLayer(R"("wave": "sine", "freq": "440", "duration": 0.2)"), "sounds.s.layers[0].freq",
       "expected a number"},
      {"zero freq", fileWithLayer(R"("wave": "sine", "freq": 0, "duration": 0.2)"), "sounds.s.layers[0].freq",
       "above 0"},
      {"freq too high", fileWithLayer(R"("wave": "sine", "freq": 50000, "duration": 0.2)"), "sounds.s.layers[0].freq",
       "out of range"},
      {"crackle without rate", fileWithLayer(R"("wave": "crackle", "freq": 0, "duration": 0.2)"),
       "sounds.s.layers[0].freq", "pops per second"},
      {"missing duration", fileWithLayer(R"("wave": "sine", "freq": 440)"), "sounds.s.layers[0].duration", "missing"},
      {"negative duration", fileWithLayer(R"("wave": "sine", "freq": 440, "duration": -0.2)"),
       "sounds.s.layers[0].duration", "above 0"},
      {"too long", fileWithLayer(R"("wave": "sine", "freq": 440, "duration": 20, "start": 15)"),
       "sounds.s.layers[0].duration", "ends after 30"},
      {"attack beyond duration", fileWithLayer(sine + R"(, "attack": 0.5)"), "sounds.s.layers[0].attack",
       "out of range"},
      {"negative decay", fileWithLayer(sine + R"(, "decay": -1)"), "sounds.s.layers[0].decay", "out of range"},
      {"sustain above one", fileWithLayer(sine + R"(, "sustain": 1.5)"), "sounds.s.layers[0].sustain", "out of range"},
      {"release beyond duration", fileWithLayer(sine + R"(, "release": 0.3)"), "sounds.s.layers[0].release",
       "out of range"},
      {"negative start", fileWithLayer(sine + R"(, "start": -0.1)"), "sounds.s.layers[0].start", "out of range"},
      {"duty", fileWithLayer(sine + R"(, "duty": 1)"), "sounds.s.layers[0].duty", "out of range"},
      {"volume", fileWithLayer(sine + R"(, "volume": 10)"), "sounds.s.layers[0].volume", "out of range"},
      {"silent", fileWithLayer(sine + R"(, "volume": 0)"), "sounds.s.layers", "silent"},
      {"lowpass too low", fileWithLayer(sine + R"(, "lowpass": 2)"), "sounds.s.layers[0].lowpass", "out of range"},
      {"glide without lowpass", fileWithLayer(sine + R"(, "lowpassEnd": 300)"), "sounds.s.layers[0].lowpassEnd",
       "starting"},
      {"highpass", fileWithLayer(sine + R"(, "highpass": 90000)"), "sounds.s.layers[0].highpass", "out of range"},
      {"distortion", fileWithLayer(sine + R"(, "distortion": 2)"), "sounds.s.layers[0].distortion", "out of range"},
      {"unknown sweep", fileWithLayer(sine + R"(, "freqEnd": 100, "sweep": "log")"), "sounds.s.layers[0].sweep",
       "exp or linear"},
      {"peak zero", R"({ "sounds": { "s": { "peak": 0, "layers": [ {)" + sine + "} ] } } }", "sounds.s.peak",
       "out of range"},
      {"jitter", R"({ "sounds": { "s": { "pitchJitter": 0.9, "layers": [ {)" + sine + "} ] } } }",
       "sounds.s.pitchJitter", "out of range"},
      {"loop not bool", R"({ "sounds": { "s": { "loop": 1, "layers": [ {)" + sine + "} ] } } }", "sounds.s.loop",
       "true or false"},
      {"crossfade too long",
       R"({ "sounds": { "s": { "loop": true, "crossfade": 0.15, "layers": [ {)" + sine + "} ] } } }",
       "sounds.s.crossfade", "half its length"},
      {"duplicate sound", R"({ "sounds": { "s": { "layers": [ {)" + sine + R"(} ] }, "s": {} } })", "sounds.s",
       "twice"},
      {"duplicate layer key", fileWithLayer(sine + R"(, "freq": 220)"), "sounds.s.layers[0].freq", "twice"},
  };
  for (const Case& c : cases) {
    try {
      parseSoundRecipes(c.text, "sounds/test.json");
      ADD_FAILURE() << c.name << ": no error";
    } catch (const AssetError& e) {
      EXPECT_EQ(e.file, "sounds/test.json") << c.name;
      EXPECT_EQ(e.key, c.key) << c.name << ": " << e.what();
      EXPECT_NE(e.reason.find(c.what), std::string::npos) << c.name << ": " << e.what();
      // With an empty key, as for a wrong root type, the message goes straight from file to reason
      // instead of leaving an empty part between colons.
      const std::string start = c.key.empty() ? "sounds/test.json: " : "sounds/test.json: " + c.key + ": ";
      // Searching backwards from position 0 can match only at the very start, so this is a prefix
      // test.
      EXPECT_EQ(std::string(e.what()).rfind(start, 0), 0u) << c.name << ": " << e.what();
    }
  }
}

// The numbers in the full layer all differ from each other, so a value stored in the wrong field
// shows up. The plain sound gives the bare minimum for noise and shows what is filled in for the
// rest.
TEST(SynthTest, ParsesEveryFieldAndDefaults) {
  const SoundRecipes r = parseSoundRecipes(R"({ "sounds": {
      // comments are allowed
      "full": { "peak": 0.5, "pitchJitter": 0.1, "loop": true, "crossfade": 0.02, "layers": [
        { "wave": "square", "freq": 100, "freqEnd": 50, "sweep": "linear", "duty": 0.25, "start": 0.01,
          "duration": 0.3, "attack": 0.02, "decay": 0.03, "sustain": 0.4, "release": 0.05, "volume": 2,
          "lowpass": 3000, "lowpassEnd": 400, "highpass": 60, "distortion": 0.5 } ] },
      "plain": { "layers": [ { "wave": "noise", "duration": 0.1 } ] } } })",
                                           "t.json");
  // Stops early on a wrong count, before at() would throw for a missing name.
  ASSERT_EQ(r.size(), 2u);
  const SoundRecipe& full = r.at("full");
  EXPECT_EQ(full.name, "full");
  EXPECT_EQ(full.source, "t.json");
  EXPECT_FLOAT_EQ(full.peak, 0.5f);
  EXPECT_FLOAT_EQ(full.pitchJitter, 0.1f);
  EXPECT_TRUE(full.loop);
  EXPECT_FLOAT_EQ(full.crossfade, 0.02f);
  const SoundLayer& l = full.layers.at(0);
  EXPECT_EQ(l.wave, Wave::Square);
  EXPECT_EQ(l.sweep, Sweep::Linear);
  EXPECT_FLOAT_EQ(l.frequency, 100.0f);
  EXPECT_FLOAT_EQ(l.frequencyEnd, 50.0f);
  EXPECT_FLOAT_EQ(l.duty, 0.25f);
  EXPECT_FLOAT_EQ(l.start, 0.01f);
  EXPECT_FLOAT_EQ(l.duration, 0.3f);
  EXPECT_FLOAT_EQ(l.attack, 0.02f);
  EXPECT_FLOAT_EQ(l.decay, 0.03f);
  EXPECT_FLOAT_EQ(l.sustain, 0.4f);
  EXPECT_FLOAT_EQ(l.release, 0.05f);
  EXPECT_FLOAT_EQ(l.volume, 2.0f);
  EXPECT_FLOAT_EQ(l.lowpass, 3000.0f);
  EXPECT_FLOAT_EQ(l.lowpassEnd, 400.0f);
  EXPECT_FLOAT_EQ(l.highpass, 60.0f);
  EXPECT_FLOAT_EQ(l.distortion, 0.5f);
  const SoundRecipe& plain = r.at("plain");
  EXPECT_FALSE(plain.loop);
  // Compared with a freshly built struct instead of a number, so the default can change without
  // touching the test.
  EXPECT_FLOAT_EQ(plain.peak, SoundRecipe{}.peak);
  EXPECT_FLOAT_EQ(plain.layers.at(0).frequency, 0.0f);  // white noise
  EXPECT_FLOAT_EQ(plain.layers.at(0).sustain, SoundLayer{}.sustain);
}

// Damaged files (cut short, bytes changed) must give an AssetError or recipes that render, never a
// crash or another exception.
TEST(SynthTest, DamagedRecipeFilesFailCleanly) {
  const std::string good = readAssetText(std::string(BONEBOX_SOURCE_DIR) + "/assets/sounds/sounds.json");
  bb::test::forEachDamagedCopy(good, 777, 300, [](int round, const std::string& text) {
    try {
      // The range is a temporary that lives until the loop ends, so name and recipe stay valid in
      // the body. Any recipe the parser lets through must also render.
      for (const auto& [name, recipe] : parseSoundRecipes(text, "damaged.json")) {
        const PcmClip clip = synthesize(recipe, 1, 8000);  // a low rate keeps the test quick
        EXPECT_LE(peakOf(clip), 32767);
      }
    } catch (const AssetError& e) {
      // Covers both calls above: an error raised while rendering must still name the file the
      // recipe came from.
      EXPECT_EQ(e.file, "damaged.json");
    } catch (const std::exception& e) {
      // Handlers are tried in order, so this one stands after AssetError and fails the test for
      // other standard exceptions, with the round to find the bad copy again.
      ADD_FAILURE() << "round " << round << ": " << e.what();
    }
  });
}

TEST(SynthTest, MissingFileIsAnAssetError) {
  try {
    loadSoundRecipes("/nonexistent/sounds.json");
    ADD_FAILURE() << "no error";
  } catch (const AssetError& e) {
    // The path must come back exactly as it was passed in.
    EXPECT_EQ(e.file, "/nonexistent/sounds.json");
    EXPECT_NE(e.reason.find("cannot open"), std::string::npos);
  }
}

// The game's own sounds: all there, short, normalised, click-free, and the fire loop seamless.
TEST(SynthContentTest, ShippedSoundsRenderCleanly) {
  const SoundRecipes recipes = loadSoundRecipes(std::string(BONEBOX_SOURCE_DIR) + "/assets/sounds/sounds.json");
  // Names that must be present. The file may hold more, and the loop below checks those as well.
  for (const char* name :
       {"button_click", "item_spawn", "body_hit", "metal_hit", "glass_break", "wood_break", "brick_crumble", "gunshot",
        "explosion", "knife_slash", "toast", "splash", "fire_loop", "electric_zap"}) {
    EXPECT_TRUE(recipes.contains(name)) << name;
  }
  for (const auto& [name, recipe] : recipes) {
    // Two seeds, because noise and jitter make each rendering differ and one good result could be
    // luck.
    for (uint32_t seed : {1u, 99u}) {
      const PcmClip clip = synthesize(recipe, seed);
      EXPECT_GT(clip.samples.size(), 0u) << name;
      EXPECT_LE(clip.durationSeconds(), recipe.loop ? 4.0f : 2.0f) << name;  // effects stay short
      EXPECT_NEAR(peakOf(clip), recipe.peak * 32767.0f, 1.0f) << name;
      // A loop is cut mid-sound and need not be quiet at its ends, so it is judged by the jump at
      // the join; a one-shot sound must start and end near silence.
      if (recipe.loop) {
        EXPECT_LE(std::abs(clip.samples.front() - clip.samples.back()), largestStep(clip)) << name;
      } else {
        EXPECT_LE(std::abs(clip.samples.front()), 330) << name;
        EXPECT_LE(std::abs(clip.samples.back()), 330) << name;
      }
    }
  }
}

}  // namespace
}  // namespace bb
