/*
 * Turns JSON values into field values for the FieldTraits loaders, and object references back into
 * JSON paths. Each loader checks the JSON type and size, then the numeric range, and throws
 * FieldError on a mismatch. loadRecord walks an object's keys and keeps LoadContext::keyPath
 * pointing at the field being read, so a caught error can be tied to its place. Object paths are
 * resolved against the context's root, which must hold the whole tree by then.
 */
#include "engine/core/fields.h"

#include "engine/core/scene_object.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace bb {

// Joins the nested keys with dots: "items", "0", "name" give "items.0.name". Ref fields take this
// string while loading, because keyPath has moved on when their deferred lookup runs.
std::string LoadContext::key() const {
  std::string k;
  for (auto& p : keyPath) k += k.empty() ? p : "." + p;
  return k;
}

std::string jsonTypeName(const json& j) {
  switch (j.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "true/false";
    case json::value_t::string:
      return "a text";
    case json::value_t::array:
      return "a list";
    case json::value_t::object:
      return "an object";
    case json::value_t::number_float:
      return "a decimal number";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "a whole number";
    default:
      return "an unknown value";
  }
}

void throwFieldType(const char* expected, const json& j) {
  throw FieldError(std::string("expected ") + expected + ", found " + jsonTypeName(j));
}

void throwFieldRange(const json& j, double min, double max) {
  throw FieldError(fmt::format("expected a number from {:g} to {:g}, found {}", min, max, j.dump()));
}

// Reads as double first, so that 1e39 is refused here instead of being narrowed to a float that
// cannot hold it.
float jsonFloat(const json& j) {
  if (!j.is_number()) throwFieldType("a number", j);
  const double d = j.get<double>();
  const double limit = std::numeric_limits<float>::max();
  if (!std::isfinite(d) || d > limit || d < -limit) throwFieldRange(j, -limit, limit);
  return static_cast<float>(d);
}

// Both bounds are inclusive, and NaN or infinity fails whatever the range. With magnitude, -2
// passes a range of 0.5 to 4 because 2 is compared, while the error still shows the signed value.
void checkFieldRange(double value, const FieldRange& r) {
  const double v = r.magnitude ? std::fabs(value) : value;
  if (std::isfinite(value) && v >= r.min && v <= r.max) return;
  if (r.magnitude)
    throw FieldError(fmt::format("expected a size from {:g} to {:g} (either sign), found {:g}", r.min, r.max, value));
  throw FieldError(fmt::format("expected a number from {:g} to {:g}, found {:g}", r.min, r.max, value));
}

namespace {
// Fills a caller's temporary array, so a bad second element leaves the vec2 or vec3 field as it
// was. The error text covers only N of 2 and 3.
template <int N>
void loadFloats(float* out, const json& j) {
  if (!j.is_array() || j.size() != N) throwFieldType(N == 2 ? "a list of 2 numbers" : "a list of 3 numbers", j);
  for (int i = 0; i < N; ++i) {
    if (!j[i].is_number()) throwFieldType("a number in the list", j[i]);
    out[i] = jsonFloat(j[i]);
  }
}
}  // namespace

void FieldTraits<glm::vec2>::load(glm::vec2& v, const json& j, LoadContext&) {
  float f[2];
  loadFloats<2>(f, j);
  v = {f[0], f[1]};
}

void FieldTraits<glm::vec3>::load(glm::vec3& v, const json& j, LoadContext&) {
  if (j.is_array() && j.size() == 2) {  // a 2D position keeps its z
    float f[2];
    loadFloats<2>(f, j);
    v = {f[0], f[1], v.z};
    return;
  }
  float f[3];
  loadFloats<3>(f, j);
  v = {f[0], f[1], f[2]};
}

void FieldTraits<glm::vec4>::load(glm::vec4& v, const json& j, LoadContext&) {
  if (!j.is_array() || j.size() != 4) throwFieldType("a list of 4 numbers", j);
  for (int i = 0; i < 4; ++i) {
    if (!j[i].is_number()) throwFieldType("a number in the list", j[i]);
    v[i] = jsonFloat(j[i]);
  }
}

void FieldTraits<Color>::load(Color& v, const json& j, LoadContext&) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    unsigned r = 0, g = 0, b = 0, a = 255;
    int n = 0;
    bool ok = s.size() == 7 || s.size() == 9;
    if (ok && s[0] == '#') {
      // Checks every digit first, since sscanf's %2x would also take blanks or a sign.
      for (std::size_t i = 1; i < s.size(); ++i)
        if (!isxdigit(static_cast<unsigned char>(s[i]))) ok = false;
      // "#ff8000" yields n = 3 with 255, 128, 0 and leaves alpha at its preset 255; nine
      // characters yield n = 4.
      if (ok) n = std::sscanf(s.c_str() + 1, "%2x%2x%2x%2x", &r, &g, &b, &a);
    } else {
      ok = false;
    }
    if (!ok || n < 3) throw FieldError("expected a colour like \"#rrggbb\" or \"#rrggbbaa\", found \"" + s + "\"");
    v = Color::rgba8(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                     static_cast<uint8_t>(a));
    return;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) throwFieldType("a colour [r, g, b, a] or \"#rrggbb\"", j);
  float f[4] = {1, 1, 1, 1};
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) throwFieldType("a number in the colour", j[i]);
    f[i] = jsonFloat(j[i]);
  }
  v = {f[0], f[1], f[2], f[3]};
}

void FieldTraits<TemplateRef>::load(TemplateRef& v, const json& j, LoadContext&) {
  if (j.is_null()) {
    v.path.clear();
    return;
  }
  if (!j.is_string()) throwFieldType("a template path", j);
  v.path = j.get<std::string>();
}

SceneObject* resolveObjectPath(LoadContext& ctx, const std::string& path) {
  if (!ctx.root) return nullptr;
  if (path == "." || path.empty()) return ctx.root;
  return ctx.root->find(path);
}

// A null target prints as JSON null, which Ref loading reads back as no reference.
json printObjectRef(const SceneObject* target, const PrintContext& ctx) {
  if (!target) return nullptr;
  if (ctx.root) {
    if (target == ctx.root) return ".";
    std::string p = target->pathFrom(*ctx.root);
    if (!p.empty()) return p;
  }
  return "<outside: " + target->name() + ">";
}

void loadRecord(const json& j, LoadContext& ctx, const std::function<bool(const std::string&, const json&)>& one) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    ctx.keyPath.push_back(it.key());
    // A throw here or inside the callback skips the pop below, which leaves the failing key in
    // keyPath for the error message.
    if (!one(it.key(), it.value())) throw FieldError("unknown field");
    ctx.keyPath.pop_back();
  }
}

}  // namespace bb
