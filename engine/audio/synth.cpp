/*
 * Turns JSON sound recipes into mono 16-bit samples. Parsing walks the JSON with RecipeReader,
 * fills recipe structs over their defaults and validates them; synthesize validates again, because
 * a recipe may also be built in code. Rendering then adds the layers into one buffer of doubles,
 * folds the tail of a loop into its head, and scales the result to the recipe's peak. Random
 * numbers come from generators seeded per call and handed on by value, so no state survives
 * between calls.
 */
#include "engine/audio/synth.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <optional>

namespace bb {
namespace {

using Json = nlohmann::json;

constexpr double kPi = std::numbers::pi;
constexpr float kMaxFrequency = 20000.0f;
// Crackle uses rate / sample rate as a probability per sample. At the lowest rate and the largest
// jitter that is below 5000 x 1.5 / 8000 = 0.94, so it stays under 1.
constexpr float kMaxCrackleRate = 5000.0f;

// splitmix64: tiny, fast and the same everywhere, so a seed means the same sound on every machine.
struct Rng {
  // A seed of zero works too, since next() adds its constant before mixing.
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so rounding
  // cannot push the result up to 1.
  double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
  double signedUnit() { return unit() * 2.0 - 1.0; }                                        // [-1, 1)
};

// Band-limiting correction for the jumps in saw and square waves; without it high notes alias into
// harsh inharmonic whistles.
double polyBlep(double t, double dt) {
  // t is the phase since the jump and dt the phase step per sample, so just the samples beside the
  // jump are changed. With dt = 0.1, t = 0.05 gives -0.25 and t = 0.95 gives +0.25. dt must not
  // exceed 0.5 or the two zones overlap; a dt of 0 falls through to 0 without dividing.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// Two-pole state-variable filter (topology-preserving form): stays stable while its cutoff glides.
struct Svf {
  // Filter memory carried from one sample to the next, so a layer needs a separate Svf for its
  // low-pass and its high-pass.
  double ic1 = 0.0, ic2 = 0.0;
  // Returns {low, high} for input v0 at cutoff g = tan(pi * fc / sr).
  std::pair<double, double> step(double v0, double g) {
    constexpr double k = std::numbers::sqrt2;  // Butterworth damping: flat pass band, no resonance peak
    // These factors solve the feedback loop for the current sample directly instead of using a
    // one-sample-old output. They depend on g, so they are worked out afresh on each step, which
    // lets the cutoff move.
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = v0 - ic2;
    const double v1 = a1 * ic1 + a2 * v3;
    const double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0 * v1 - ic1;
    ic2 = 2.0 * v2 - ic2;
    return {v2, v0 - k * v1 - v2};
  }
};

double cutoffCoefficient(double hz, int sampleRate) {
  // The tangent grows without bound towards half the sample rate, so the cutoff stops short of it:
  // 20000 Hz at a sample rate of 8000 becomes 3600 Hz.
  const double fc = std::min(hz, 0.45 * sampleRate);
  return std::tan(kPi * fc / sampleRate);
}

// Glide from a to b as u goes 0..1.
double glide(double a, double b, double u, Sweep sweep) {
  // An exponential glide needs a ratio of two positive ends; otherwise it falls back to a straight
  // line. Halfway from 100 to 400 is 200 exponentially and 250 linearly.
  if (sweep == Sweep::Linear || a <= 0.0 || b <= 0.0) return a + (b - a) * u;
  return a * std::pow(b / a, u);
}

// Renders one layer into `mix`, starting at its own start sample.
void renderLayer(const SoundLayer& layer, double pitchScale, Rng rng, int sampleRate, std::vector<double>& mix) {
  const double sr = sampleRate;
  const size_t first = static_cast<size_t>(std::llround(layer.start * sr));
  const size_t length = static_cast<size_t>(std::llround(layer.duration * sr));
  // A layer shorter than half a sample rounds to length 0. Leaving here also keeps the unsigned
  // length - 1 below from wrapping.
  if (first >= mix.size() || length == 0) return;
  const size_t count = std::min(length, mix.size() - first);

  const double f0 = layer.frequency * pitchScale;
  // Jitter scales both ends, so a sweep keeps its musical interval whatever the seed.
  const double f1 = (layer.frequencyEnd > 0 ? layer.frequencyEnd : layer.frequency) * pitchScale;
  const double attack = std::max(layer.attack, kMinEdgeSeconds);
  const double release = std::max(layer.release, kMinEdgeSeconds);
  const double lpEnd = layer.lowpassEnd > 0 ? layer.lowpassEnd : layer.lowpass;
  const double drive = 1.0 + 24.0 * layer.distortion;
  // Scales the clipped wave so that an input of 1 still comes out as 1. Drive runs from 1 to 25,
  // for example 13 at distortion 0.5.
  const double driveNorm = 1.0 / std::tanh(drive);
  const double hpG = layer.highpass > 0 ? cutoffCoefficient(layer.highpass, sampleRate) : 0.0;

  double phase = 0.0;
  // Drawn for all wave types. Later values follow from these in the stream, so adding, removing or
  // reordering a draw changes how existing noise and crackle recipes sound.
  double noiseFrom = rng.signedUnit(), noiseTo = rng.signedUnit();
  double pop = 0.0, popDecay = 0.0;
  Svf lp, hp;

  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / sr;
    // Runs to exactly 1 on the layer's last sample, so a sweep reaches its end value. A one-sample
    // layer would divide by zero.
    const double u = length > 1 ? static_cast<double>(i) / static_cast<double>(length - 1) : 0.0;
    const double f = glide(f0, f1, u, layer.sweep);
    // Capped for polyBlep's sake; the phase itself advances by the full f / sr below.
    const double dt = std::min(f / sr, 0.5);

    double x = 0.0;
    switch (layer.wave) {
      case Wave::Sine:
        x = std::sin(2.0 * kPi * phase);
        break;
      case Wave::Saw:
        x = 2.0 * phase - 1.0 - polyBlep(phase, dt);
        break;
      case Wave::Square: {
        const double duty = layer.duty;
        x = phase < duty ? 1.0 : -1.0;
        // The wave jumps up at phase 0 and down at phase = duty. Adding 1 - duty moves the second
        // jump to 0, where polyBlep expects it, and keeps the fmod argument positive.
        x += polyBlep(phase, dt);
        x -= polyBlep(std::fmod(phase + 1.0 - duty, 1.0), dt);
        // At duty 0.25 the average is -0.5, so the two levels become 1.5 and -0.5.
        x -= 2.0 * duty - 1.0;  // a pulse that is not 50/50 carries a constant offset; remove it
        break;
      }
      case Wave::Triangle:
        // Rises from -1 at phase 0 to 1 at 0.5 and back. It has no jumps, so it needs no polyBlep.
        x = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
        break;
      case Wave::Noise:
        // With no rate, or one at or above the sample rate, there is nothing to smooth between, so
        // a fresh value is drawn per sample.
        if (f <= 0.0 || f >= sr) {
          x = rng.signedUnit();
        } else {
          // The curve is flat at both ends, so the slope does not break where one random point
          // hands over to the next.
          const double s = phase * phase * (3.0 - 2.0 * phase);  // smooth between random points
          x = noiseFrom + (noiseTo - noiseFrom) * s;
        }
        break;
      case Wave::Crackle:
        // A chance of f / sr per sample averages f pops per second: 441 at 44100 Hz is 1 in 100. A
        // new pop replaces the one still fading instead of adding to it.
        if (rng.unit() < f / sr) {
          pop = (0.3 + 0.7 * rng.unit());
          popDecay = std::exp(-1.0 / ((0.0004 + 0.0026 * rng.unit()) * sr));  // 0.4 to 3 ms pops
        }
        x = pop * rng.signedUnit();
        pop *= popDecay;
        break;
    }
    phase += f / sr;
    // One step can pass several whole cycles (20000 Hz at a sample rate of 8000 is 2.5), hence
    // floor and not a plain minus 1.
    if (phase >= 1.0) {
      phase -= std::floor(phase);
      noiseFrom = noiseTo;
      noiseTo = rng.signedUnit();
    }

    if (layer.distortion > 0) x = std::tanh(drive * x) * driveNorm;
    // Runs after the drive, so it also softens the harmonics that clipping adds. The coefficient
    // is recomputed per sample because the cutoff may glide, unlike the fixed high-pass.
    if (layer.lowpass > 0) {
      const double cutoff = glide(layer.lowpass, lpEnd, u, Sweep::Exponential);
      x = lp.step(x, cutoffCoefficient(cutoff, sampleRate)).first;
    }
    if (hpG > 0) x = hp.step(x, hpG).second;

    // Envelope last, after the filters, so that a layer's first and last samples really are quiet.
    double level;
    // Attack is at least kMinEdgeSeconds and a decay of 0 skips the middle branch, so neither
    // division meets zero. Halfway through a decay to sustain 0.5, d is 0.5 and the level is 0.5 +
    // 0.5 x 0.25 = 0.625.
    if (t < attack) {
      level = t / attack;
    } else if (t < attack + layer.decay) {
      const double d = 1.0 - (t - attack) / layer.decay;
      level = layer.sustain + (1.0 - layer.sustain) * d * d;  // fast at first, like a struck object
    } else {
      level = layer.sustain;
    }
    const double untilEnd = static_cast<double>(length - 1 - i) / sr;  // the last sample is 0
    // Multiplies the level instead of replacing it, so a release that overlaps the attack or decay
    // still fades smoothly to 0.
    if (untilEnd < release) level *= untilEnd / release;

    mix[first + i] += x * level * layer.volume;
  }
}

// Builds the path shown in errors, such as sounds.hit.layers[0].freq, in the same form
// RecipeReader uses.
std::string layerKey(const SoundRecipe& r, size_t i, const char* field) {
  return "sounds." + r.name + ".layers[" + std::to_string(i) + "]." + field;
}

}  // namespace

// Stops at the first problem by throwing. The renderer relies on these limits and does not repeat
// them.
void validateSoundRecipe(const SoundRecipe& r) {
  const std::string file = r.source.empty() ? "(recipe)" : r.source;
  const std::string base = "sounds." + r.name;
  auto fail = [&](const std::string& key, const std::string& what) { throw AssetError(file, key, what); };
  auto range = [&](const std::string& key, float v, float lo, float hi) {
    // NaN compares false with both limits, so it needs the explicit finite test.
    if (!std::isfinite(v) || v < lo || v > hi) fail(key, fmt::format("{} is out of range ({} to {})", v, lo, hi));
  };
  auto offOrRange = [&](const std::string& key, float v, float lo, float hi) {
    // Zero means off or unset; a negative or NaN value still goes to the range check and fails.
    if (v != 0.0f) range(key, v, lo, hi);
  };

  if (r.layers.empty()) fail(base + ".layers", "a sound needs at least one layer");
  if (r.layers.size() > static_cast<size_t>(kMaxLayers))
    fail(base + ".layers", fmt::format("more than {} layers", kMaxLayers));
  range(base + ".peak", r.peak, 0.01f, 1.0f);
  range(base + ".pitchJitter", r.pitchJitter, 0.0f, 0.5f);

  bool audible = false;
  for (size_t i = 0; i < r.layers.size(); ++i) {
    const SoundLayer& l = r.layers[i];
    auto key = [&](const char* field) { return layerKey(r, i, field); };
    switch (l.wave) {
      case Wave::Noise:
        offOrRange(key("freq"), l.frequency, 1.0f, kMaxFrequency);
        break;
      case Wave::Crackle:
        if (l.frequency <= 0.0f) fail(key("freq"), "a crackle needs its pops per second in \"freq\"");
        range(key("freq"), l.frequency, 0.1f, kMaxCrackleRate);
        break;
      default:
        if (l.frequency <= 0.0f) fail(key("freq"), "a tone needs a frequency above 0 Hz");
        range(key("freq"), l.frequency, 1.0f, kMaxFrequency);
    }
    offOrRange(key("freqEnd"), l.frequencyEnd, 1.0f, l.wave == Wave::Crackle ? kMaxCrackleRate : kMaxFrequency);
    range(key("duty"), l.duty, 0.05f, 0.95f);
    range(key("start"), l.start, 0.0f, kMaxSoundSeconds);
    // Written as a negation so that NaN is refused as well.
    if (!(l.duration > 0.0f)) fail(key("duration"), "a layer needs a duration above 0 seconds");
    range(key("duration"), l.duration, 0.0f, kMaxSoundSeconds);
    // Start and duration can each pass alone and still end too late: 20 + 15 = 35 seconds.
    if (l.start + l.duration > kMaxSoundSeconds)
      fail(key("duration"), fmt::format("the layer ends after {} seconds", kMaxSoundSeconds));
    range(key("attack"), l.attack, 0.0f, l.duration);
    range(key("decay"), l.decay, 0.0f, kMaxSoundSeconds);
    range(key("sustain"), l.sustain, 0.0f, 1.0f);
    range(key("release"), l.release, 0.0f, l.duration);
    range(key("volume"), l.volume, 0.0f, 4.0f);
    offOrRange(key("lowpass"), l.lowpass, 10.0f, kMaxFrequency);
    offOrRange(key("lowpassEnd"), l.lowpassEnd, 10.0f, kMaxFrequency);
    if (l.lowpassEnd > 0.0f && l.lowpass <= 0.0f)
      fail(key("lowpassEnd"), "a low-pass glide needs a starting \"lowpass\"");
    offOrRange(key("highpass"), l.highpass, 10.0f, kMaxFrequency);
    range(key("distortion"), l.distortion, 0.0f, 1.0f);
    audible = audible || l.volume > 0.0f;
  }
  if (!audible) fail(base + ".layers", "every layer has volume 0, so the sound is silent");
  if (r.loop) {
    // soundLength has already taken the crossfade off a loop, so adding it back gives the full
    // length of the layers. Layers of 2 s allow a crossfade of up to 1 s, which keeps the blended
    // head and tail apart.
    const float length = soundLength(r) + r.crossfade;
    if (!std::isfinite(r.crossfade) || r.crossfade < 0.005f || r.crossfade > length / 2)
      fail(base + ".crossfade",
           fmt::format("a loop's crossfade must be 0.005 s to half its length ({:.3f} s)", length / 2));
  }
}

float soundLength(const SoundRecipe& r) {
  float end = 0.0f;
  for (const SoundLayer& l : r.layers) end = std::max(end, l.start + l.duration);
  // The validator calls this before it has checked the crossfade, so one longer than the layers
  // must give 0 and not a negative length.
  return r.loop ? std::max(0.0f, end - r.crossfade) : end;
}

PcmClip synthesize(const SoundRecipe& recipe, uint32_t seed, int sampleRate) {
  if (sampleRate < 8000 || sampleRate > 192000)
    throw std::invalid_argument("synthesize: sample rate " + std::to_string(sampleRate) + " is outside 8000..192000");
  validateSoundRecipe(recipe);

  // Sized from each layer's own rounded start and length, so that every layer's final (silent)
  // sample fits and the clip ends exactly where its longest layer does.
  size_t total = 0;
  for (const SoundLayer& l : recipe.layers) {
    // Must round the way renderLayer does. A start and a length of 10.6 samples each take 11 + 11
    // = 22, while rounding their sum gives 21 and would cut off the last sample.
    total = std::max(total, static_cast<size_t>(std::llround(static_cast<double>(l.start) * sampleRate)) +
                                static_cast<size_t>(std::llround(static_cast<double>(l.duration) * sampleRate)));
  }
  std::vector<double> mix(total, 0.0);

  // The shift keeps all 32 seed bits, so different seeds give different starting states.
  Rng soundRng{0x5eed0000ULL ^ (static_cast<uint64_t>(seed) << 20)};
  // A jitter of 0.1 gives a factor from 0.9 up to 1.1, shared by all layers so they stay in tune
  // with each other.
  const double pitchScale = 1.0 + recipe.pitchJitter * soundRng.signedUnit();
  for (size_t i = 0; i < recipe.layers.size(); ++i) {
    // Each layer draws from its own stream, so editing one layer leaves the others' noise alone.
    Rng layerRng{soundRng.next() ^ (0x9e3779b97f4a7c15ULL * (i + 1))};
    // The stream depends on the layer's place in the list, so inserting a layer ahead of others
    // does change their noise.
    renderLayer(recipe.layers[i], pitchScale, layerRng, sampleRate, mix);
  }

  if (recipe.loop) {
    // Blend the tail into the head with equal power: the last sample then leads straight into the
    // first, and noise keeps its loudness through the blend.
    const size_t fade = static_cast<size_t>(std::llround(static_cast<double>(recipe.crossfade) * sampleRate));
    const size_t keep = mix.size() - fade;
    for (size_t i = 0; i < fade; ++i) {
      // Sample 0 is nearly all mix[keep], the sample that originally followed the new last one.
      // With a fade of 4, the first weights are 0.195 for the head and 0.981 for the tail, and
      // their squares add up to 1.
      const double w = (static_cast<double>(i) + 0.5) / static_cast<double>(fade) * (kPi / 2.0);
      mix[i] = mix[i] * std::sin(w) + mix[keep + i] * std::cos(w);
    }
    mix.resize(keep);
  }

  PcmClip clip;
  clip.sampleRate = sampleRate;
  double loudest = 0.0;
  for (double s : mix) loudest = std::max(loudest, std::abs(s));
  // Quiet mixes are raised as well as loud ones lowered, so layer volumes matter relative to each
  // other. A peak of 0.9 puts the loudest sample at 29490.
  const double scale = loudest > 0.0 ? recipe.peak * 32767.0 / loudest : 0.0;  // filters can cancel all
  clip.samples.resize(mix.size());
  for (size_t i = 0; i < mix.size(); ++i) {
    clip.samples[i] = static_cast<int16_t>(std::clamp(std::lround(mix[i] * scale), -32767L, 32767L));
  }
  return clip;
}

namespace {

struct RecipeReader : AssetReader {
  // A missing key leaves out untouched, so the defaults in SoundLayer and SoundRecipe are also the
  // defaults of the file format.
  void number(const Json& object, const std::string& key, const char* name, float& out) const {
    if (!object.contains(name)) return;
    const Json& v = object[name];
    if (!v.is_number()) fail(key + "." + name, "expected a number");
    // This bound keeps the cast to float finite; the real limits are applied by
    // validateSoundRecipe.
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::abs(d) > 1e9) fail(key + "." + name, "expected a finite number");
    out = static_cast<float>(d);
  }

