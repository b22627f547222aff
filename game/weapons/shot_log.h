#pragma once
// Shots fired in this run, by kind of gun (its class name: "Pistol", "Shotgun"...), for the run
// report. Every shot is also counted in GameStats.
#include "engine/core/engine.h"

#include <cstdint>
#include <map>
#include <string>

namespace bb::game {

class ShotLog : public EngineSystem {
 public:
  explicit ShotLog(Engine&) {}
  static ShotLog& of(Engine& engine) { return engine.system<ShotLog>(); }

  void shotFired(const std::string& kind) { ++byKind_[kind]; }
  const std::map<std::string, int64_t>& byKind() const { return byKind_; }

 private:
  std::map<std::string, int64_t> byKind_;
};

}  // namespace bb::game
