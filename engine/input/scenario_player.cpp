/*
 * Reads a scenario from JSON and plays it into Input's queue. Text goes through parse, which
 * builds the events one by one with readEvent and then checks them together with checkEnd; load
 * adds the file reading and hands the result to play, which arms the playback state. From then on
 * beginFrame does the work: it steps the drags under way, applies the events that fall due and
 * decides when the run is over. Faults found up to play are thrown as ScenarioError, while a fault
 * during playback goes through fail, which logs it and stops. Drags hold pointers into events_, so
 * the list must not change while they exist.
 */
#include "engine/input/scenario_player.h"

#include "engine/core/fields.h"
#include "engine/core/log.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <limits>
#include <set>

namespace bb {

using json = nlohmann::json;

// The base is initialised before the members, so the message is built from f and e before they are
// moved from.
ScenarioError::ScenarioError(std::string f, std::string e, const std::string& what)
    : std::runtime_error(e.empty() ? f + ": " + what : f + ": " + e + ": " + what),
      file(std::move(f)),
      entry(std::move(e)) {}

namespace {

// Holds references to the file name and the JSON, so a reader must not outlive the readEvent call
// that made it.
struct EntryReader {
  const std::string& file;
  std::string entry;
  const json& j;

  [[noreturn]] void fail(const std::string& what, const std::string& key = "") const {
    throw ScenarioError(file, key.empty() ? entry : entry + "." + key, what);
  }
  // The key must be present: at() would throw the JSON library's own error, which names neither
  // file nor entry. Callers test contains() first.
  glm::vec2 vec2(const char* key) const {
    const json& v = j.at(key);
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
      fail("expected a list of 2 numbers, found " + jsonTypeName(v), key);
    glm::vec2 out{v[0].get<float>(), v[1].get<float>()};
    // Tested after the narrowing, because a number such as 1e39 is finite as a double but not as a
    // float.
    if (!std::isfinite(out.x) || !std::isfinite(out.y)) fail("expected finite numbers", key);
    return out;
  }
  std::string text(const char* key) const {
    const json& v = j.at(key);
    if (!v.is_string()) fail("expected a text, found " + jsonTypeName(v), key);
    return v.get<std::string>();
  }
  // Checked as written: narrowing first would make 4294967296 a zero that passes every check.
  int64_t whole(const char* key, int64_t min, int64_t max) const {
    const json& v = j.at(key);
    if (!v.is_number_integer() && !v.is_number_unsigned())
      fail("expected a whole number, found " + jsonTypeName(v), key);
    // Non-negative numbers are parsed as unsigned, so they are compared as such:
    // 9223372036854775808 read as int64_t would turn negative and slip under the maximum. The cast
    // needs max to be 0 or more.
    if (v.is_number_unsigned() ? v.get<uint64_t>() > static_cast<uint64_t>(max) : v.get<int64_t>() > max)
      fail("must be at most " + std::to_string(max), key);
    int64_t n = v.get<int64_t>();
    if (n < min) fail("must be at least " + std::to_string(min), key);
    return n;
  }
};

// Reads the time, then the kind, then that kind's own keys, and throws at the first fault. Each
// branch adds the keys it understands to allowed, which the loop at the end checks against.
ScenarioEvent readEvent(const json& j, std::size_t index, const std::string& file) {
  EntryReader r{file, "events[" + std::to_string(index) + "]", j};
  // Comes first because contains() is false on anything but an object, so a bare number would
  // otherwise be reported as lacking a time.
  if (!j.is_object()) r.fail("expected an object, found " + jsonTypeName(j));
  ScenarioEvent e;
  e.index = index;

  // When: exactly one of "t" and "frame".
  bool hasT = j.contains("t"), hasFrame = j.contains("frame");
  // Equal flags mean both keys or neither, so one test refuses both cases.
  if (hasT == hasFrame) r.fail("needs exactly one of \"t\" (seconds) and \"frame\" (frame number)");
  if (hasT) {
    if (!j["t"].is_number()) r.fail("expected a number of seconds, found " + jsonTypeName(j["t"]), "t");
    double t = j["t"].get<double>();
    if (!std::isfinite(t) || t < 0) r.fail("must be a time of 0 seconds or more", "t");
    e.time = t;
  } else {
    e.frame = r.whole("frame", 0, std::numeric_limits<int64_t>::max());
  }

  // What: exactly one of a touch ("phase"), a key, a text, a wheel turn, a spawn, a button press
  // and the end.
  int kinds = 0;
  // Only presence is counted, so "end": false also makes the event an end and is refused further
  // down.
  for (const char* k : {"phase", "key", "text", "scroll", "spawn", "button", "end"}) kinds += int(j.contains(k));
  if (kinds != 1)
    r.fail(
        "needs exactly one of \"phase\" (a touch), \"key\", \"text\", \"scroll\", \"spawn\", \"button\" and "
        "\"end\"");
  std::set<std::string> allowed{"t", "frame", "comment"};
  auto readSpace = [&] {
    if (!j.contains("space")) return;
    std::string space = r.text("space");
    if (space == "screen")
      e.space = ScenarioEvent::Space::Screen;
    else if (space == "world")
      e.space = ScenarioEvent::Space::World;
    else if (space == "normalized")
      e.space = ScenarioEvent::Space::Normalized;
    else
      r.fail("unknown space \"" + space + "\" (expected screen, world or normalized)", "space");
  };
  auto readName = [&](const char* key, const char* what) {
    e.name = r.text(key);
    if (e.name.empty()) r.fail(std::string("needs the name of ") + what, key);
  };
  if (j.contains("phase")) {
    e.kind = ScenarioEvent::Kind::Touch;
    allowed.insert({"phase", "finger", "pos", "space", "to", "frames"});
    std::string phase = r.text("phase");
    static const std::pair<const char*, ScenarioEvent::Action> kPhases[] = {{"down", ScenarioEvent::Action::Down},
                                                                            {"move", ScenarioEvent::Action::Move},
                                                                            {"up", ScenarioEvent::Action::Up},
                                                                            {"cancel", ScenarioEvent::Action::Cancel},
                                                                            {"tap", ScenarioEvent::Action::Tap}};
    bool found = false;
    for (auto& [name, action] : kPhases)
      if (phase == name) {
        e.action = action;
        found = true;
      }
    if (!found) r.fail("unknown phase \"" + phase + "\" (expected down, move, up, cancel or tap)", "phase");
    // Without "finger" the touch belongs to finger 0, the one that spawns and button presses tap
    // with.
    if (j.contains("finger")) e.finger = static_cast<int>(r.whole("finger", 0, 1000));
    if (!j.contains("pos")) r.fail("a touch needs \"pos\": [x, y]");
    e.pos = r.vec2("pos");
    readSpace();
    if (j.contains("to") || j.contains("frames")) {
      if (e.action != ScenarioEvent::Action::Move) r.fail("\"to\" and \"frames\" belong to a move");
      if (!j.contains("to") || !j.contains("frames")) r.fail("a drag needs both \"to\": [x, y] and \"frames\": n");
      e.to = r.vec2("to");
      // The minimum of 1 keeps beginFrame from dividing by zero when it works out how far the drag
      // has come.
      e.frames = static_cast<int>(r.whole("frames", 1, std::numeric_limits<int>::max()));
    }
  } else if (j.contains("key")) {
    e.kind = ScenarioEvent::Kind::Key;
    allowed.insert({"key", "down"});
    std::string name = r.text("key");
    e.key = Input::keyFromName(name);
    if (e.key == SDLK_UNKNOWN) r.fail("unknown key \"" + name + "\"", "key");
    if (j.contains("down")) {
      if (!j["down"].is_boolean()) r.fail("expected true or false, found " + jsonTypeName(j["down"]), "down");
      e.down = j["down"].get<bool>();
    }
  } else if (j.contains("text")) {
    e.kind = ScenarioEvent::Kind::Text;
    allowed.insert("text");
    e.text = r.text("text");
  } else if (j.contains("scroll")) {
    e.kind = ScenarioEvent::Kind::Scroll;
    allowed.insert("scroll");
    e.scroll = r.vec2("scroll");
  } else if (j.contains("spawn")) {
    e.kind = ScenarioEvent::Kind::Spawn;
    allowed.insert({"spawn", "pos", "space"});
    // Only an empty name is refused here. Parsing has no access to the game, so play checks that
    // the name is known.
    readName("spawn", "a catalogue item");
    if (!j.contains("pos")) r.fail("a spawn needs \"pos\": [x, y], the point tapped");
    e.pos = r.vec2("pos");
    readSpace();
  } else if (j.contains("button")) {
    e.kind = ScenarioEvent::Kind::Button;
    allowed.insert("button");
    readName("button", "a button (its label or id)");
  } else {
    e.kind = ScenarioEvent::Kind::End;
    allowed.insert("end");
    if (!j["end"].is_boolean() || !j["end"].get<bool>()) r.fail("expected true", "end");
  }
  // Refusing leftovers keeps a slip such as "fingr" from quietly playing with the default finger.
  for (auto& [k, v] : j.items())
    if (!allowed.count(k)) r.fail("unknown key \"" + k + "\" for this event", k);
  return e;
}

std::string entryName(const ScenarioEvent& e) { return "events[" + std::to_string(e.index) + "]"; }

// Relies on exactly one of time and frame being set, as readEvent ensures; the frame is read
// without a test.
std::string whenText(const ScenarioEvent& e) {
  return e.time ? fmt::format("t {}", *e.time) : fmt::format("frame {}", *e.frame);
}

// At most one end, and nothing after it that could be compared (an end in seconds says nothing
// about frame numbers, whose time depends on the frame rate).
void checkEnd(const std::vector<ScenarioEvent>& events, const std::string& file) {
  const ScenarioEvent* end = nullptr;
  for (const ScenarioEvent& e : events) {
    if (e.kind != ScenarioEvent::Kind::End) continue;
    if (end) throw ScenarioError(file, entryName(e), "a second end (the first is " + entryName(*end) + ")");
    end = &e;
  }
  if (!end) return;
  for (const ScenarioEvent& e : events) {
    // Only like units are compared: with an end at t 5, an event at t 6 is refused but one at
    // frame 900 passes. An event at the end's own moment passes too, and beginFrame still plays
    // it.
    bool later = (e.time && end->time && *e.time > *end->time) || (e.frame && end->frame && *e.frame > *end->frame);
    if (later)
      throw ScenarioError(
          file, entryName(e),
          "comes after the end (" + entryName(*end) + " at " + whenText(*end) + ") and would never play");
  }
}

}  // namespace

std::vector<ScenarioEvent> ScenarioPlayer::parse(const std::string& text, const std::string& fileName) {
  json root;
  try {
    // The parser takes a NUL byte for the end of the text; what follows one must not pass unread.
    if (auto nul = text.find('\0'); nul != std::string::npos)
      throw ScenarioError(fileName, "byte " + std::to_string(nul + 1), "not valid JSON: a NUL byte in the file");
    // The arguments after the text mean no callback, errors thrown as exceptions, and comments in
    // the JSON skipped.
    root = json::parse(text, nullptr, true, true);
  } catch (const json::parse_error& e) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    std::string what = e.what();
    // Cuts the library's prefix, which ends in its own line and column, since the position is
    // already given in the entry.
    if (auto cut = what.find(": "); cut != std::string::npos) what = what.substr(cut + 2);
    throw ScenarioError(fileName, "line " + std::to_string(line) + ", column " + std::to_string(column),
                        "not valid JSON: " + what);
  } catch (const json::out_of_range& e) {
    // A number too large for a double ("1e400") is the parser's other error type.
    std::string what = e.what();
    if (auto cut = what.find("] "); cut != std::string::npos) what = what.substr(cut + 2);
    throw ScenarioError(fileName, "", "not valid JSON: " + what);
  }
  // Points at the root itself for a bare list, or at its "events" value for an object.
  const json* list = &root;
  if (root.is_object()) {
    for (auto& [k, v] : root.items())
      if (k != "events" && k != "comment") throw ScenarioError(fileName, k, "unknown key (expected \"events\")");
    if (!root.contains("events")) throw ScenarioError(fileName, "", "expected an \"events\" list");
    list = &root["events"];
  }
  if (!list->is_array()) throw ScenarioError(fileName, root.is_object() ? "events" : "", "expected a list of events");
  std::vector<ScenarioEvent> out;
  // An empty list is accepted; such a scenario counts as finished in its first frame and ends
  // after the settle time.
  for (std::size_t i = 0; i < list->size(); ++i) out.push_back(readEvent((*list)[i], i, fileName));
  checkEnd(out, fileName);
  return out;
}

