#pragma once
// Every blast of the run, in the order they went off: what kind of explosive, when and where.
// The run report lists them; each entry also counts in GameStats' explosions.
#include "engine/core/engine.h"

#include <glm/vec2.hpp>

#include <string>
#include <vector>

namespace bb::game {

struct BlastRecord {
  std::string kind;  // the explosive's class: "Bomb", "Grenade"...
  double time = 0;   // seconds of game time since the run began
  glm::vec2 position{0, 0};
};

class ExplosionLog : public EngineSystem {
 public:
  explicit ExplosionLog(Engine&) {}
  static ExplosionLog& of(Engine& engine) { return engine.system<ExplosionLog>(); }

  void record(BlastRecord r) { blasts_.push_back(std::move(r)); }
  const std::vector<BlastRecord>& blasts() const { return blasts_; }

 private:
  std::vector<BlastRecord> blasts_;
};

}  // namespace bb::game
