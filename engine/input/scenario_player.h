#pragma once
// Plays a scripted session: timed touches, keys, text and wheel turns fed into Input as if a
// player made them, frame by frame, plus spawns of catalogue items and button presses by name,
// which the game turns into the same taps (see ScenarioActions). Headless runs and tests use it
// to drive the game; in a window it plays on top of the real mouse. A scenario ends at its "end"
// event, or a settle time after its last event. The file format is written down in
// engine/input/SCENARIO.md.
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
  enum class Kind { Touch, Key, Text, Scroll, Spawn, Button, End };
  enum class Space { Screen, World, Normalized };
  enum class Action { Down, Move, Up, Cancel, Tap };
  Kind kind = Kind::Touch;
  std::optional<double> time;    // seconds since playback began ("t")
  std::optional<int64_t> frame;  // frames since playback began ("frame"); exactly one is set
  std::size_t index = 0;         // position in the file, for messages
  // touches (and where a spawn taps)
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
  // spawns and button presses: the catalogue item, or the button's label or id
  std::string name;
};

// What only the game can do for a scenario: it knows the catalogue and the HUD, the engine knows
// neither. The game installs one (ScenarioPlayer::setActions); the player still makes the taps
// itself, through Input, so a scripted spawn or press goes down the same path as a finger.
class ScenarioActions {
 public:
  virtual ~ScenarioActions() = default;
  // When a scenario is loaded: empty when the name is known, else why not (the file is refused).
  virtual std::string checkItem(const std::string& item) = 0;
  virtual std::string checkButton(const std::string& button) = 0;
  // In the frame a spawn is due, before its tap: make the item the chosen one, as a tap on its
  // button would (but never unchoose it). Empty, or why it cannot be chosen.
  virtual std::string selectItem(const std::string& item) = 0;
  // In the frame a press is due: the screen point (pixels, lower-left origin) to tap to press
  // the button as the player sees it now, or why it cannot be pressed.
  struct Target {
    std::optional<glm::vec2> point;
    std::string error;
  };
  virtual Target buttonTarget(const std::string& button) = 0;
};

class ScenarioPlayer : public EngineSystem {
 public:
  explicit ScenarioPlayer(Engine& engine);

  // Runs just before Input turns the queued events into the frame's touches.
  int order() const override { return Input::kOrder - 1; }

  // How long a scenario without an "end" event goes on after its last event (real seconds).
  static constexpr double kSettleSeconds = 2.0;

  // Parses a scenario; throws ScenarioError naming the file and the entry.
  static std::vector<ScenarioEvent> parse(const std::string& text, const std::string& fileName);
  // Loads a file and starts playing it at the next frame (replacing any scenario playing).
  void load(const std::string& path);
  // Checks the item and button names with the installed actions (throws ScenarioError naming the
  // entry; spawns and presses without actions installed are refused), then plays.
  void play(std::vector<ScenarioEvent> events, std::string name = "scenario");
  void stop();

  // Installed by the game before a scenario with spawns or presses is loaded. Not owned.
  void setActions(ScenarioActions* actions) { actions_ = actions; }
  ScenarioActions* actions() const { return actions_; }

  // World positions need the camera, which lives above this folder; the host installs the
  // conversion (Camera::main(engine)->worldToScreenPoint). Without it a world event is skipped
  // with an error line.
  using WorldToScreen = std::function<std::optional<glm::vec2>(glm::vec2 world)>;
  void setWorldToScreen(WorldToScreen f) { worldToScreen_ = std::move(f); }

  bool playing() const { return playing_; }
  // Every event has been applied and no drag is under way.
  bool finished() const;
  // The run this scenario drives is over: its "end" event fell due, or kSettleSeconds passed
  // since it finished, or an event failed. Playback stops there.
  bool ended() const { return ended_; }
  // An event that could not be played (a press of a button that is not shown): the error line,
  // already logged, that names the file and the entry. Empty when nothing failed.
  const std::string& failure() const { return failure_; }
  int64_t framesPlayed() const { return frame_; }

  void beginFrame() override;

 private:
  struct Drag {
    const ScenarioEvent* event;
    int step = 0;  // steps taken of event->frames
  };
  std::optional<glm::vec2> toScreen(const ScenarioEvent& e, glm::vec2 p);
  void apply(const ScenarioEvent& e);
  void tap(int finger, glm::vec2 screen);
  void fail(const ScenarioEvent& e, const std::string& what);

  Engine& engine_;
  std::string name_;
  std::vector<ScenarioEvent> events_;
  std::vector<bool> applied_;
  std::vector<Drag> drags_;
  WorldToScreen worldToScreen_;
  ScenarioActions* actions_ = nullptr;
  bool playing_ = false;
  bool started_ = false;
  bool ended_ = false;
  std::string failure_;
  double startTime_ = 0;
  std::optional<double> finishedAt_;  // elapsed seconds when the last event was played
  int64_t frame_ = 0;
};

}  // namespace bb