ScenarioPlayer::ScenarioPlayer(Engine& engine) : engine_(engine) {}

// Anything wrong with the file throws before play changes its state, so a scenario already playing
// carries on.
void ScenarioPlayer::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScenarioError(path, "", "cannot open file");
  // A scripted session is a few kilobytes; the cap keeps a wrong path (a device, a log) from
  // eating memory before the parser gets to refuse it.
  constexpr std::size_t kMaxBytes = 16u << 20;
  std::string text;
  char buffer[1 << 16];
  // The last read usually comes up short and sets the fail state, but gcount still tells how much
  // arrived, so it is appended before the stream is tested again. Testing the size after each 64
  // KiB piece bounds the overshoot to one piece.
  while (in) {
    in.read(buffer, sizeof buffer);
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxBytes) throw ScenarioError(path, "", "file is larger than 16 MiB");
  }
  // The loop ends on a read error as well as at the end of the file; bad() tells them apart.
  if (in.bad()) throw ScenarioError(path, "", "read error");
  play(parse(text, path), path);
}

void ScenarioPlayer::play(std::vector<ScenarioEvent> events, std::string name) {
  // Names are checked before anything plays, so a misspelt item fails the run at once instead of
  // after the minutes of play that lead up to it.
  for (const ScenarioEvent& e : events) {
    if (e.kind != ScenarioEvent::Kind::Spawn && e.kind != ScenarioEvent::Kind::Button) continue;
    const bool spawn = e.kind == ScenarioEvent::Kind::Spawn;
    const std::string key = entryName(e) + (spawn ? ".spawn" : ".button");
    if (!actions_)
      throw ScenarioError(name, key,
                          spawn ? "spawning by name needs the game, and none is running"
                                : "pressing a button by name needs the game, and none is running");
    std::string problem = spawn ? actions_->checkItem(e.name) : actions_->checkButton(e.name);
    if (!problem.empty()) throw ScenarioError(name, key, problem);
  }
  // State changes only from here on, after the last check that can refuse the scenario.
  events_ = std::move(events);
  name_ = std::move(name);
  applied_.assign(events_.size(), false);
  // Old drags point into the list just replaced.
  drags_.clear();
  playing_ = true;
  // The clock starts at the first beginFrame, not here, so time spent between loading and that
  // frame does not make events late.
  started_ = false;
  ended_ = false;
  failure_.clear();
  finishedAt_.reset();
  frame_ = 0;
}

