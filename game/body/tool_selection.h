#pragma once
// The sandbox's tools exclude one another: the item bar, the environment powers and the rope
// tool. Each tool files how it is cleared and how its panel closes; choosing one clears the
// others, and edit mode's stop button clears them all. It lives in the lowest layer so that
// every tool reaches the others through it, wherever the tool itself sits.
#include "engine/core/engine.h"

#include <array>
#include <functional>

namespace bb::game {

enum class Tool { Item = 0, Power, Rope };

class ToolSelection : public EngineSystem {
 public:
  explicit ToolSelection(Engine&) {}
  static ToolSelection& of(Engine& engine) { return engine.system<ToolSelection>(); }

  struct Hooks {
    std::function<void()> clear;      // the tool is no longer chosen
    std::function<void()> hidePanel;  // its panel, if it has one, closes
    const void* owner = nullptr;      // who filed them
  };
  // A tool's hooks outlive no scene: its owner files them when it starts and drops them when it
  // goes (a later scene's owner may have filed its own by then; those stay).
  void setHooks(Tool t, Hooks h) { hooks_[index(t)] = std::move(h); }
  void removeHooks(Tool t, const void* owner) {
    if (hooks_[index(t)].owner == owner) hooks_[index(t)] = {};
  }

  // `t` was chosen: every other tool is cleared.
  void chosen(Tool t) {
    for (std::size_t i = 0; i < hooks_.size(); ++i)
      if (i != index(t) && hooks_[i].clear) hooks_[i].clear();
  }
  // The stop button: every tool cleared and its panel closed.
  void clearAll() {
    for (Hooks& h : hooks_) {
      if (h.clear) h.clear();
      if (h.hidePanel) h.hidePanel();
    }
  }

 private:
  static std::size_t index(Tool t) { return static_cast<std::size_t>(t); }
  std::array<Hooks, 3> hooks_;
};

}  // namespace bb::game
