#pragma once
// The run report: one JSON document written when a run ends, so that a scripted run can be
// checked from outside by its end state instead of its pixels.
//
// Whoever owns a piece of state reports it: a subsystem adds a named top-level section, a
// function that returns the section's JSON when the report is written. The engine adds two:
//   "frames": {"count", "minMs", "medianMs", "maxMs"}  frame times as the host measured them
//   "log":    {"warnings", "errors"}                   lines logged while the report existed
// The game adds its own (objects, characters, counters, map, seed). Sections appear in the order
// they were first added; the field names are documented in the README and kept stable.
#include "engine/core/engine.h"

#include <nlohmann/json.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bb {

class RunReport : public EngineSystem {
 public:
  using Json = nlohmann::ordered_json;
  using Section = std::function<Json()>;

  explicit RunReport(Engine& engine);
  ~RunReport() override;
  RunReport(const RunReport&) = delete;
  RunReport& operator=(const RunReport&) = delete;

  // Adds a section, or replaces the function of one already there (keeping its place).
  void addSection(const std::string& name, Section section);
  void removeSection(const std::string& name);
  bool hasSection(const std::string& name) const;

  // One frame's time in milliseconds (the host calls it once a frame).
  void recordFrame(double ms);
  int64_t frameCount() const { return frames_; }
  int64_t warnings() const { return warnings_; }
  int64_t errors() const { return errors_; }

  // Every section as it reads now.
  Json build() const;
  // Writes build() to the file atomically; false, with the reason in `error`, when it cannot.
  bool write(const std::string& path, std::string* error = nullptr) const;

 private:
  // Frame times kept as a histogram of 0.01 ms bins (the last bin holds everything from 1 s up),
  // so a long run costs no more memory than a short one; min and max are exact.
  static constexpr double kBinMs = 0.01;
  static constexpr std::size_t kBins = 100001;
  double medianMs() const;

  std::vector<std::pair<std::string, Section>> sections_;
  std::vector<uint32_t> bins_;
  int64_t frames_ = 0;
  double minMs_ = 0, maxMs_ = 0;
  // Lines may be logged from other threads (audio, loaders).
  std::atomic<int64_t> warnings_{0}, errors_{0};
  int listener_ = 0;
};

}  // namespace bb