// Leaves ended_ and failure_ alone, so they can still be read afterwards; a direct call does not
// mark the run as ended.
void ScenarioPlayer::stop() {
  playing_ = false;
  drags_.clear();
}

// The exception is built only for its message and not thrown, as playback is in the middle of a
// frame. Clearing playing_ through stop ends beginFrame's event loop.
void ScenarioPlayer::fail(const ScenarioEvent& e, const std::string& what) {
  failure_ = ScenarioError(name_, entryName(e), what).what();
  log::error("{}", failure_);
  ended_ = true;
  stop();
}

void ScenarioPlayer::tap(int finger, glm::vec2 screen) {
  // Input holds the release back to the next frame, so the tap reads Began then Ended.
  Input& input = engine_.system<Input>();
  input.injectTouch(finger, TouchPhase::Began, screen);
  input.injectTouch(finger, TouchPhase::Ended, screen);
}

bool ScenarioPlayer::finished() const {
  // A drag's event is marked applied when the drag starts, so the flags alone would report the
  // scenario finished too early.
  if (!drags_.empty()) return false;
  for (bool a : applied_)
    if (!a) return false;
  return true;
}

// The point is passed apart from the event because drag steps convert points between pos and to.
// Each step is converted anew, so a world drag uses the conversion as it stands in that frame.
std::optional<glm::vec2> ScenarioPlayer::toScreen(const ScenarioEvent& e, glm::vec2 p) {
  switch (e.space) {
    case ScenarioEvent::Space::Screen:
      return p;
    case ScenarioEvent::Space::Normalized: {
      glm::vec2 size = engine_.system<Input>().screenSize();
      // On a 1280 by 720 screen, (0.5, 0.5) becomes (640, 360).
      return p * size;
    }
    case ScenarioEvent::Space::World: {
      std::optional<glm::vec2> s = worldToScreen_ ? worldToScreen_(p) : std::nullopt;
      if (!s) log::error("{}: events[{}]: a world position needs a camera; the event is skipped", name_, e.index);
      return s;
    }
  }
  return std::nullopt;
}