  SoundLayer layer(const Json& j, const std::string& key) const {
    if (!j.is_object()) fail(key, "expected a layer object");
    onlyKeys(j, key,
             {"wave", "freq", "freqEnd", "sweep", "duty", "start", "duration", "attack", "decay", "sustain", "release",
              "volume", "lowpass", "lowpassEnd", "highpass", "distortion"});
    SoundLayer l;
    if (!j.contains("wave")) fail(key + ".wave", "missing (sine, square, saw, triangle, noise or crackle)");
    const Json& wave = j["wave"];
    static const std::pair<const char*, Wave> waves[] = {{"sine", Wave::Sine},   {"square", Wave::Square},
                                                         {"saw", Wave::Saw},     {"triangle", Wave::Triangle},
                                                         {"noise", Wave::Noise}, {"crackle", Wave::Crackle}};
    bool known = false;
    for (const auto& [name, w] : waves) {
      // The type test comes first because get_ref throws on a value that is not a string.
      if (wave.is_string() && wave.get_ref<const std::string&>() == name) {
        l.wave = w;
        known = true;
      }
    }
    if (!known) fail(key + ".wave", "unknown wave " + wave.dump() + " (sine, square, saw, triangle, noise or crackle)");
    // Noise is white unless given a rate; tones must say their pitch.
    l.frequency = 0.0f;
    // An explicit freq of 0 on a tone passes here and is refused later by validateSoundRecipe.
    if (l.wave != Wave::Noise && !j.contains("freq")) fail(key + ".freq", "missing frequency in Hz");
    number(j, key, "freq", l.frequency);
    number(j, key, "freqEnd", l.frequencyEnd);
    if (j.contains("sweep")) {
      const Json& s = j["sweep"];
      if (s == "exp") {
        l.sweep = Sweep::Exponential;
      } else if (s == "linear") {
        l.sweep = Sweep::Linear;
      } else {
        fail(key + ".sweep", "unknown sweep " + s.dump() + " (exp or linear)");
      }
    }
    number(j, key, "duty", l.duty);
    number(j, key, "start", l.start);
    // Required in files, although the struct has a default for recipes built in code.
    if (!j.contains("duration")) fail(key + ".duration", "missing duration in seconds");
    number(j, key, "duration", l.duration);
    number(j, key, "attack", l.attack);
    number(j, key, "decay", l.decay);
    number(j, key, "sustain", l.sustain);
    number(j, key, "release", l.release);
    number(j, key, "volume", l.volume);
    number(j, key, "lowpass", l.lowpass);
    number(j, key, "lowpassEnd", l.lowpassEnd);
    number(j, key, "highpass", l.highpass);
    number(j, key, "distortion", l.distortion);
    return l;
  }

