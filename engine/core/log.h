#pragma once
// The engine's log: information, warning and error lines to the console and, once a data
// directory is known, to a log file there. Listeners see every line (tests read them).
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bb::log {

enum class Level { Info, Warning, Error };

void write(Level level, std::string_view message);

template <class... A>
void info(fmt::format_string<A...> f, A&&... args) {
  write(Level::Info, fmt::format(f, std::forward<A>(args)...));
}
template <class... A>
void warn(fmt::format_string<A...> f, A&&... args) {
  write(Level::Warning, fmt::format(f, std::forward<A>(args)...));
}
template <class... A>
void error(fmt::format_string<A...> f, A&&... args) {
  write(Level::Error, fmt::format(f, std::forward<A>(args)...));
}

using Listener = std::function<void(Level, std::string_view)>;
// Returns an id for removeListener.
int addListener(Listener listener);
void removeListener(int id);

// Also writes every line to this file (appending). An empty path stops the file log.
void setFile(const std::string& path);
// Console output can be silenced (benchmarks, noisy tests); listeners and the file still get lines.
void setConsole(bool enabled);

// Collects lines while alive; for tests that check what was logged.
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  struct Line {
    Level level;
    std::string text;
  };
  const std::vector<Line>& lines() const { return lines_; }
  bool contains(std::string_view text) const;
  int count(std::string_view text) const;

 private:
  int id_;
  std::vector<Line> lines_;
};

}  // namespace bb::log