void ScenarioPlayer::apply(const ScenarioEvent& e) {
  Input& input = engine_.system<Input>();
  switch (e.kind) {
    case ScenarioEvent::Kind::Touch: {
      auto p = toScreen(e, e.pos);
      // The caller has already marked the event applied, so a touch without a screen point is
      // dropped, not retried, and starts no drag.
      if (!p) return;
      switch (e.action) {
        case ScenarioEvent::Action::Down:
          input.injectTouch(e.finger, TouchPhase::Began, *p);
          break;
        case ScenarioEvent::Action::Move:
          input.injectTouch(e.finger, TouchPhase::Moved, *p);
          // Keeps the event's address, so e must be an element of events_. This frame's touch is
          // at pos and the steps start in the next frame: a move at frame 10 with 4 frames arrives
          // in frame 14.
          if (e.to) drags_.push_back({&e, 0});
          break;
        case ScenarioEvent::Action::Up:
          input.injectTouch(e.finger, TouchPhase::Ended, *p);
          break;
        case ScenarioEvent::Action::Cancel:
          input.injectTouch(e.finger, TouchPhase::Canceled, *p);
          break;
        case ScenarioEvent::Action::Tap:
          tap(e.finger, *p);
          break;
      }
      break;
    }
    case ScenarioEvent::Kind::Key:
      // An unset down passes both tests and queues a press and a release; true queues only the
      // press, false only the release.
      if (!e.down || *e.down) input.injectKey(e.key, true);
      if (!e.down || !*e.down) input.injectKey(e.key, false);
      break;
    case ScenarioEvent::Kind::Text:
      input.injectText(e.text);
      break;
    case ScenarioEvent::Kind::Scroll:
      input.injectScroll(e.scroll);
      break;
    case ScenarioEvent::Kind::Spawn: {
      // A spawn is a tap with the item chosen, so every refusal a tap meets (the UI in the way,
      // an occupied spot, the character limit) applies to it too.
      auto p = toScreen(e, e.pos);
      // Leaves before selectItem, so a spawn that cannot be placed does not change the chosen
      // item.
      if (!p) return;
      std::string problem = actions_ ? actions_->selectItem(e.name) : "spawning by name needs the game";
      if (!problem.empty()) return fail(e, problem);
      tap(0, *p);
      break;
    }
    case ScenarioEvent::Kind::Button: {
      ScenarioActions::Target target =
          actions_ ? actions_->buttonTarget(e.name) : ScenarioActions::Target{std::nullopt, "no game is running"};
      // The name passed its check in play, but whether the button can be pressed is known only
      // now. The point is already in screen pixels and needs no toScreen.
      if (!target.point) return fail(e, "cannot press \"" + e.name + "\": " + target.error);
      tap(0, *target.point);
      break;
    }
    case ScenarioEvent::Kind::End:
      // Only sets the flag; beginFrame stops after its loop, so later entries due in the same
      // frame still play.
      ended_ = true;
      break;
  }
}

