#pragma once
// A curve of float over float given by keys, linearly interpolated and held flat past its ends;
// tuning values such as "pan responsiveness over hold time" are set as curves in templates.
#include "engine/core/fields.h"

#include <vector>

namespace bb {

struct Curve {
  struct Key {
    float time = 0;
    float value = 0;
    static void declare(FieldList<Key>& f) { f.field("time", &Key::time).field("value", &Key::value); }
  };
  std::vector<Key> keys;  // in increasing time

  static Curve constant(float v) { return Curve{{{0, v}}}; }
  static Curve linear(float t0, float v0, float t1, float v1) { return Curve{{{t0, v0}, {t1, v1}}}; }

  float evaluate(float t) const {
    if (keys.empty()) return 1;
    if (t <= keys.front().time) return keys.front().value;
    for (std::size_t i = 1; i < keys.size(); ++i) {
      const Key& a = keys[i - 1];
      const Key& b = keys[i];
      if (t <= b.time) {
        float span = b.time - a.time;
        return span <= 0 ? b.value : a.value + (b.value - a.value) * (t - a.time) / span;
      }
    }
    return keys.back().value;
  }
  static void declare(FieldList<Curve>& f) { f.field("keys", &Curve::keys); }
};

}  // namespace bb
