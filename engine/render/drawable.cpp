/*
 * Converts sorting layers between names and numbers, reduces a transform to a 2D pose, and keeps
 * drawables registered with the Renderer while they are enabled. Loading and printing share one
 * name table, so a named layer survives a round trip as its name and other values as plain
 * integers.
 */
#include "engine/render/drawable.h"

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/render/renderer.h"

#include <atomic>
#include <cmath>

namespace bb {
namespace {
std::atomic<uint64_t> gDrawSeq{1};

struct NamedLayer {
  std::string_view name;
  int value;
};
constexpr NamedLayer kLayers[] = {{"Background", SortingLayer::Background},
                                  {"Default", SortingLayer::Default},
                                  {"Foreground", SortingLayer::Foreground},
                                  {"UI", SortingLayer::UI}};
}  // namespace

std::optional<int> SortingLayer::byName(std::string_view name) {
  // The match is exact, so "ui" does not find "UI".
  for (const auto& l : kLayers)
    if (l.name == name) return l.value;
  return std::nullopt;
}

std::string SortingLayer::nameOf(int value) {
  for (const auto& l : kLayers)
    if (l.value == value) return std::string(l.name);
  return std::to_string(value);
}

void FieldTraits<SortingLayer>::load(SortingLayer& v, const json& j, LoadContext&) {
  // A fraction such as 1.5 is neither an integer nor a string, so it is rejected, not truncated.
  if (j.is_number_integer()) {
    v.value = j.get<int>();
  } else if (j.is_string()) {
    auto named = SortingLayer::byName(j.get<std::string>());
    if (!named)
      throw FieldError("unknown sorting layer \"" + j.get<std::string>() +
                       "\" (expected Background, Default, Foreground, UI or a whole number)");
    v.value = *named;
  } else {
    throwFieldType("a sorting layer name or number", j);
  }
}

json FieldTraits<SortingLayer>::print(const SortingLayer& v, const PrintContext&) {
  // For an unnamed value nameOf returns its digits, which byName does not find, so the number
  // itself is written.
  if (SortingLayer::byName(SortingLayer::nameOf(v.value))) return SortingLayer::nameOf(v.value);
  return v.value;
}

Pose2D Pose2D::of(const Transform& t) {
  Pose2D p;
  p.position = t.position2();
  const glm::vec3 s = t.lossyScale();
  p.scale = {s.x, s.y};
  // The sine and cosine are stored so that users of the pose need not recompute them for each
  // point.
  const float r = toRadians(t.rotation());
  p.cos = std::cos(r);
  p.sin = std::sin(r);
  return p;
}

Drawable::Drawable() : drawSeq_(gDrawSeq++) {}

void Drawable::declare(Fields& f) {
  f.field("sortingLayer", &Drawable::sortingLayer).field("sortingOrder", &Drawable::sortingOrder);
}

void Drawable::onEnable() { engine().system<Renderer>().add(*this); }

void Drawable::onDisable() {
  // findSystem allows for the Renderer being absent, in which case there is nothing to leave.
  if (Renderer* r = engine().findSystem<Renderer>()) r->remove(*this);
}

}  // namespace bb
