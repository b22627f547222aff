/*
 * Sends each log line to a console logger on stderr, an optional file logger and the registered
 * listeners. All three live in one process-wide State guarded by its mutex: write() feeds the two
 * spdlog loggers under the lock, then calls the listeners once it is released. The console logger
 * is made by the first line written while the console is on, the file logger by setFile(). Capture
 * is itself a listener, registered for exactly its own lifetime.
 */
#include "engine/core/log.h"

#include "engine/core/app_names.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace bb::log {
namespace {

struct State {
  std::mutex mutex;
  std::string fileLoggerName;
  std::shared_ptr<spdlog::logger> console;
  std::shared_ptr<spdlog::logger> file;
  bool consoleOn = true;
  std::map<int, Listener> listeners;
  int nextId = 1;
};

// Built on the first call, so logging also works from static initialisers elsewhere.
State& state() {
  static State s;
  return s;
}

// Loggers are kept in spdlog's registry under the program's name (the engine's own when unnamed).
std::string loggerName(const char* suffix) {
  std::string name = appNames().name;
  return (name.empty() ? std::string("engine") : name) + suffix;
}

spdlog::level::level_enum toSpd(Level l) {
  switch (l) {
    case Level::Info:
      return spdlog::level::info;
    case Level::Warning:
      return spdlog::level::warn;
    case Level::Error:
      return spdlog::level::err;
  }
  return spdlog::level::info;
}

}  // namespace

void write(Level level, std::string_view message) {
  State& s = state();
  std::map<int, Listener> listeners;
  {
    std::lock_guard lock(s.mutex);
    if (s.consoleOn) {
      if (!s.console) {
        s.console = spdlog::stderr_color_mt(loggerName(""));
        s.console->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
      }
      s.console->log(toSpd(level), message);
    }
    if (s.file) {
      s.file->log(toSpd(level), message);
      s.file->flush();
    }
    // Listeners run from a copy, outside the lock: the mutex is not recursive, so a listener that
    // logs or removes itself would otherwise deadlock.
    listeners = s.listeners;
  }
  for (auto& [id, l] : listeners) l(level, message);
}

int addListener(Listener listener) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  int id = s.nextId++;
  s.listeners.emplace(id, std::move(listener));
  return id;
}

void removeListener(int id) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.listeners.erase(id);
}

void setFile(const std::string& path) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (s.file) {
    // spdlog throws on a name already registered, so the old logger must leave the registry first,
    // under the name stored when it was made.
    spdlog::drop(s.fileLoggerName);
    s.file.reset();
  }
  if (path.empty()) return;
  try {
    s.fileLoggerName = loggerName("-file");
    s.file = spdlog::basic_logger_mt(s.fileLoggerName, path);
    s.file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
  } catch (const spdlog::spdlog_ex&) {
    s.file.reset();  // an unwritable log file must not stop the game
  }
}

void setConsole(bool enabled) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.consoleOn = enabled;
}

Capture::Capture() : id_(addListener([this](Level l, std::string_view t) { lines_.push_back({l, std::string(t)}); })) {}

Capture::~Capture() { removeListener(id_); }

bool Capture::contains(std::string_view text) const { return count(text) > 0; }

// Counts matching lines, not occurrences: a line holding the text twice adds 1, and an empty text
// matches every line.
int Capture::count(std::string_view text) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                        [&](const Line& l) { return l.text.find(text) != std::string::npos; }));
}

}  // namespace bb::log