  SoundRecipe recipe(const Json& j, const std::string& name) const {
    const std::string key = "sounds." + name;
    if (!j.is_object()) fail(key, "expected a sound object with \"layers\"");
    onlyKeys(j, key, {"layers", "peak", "pitchJitter", "loop", "crossfade"});
    SoundRecipe r;
    r.name = name;
    r.source = file;
    if (!j.contains("layers") || !j["layers"].is_array()) fail(key + ".layers", "expected an array of layers");
    const Json& layers = j["layers"];
    // Checked before the layers are parsed, so an oversized list is refused early. An empty list
    // is left to the validator.
    if (layers.size() > static_cast<size_t>(kMaxLayers))
      fail(key + ".layers", fmt::format("more than {} layers", kMaxLayers));
    for (size_t i = 0; i < layers.size(); ++i)
      r.layers.push_back(layer(layers[i], key + ".layers[" + std::to_string(i) + "]"));
    number(j, key, "peak", r.peak);
    number(j, key, "pitchJitter", r.pitchJitter);
    if (j.contains("loop")) {
      if (!j["loop"].is_boolean()) fail(key + ".loop", "expected true or false");
      r.loop = j["loop"].get<bool>();
    }
    number(j, key, "crossfade", r.crossfade);
    // Runs once source is set, so range errors name the file and appear at load time instead of at
    // the first render.
    validateSoundRecipe(r);
    return r;
  }
};

}  // namespace

