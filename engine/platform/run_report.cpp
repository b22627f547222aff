/*
 * Collects figures during a run and turns them into JSON through named callbacks. The constructor
 * hooks the log and registers two built-in sections. Frame times are binned as they arrive, while
 * the median is worked out only when build() calls the sections in list order.
 */
#include "engine/platform/run_report.h"

#include "engine/core/log.h"
#include "engine/platform/atomic_file.h"

#include <algorithm>
#include <cmath>

namespace bb {

namespace {
// Microseconds are all a frame time can say; more digits only make noise in the file.
double toMicroseconds(double ms) { return std::round(ms * 1000) / 1000; }
}  // namespace

RunReport::RunReport(Engine&) : bins_(kBins, 0) {
  listener_ = log::addListener([this](log::Level level, std::string_view) {
    if (level == log::Level::Warning) ++warnings_;
    if (level == log::Level::Error) ++errors_;
  });
  addSection("frames", [this] {
    Json j;
    j["count"] = frames_;
    j["minMs"] = toMicroseconds(frames_ ? minMs_ : 0.0);
    j["medianMs"] = toMicroseconds(medianMs());
    j["maxMs"] = toMicroseconds(frames_ ? maxMs_ : 0.0);
    return j;
  });
  addSection("log", [this] {
    Json j;
    j["warnings"] = warnings_.load();
    j["errors"] = errors_.load();
    return j;
  });
}

// The listener captures this, so it has to go before the counters it adds to.
RunReport::~RunReport() { log::removeListener(listener_); }

void RunReport::addSection(const std::string& name, Section section) {
  for (auto& [n, s] : sections_)
    if (n == name) {
      s = std::move(section);
      return;
    }
  sections_.emplace_back(name, std::move(section));
}

void RunReport::removeSection(const std::string& name) {
  std::erase_if(sections_, [&](const auto& s) { return s.first == name; });
}

bool RunReport::hasSection(const std::string& name) const {
  return std::any_of(sections_.begin(), sections_.end(), [&](const auto& s) { return s.first == name; });
}

void RunReport::recordFrame(double ms) {
  if (!std::isfinite(ms) || ms < 0) ms = 0;
  // The first frame sets both extremes; comparing with the initial 0 would pin the minimum there.
  minMs_ = frames_ ? std::min(minMs_, ms) : ms;
  maxMs_ = frames_ ? std::max(maxMs_, ms) : ms;
  ++frames_;
  ++bins_[std::min(kBins - 1, static_cast<std::size_t>(ms / kBinMs))];
}

double RunReport::medianMs() const {
  if (frames_ == 0) return 0;
  // The middle frame's bin, read at the bin's centre and kept inside the exact extremes.
  const int64_t middle = (frames_ - 1) / 2;
  // With 4 frames middle is 1, so an even count reads the lower of the two middle frames.
  int64_t seen = 0;
  for (std::size_t b = 0; b < kBins; ++b) {
    seen += bins_[b];
    // Bin 500 reads as 5.005 ms; if every frame took 5.002 ms, the clamp brings it back to 5.002.
    if (seen > middle) return std::clamp((static_cast<double>(b) + 0.5) * kBinMs, minMs_, maxMs_);
  }
  return maxMs_;
}

RunReport::Json RunReport::build() const {
  Json j = Json::object();
  // An empty function still gets its name into the report, with null as the value.
  for (const auto& [name, section] : sections_) j[name] = section ? section() : Json();
  return j;
}

bool RunReport::write(const std::string& path, std::string* error) const {
  return writeFileAtomically(path, build().dump(2) + "\n", error);
}

}  // namespace bb
