#pragma once
// Plays a scripted session: timed touches, keys, text and wheel turns fed into Input as if a
// player made them, frame by frame. Headless runs and tests use it to drive the game; in a window
// it plays on top of the real mouse. The file format is written down in engine/input/SCENARIO.md.
#include "engine/core/engine.h"
#include "engine/input/input.h"

#include <glm/vec2.hpp>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bb {

// A scenario that cannot be used. The message reads "FILE: events[3]: what is wrong" (or
// "FILE: what is wrong" when the whole file is at fault).
struct ScenarioError : std::runtime_error {
  ScenarioError(std::string file, std::string entry, const std::string& what);
  std::string file;
  std::string entry;  // "events[3]", "events[3].pos", or empty
};

struct ScenarioEvent {
  enum class Kind { Touch, Key, Text, Scroll };
  enum class Space { Screen, World, Normalized };
  enum class Action { Down, Move, Up, Cancel, Tap };
  Kind kind = Kind::Touch;
  std::optional<double> time;    // seconds since playback began ("t")
  std::optional<int64_t> frame;  // frames since playback began ("frame"); exactly one is set
  std::size_t index = 0;         // position in the file, for messages
  // touches
  int finger = 0;
  Action action = Action::Down;
  glm::vec2 pos{0, 0};
  std::optional<glm::vec2> to;  // a move that drags on to here...
  int frames = 0;               // ...over this many further frames
  Space space = Space::Screen;
  // keys
  SDL_Keycode key = SDLK_UNKNOWN;
  std::optional<bool> down;  // unset: press, and release in the next frame
  // text and wheel
  std::string text;
  glm::vec2 scroll{0, 0};
};

class ScenarioPlayer : public EngineSystem {
 public:
  explicit ScenarioPlayer(Engine& engine);

  // Runs just before Input turns the queued events into the frame's touches.
  int order() const override { return Input::kOrder - 1; }

  // Parses a scenario; throws ScenarioError naming the file and the entry.
  static std::vector<ScenarioEvent> parse(const std::string& text, const std::string& fileName);
  // Loads a file and starts playing it at the next frame (replacing any scenario playing).
  void load(const std::string& path);
  void play(std::vector<ScenarioEvent> events, std::string name = "scenario");
  void stop();

  // World positions need the camera, which lives above this folder; the host installs the
  // conversion (Camera::main(engine)->worldToScreenPoint). Without it a world event is skipped
  // with an error line.
  using WorldToScreen = std::function<std::optional<glm::vec2>(glm::vec2 world)>;
  void setWorldToScreen(WorldToScreen f) { worldToScreen_ = std::move(f); }

  bool playing() const { return playing_; }
  // Every event has been applied and no drag is under way.
  bool finished() const;
  int64_t framesPlayed() const { return frame_; }

  void beginFrame() override;

 private:
  struct Drag {
    const ScenarioEvent* event;
    int step = 0;  // steps taken of event->frames
  };
  std::optional<glm::vec2> toScreen(const ScenarioEvent& e, glm::vec2 p);
  void apply(const ScenarioEvent& e);

  Engine& engine_;
  std::string name_;
  std::vector<ScenarioEvent> events_;
  std::vector<bool> applied_;
  std::vector<Drag> drags_;
  WorldToScreen worldToScreen_;
  bool playing_ = false;
  bool started_ = false;
  double startTime_ = 0;
  int64_t frame_ = 0;
};

}  // namespace bb