SoundRecipes parseSoundRecipes(std::string_view text, const std::string& nameForErrors) {
  const RecipeReader rd{{nameForErrors}};
  const Json root = parseAssetJson(text, nameForErrors);
  try {
    if (!root.is_object()) rd.fail("", "expected an object with \"sounds\"");
    for (auto it = root.begin(); it != root.end(); ++it) {
      if (it.key() != "sounds") rd.fail(it.key(), "unknown key (expected: sounds)");
    }
    if (!root.contains("sounds") || !root["sounds"].is_object())
      rd.fail("sounds", "expected an object of named sounds");
    SoundRecipes out;
    for (auto it = root["sounds"].begin(); it != root["sounds"].end(); ++it) {
      if (it.key().empty()) rd.fail("sounds", "a sound name cannot be empty");
      // A bad recipe throws out of the loop and discards out, so the caller gets the whole file's
      // sounds or none.
      out.emplace(it.key(), rd.recipe(it.value(), it.key()));
    }
    return out;
  } catch (const nlohmann::json::exception& e) {
    // Every access above checks its type first; this only turns a missed case into a clear error.
    throw AssetError(nameForErrors, "", std::string("unexpected content (") + e.what() + ")");
  }
}

SoundRecipes loadSoundRecipes(const std::string& path) { return parseSoundRecipes(readAssetText(path), path); }

}  // namespace bb