void ScenarioPlayer::beginFrame() {
  if (!playing_) return;
  double now = engine_.time().unscaledTime;
  if (!started_) {
    started_ = true;
    startTime_ = now;
    frame_ = 0;
  }
  double elapsed = now - startTime_;

  // Drags under way take their next step before this frame's new events (a release written
  // for the drag's last frame comes after the finger has arrived).
  Input& input = engine_.system<Input>();
  for (auto it = drags_.begin(); it != drags_.end();) {
    const ScenarioEvent& e = *it->event;
    ++it->step;
    float k = static_cast<float>(it->step) / static_cast<float>(e.frames);
    // From (100, 100) to (300, 100) in 4 frames, x reads 150, 200, 250 and 300. A step whose point
    // cannot be converted is still counted, so the drag ends on time.
    if (auto p = toScreen(e, e.pos + (*e.to - e.pos) * k)) input.injectTouch(e.finger, TouchPhase::Moved, *p);
    it = it->step >= e.frames ? drags_.erase(it) : it + 1;
  }
  // Events due in the same frame play in file order, whatever their times, so a touch's down must
  // be listed before its up.
  for (std::size_t i = 0; i < events_.size() && playing_; ++i) {
    if (applied_[i]) continue;
    const ScenarioEvent& e = events_[i];
    // An event is due once its moment is reached or passed, so one that falls between two frames
    // plays in the later one. The small tolerance absorbs rounding in the clock.
    bool due = e.frame ? *e.frame <= frame_ : *e.time <= elapsed + 1e-6;
    if (!due) continue;
    applied_[i] = true;
    apply(e);
  }
  // Counted after the events, so the first frame played is frame 0.
  ++frame_;
  if (!playing_) return;  // an event failed
  // The settle time lets what the last event started (a throw, a fall) come to rest before the
  // run's end state is read.
  if (!finishedAt_ && finished()) finishedAt_ = elapsed;
  // With the last event played at 3 s, the run ends at 5 s. An "end" still to come keeps
  // finished() false, so the settle time cannot cut in before it.
  if (finishedAt_ && elapsed - *finishedAt_ >= kSettleSeconds - 1e-6) ended_ = true;
  if (ended_) stop();
}

}  // namespace bb
