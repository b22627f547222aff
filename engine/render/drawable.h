#pragma once
// The base of every component the renderer draws: its sorting layer and order. The frame is
// drawn by sorting layer, then sorting order, then creation (earlier below later).
//
// A drawable registers with the Renderer while it is active and enabled; a subclass that
// overrides onEnable/onDisable calls Drawable's.
#include "engine/core/component.h"
#include "engine/render/draw_list.h"

#include <optional>
#include <string>
#include <string_view>

namespace bb {

// A sorting layer: a number, lower drawn first. The named layers cover the usual needs; any other
// number sorts among them.
struct SortingLayer {
  static constexpr int Background = -1;
  static constexpr int Default = 0;
  static constexpr int Foreground = 1;
  static constexpr int UI = 2;

  int value = Default;

  SortingLayer() = default;
  SortingLayer(int v) : value(v) {}       // NOLINT(google-explicit-constructor): layers read as numbers
  operator int() const { return value; }  // NOLINT(google-explicit-constructor)

  // "Background", "Default", "Foreground", "UI"; nothing for other names.
  static std::optional<int> byName(std::string_view name);
  // The name of a named layer, or the number as text.
  static std::string nameOf(int value);
};

// Sorting layers in templates: a name or a whole number.
template <>
struct FieldTraits<SortingLayer> {
  static void load(SortingLayer& v, const json& j, LoadContext& ctx);
  static json print(const SortingLayer& v, const PrintContext&);
  static void copy(SortingLayer& d, const SortingLayer& s, const CopyMap&) { d = s; }
};

// An object's world pose as one affine map, computed once per draw instead of walking the parents
// for every vertex: world = position + rotate(scale * local).
struct Pose2D {
  glm::vec2 position{0, 0};
  glm::vec2 scale{1, 1};
  float cos = 1, sin = 0;

  static Pose2D of(const Transform& t);
  glm::vec2 apply(glm::vec2 local) const {
    const glm::vec2 l = local * scale;
    return position + glm::vec2(l.x * cos - l.y * sin, l.x * sin + l.y * cos);
  }
};

class Drawable : public Component {
 public:
  Drawable();
  SortingLayer sortingLayer;
  int sortingOrder = 0;

  static void declare(Fields& f);

  // Draws this component's part of the frame.
  virtual void draw(DrawList& list) = 0;

  // Creation order among drawables, the last sorting key.
  uint64_t drawSequence() const { return drawSeq_; }

  void onEnable() override;
  void onDisable() override;

 private:
  friend class Renderer;
  uint64_t drawSeq_;
  std::size_t drawIndex_ = SIZE_MAX;  // slot in the renderer's list while registered
};

}  // namespace bb
