#pragma once
// Touches and keys for one frame. Events are collected as SDL delivers them (or as scripted runs
// inject them) and become the frame's touch and key states in beginFrame, which the engine calls
// once per frame after physics and before the updates. Each finger and each key changes state at
// most once per frame, so a tap that went down and up between two frames still reads Began in one
// frame and Ended in the next; whatever would be a second change waits for the next frame.
//
// Touches come from a touch screen when it sends them, and from the mouse otherwise: the left
// button is the first finger; holding the right button while the left is held adds a second
// finger at the pointer, and the first stays where it was while the pointer moves the second
// (so a desktop player can pinch and two-finger drag). The wheel gives mouseScrollDelta().
//
// Positions are screen pixels with the origin at the LOWER-left corner (y up), as the camera's
// screen points are; SDL's y (down from the top) is flipped with the screen height.
#include "engine/core/engine.h"

#include <SDL.h>
#include <glm/vec2.hpp>

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace bb {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

const char* touchPhaseName(TouchPhase p);

struct Touch {
  int fingerId = 0;               // stable for the life of the touch; the lowest free id when it began
  glm::vec2 position{0, 0};       // screen pixels, origin lower-left
  glm::vec2 deltaPosition{0, 0};  // since the previous frame
  glm::vec2 startPosition{0, 0};  // where it began
  TouchPhase phase = TouchPhase::Began;
  double beganTime = 0;  // unscaled engine time of the frame it began
};

class Input : public EngineSystem {
 public:
  explicit Input(Engine& engine);

  // Input is read first in the frame, so every other system sees this frame's touches.
  static constexpr int kOrder = -100;
  int order() const override { return kOrder; }

  // Needed to flip y and to scale a touch screen's normalised coordinates. The host sets it
  // from the drawable size and again when the window changes size.
  void setScreenSize(int width, int height);
  glm::ivec2 screenSize() const { return {width_, height_}; }

  // Feeds one SDL event (mouse, finger, wheel, key, text); other events are ignored. Returns
  // true when the event was an input event this system took.
  bool handleEvent(const SDL_Event& e);

  // ---- scripted input (headless runs, scenarios, tests) ----
  // Queued like real events and applied by the next beginFrame. Began on a finger that is
  // already down, or Moved/Ended on one that is not, is ignored with a warning.
  void injectTouch(int finger, TouchPhase phase, glm::vec2 screenPos);
  void injectKey(SDL_Keycode key, bool down);
  void injectText(const std::string& utf8);
  void injectScroll(glm::vec2 delta);

  // ---- this frame ----
  void beginFrame() override;

  int touchCount() const { return static_cast<int>(touches_.size()); }
  // Ordered as the fingers went down; ended and cancelled touches are reported in the frame
  // they end and are gone the frame after.
  const Touch& touch(int i) const { return touches_.at(static_cast<std::size_t>(i)); }
  const std::vector<Touch>& touches() const { return touches_; }
  // The touch of a finger id, or nullptr.
  const Touch* touchById(int fingerId) const;

  bool keyDown(SDL_Keycode key) const { return pressed_.count(key) != 0; }  // went down this frame
  bool keyHeld(SDL_Keycode key) const { return held_.count(key) != 0; }     // is down this frame
  bool keyUp(SDL_Keycode key) const { return released_.count(key) != 0; }   // went up this frame
  // Text typed this frame (UTF-8), for text fields.
  const std::string& textInput() const { return text_; }

  glm::vec2 mouseScrollDelta() const { return scroll_; }  // wheel this frame; y > 0 away from the player
  glm::vec2 pointerPosition() const { return pointer_; }  // the mouse (or last touch), even without a press
  bool touchScreenSeen() const { return touchScreenSeen_; }

  // Key names as scenarios and settings write them ("F11", "a", "Escape", "Space"); SDLK_UNKNOWN
  // when the name means nothing. Works without SDL's video subsystem (headless runs).
  static SDL_Keycode keyFromName(const std::string& name);

 private:
  enum class Source { Mouse, Finger, Injected };
  struct Pending {
    enum Kind { Down, Move, Up, Cancel, KeyDown, KeyUp, Text, Scroll } kind;
    Source source = Source::Injected;
    int64_t id = 0;       // mouse button slot, SDL finger id, or injected finger id
    glm::vec2 pos{0, 0};  // lower-left pixels
    SDL_Keycode key = SDLK_UNKNOWN;
    std::string text;
  };
  // Which touch a source finger feeds.
  struct SourceKey {
    Source source;
    int64_t id;
    friend bool operator==(const SourceKey&, const SourceKey&) = default;
  };
  struct SourceKeyHash {
    std::size_t operator()(const SourceKey& k) const {
      return std::hash<int64_t>()(k.id) * 31 + static_cast<std::size_t>(k.source);
    }
  };

  glm::vec2 fromSdl(int x, int y) const;
  glm::vec2 fromNormalised(float x, float y) const;
  // Applies one pending event to this frame; false when it must wait for the next frame.
  bool apply(const Pending& p);
  int lowestFreeFingerId() const;
  Touch* findTouch(int fingerId);

  Engine& engine_;
  int width_ = 1280, height_ = 720;
  std::deque<Pending> queue_;

  std::vector<Touch> touches_;
  std::unordered_map<SourceKey, int, SourceKeyHash> fingerOf_;  // live source finger -> finger id
  std::unordered_set<int> changedThisFrame_;                    // finger ids that began or ended
  std::unordered_map<int, glm::vec2> framePrevious_;            // position at the frame start

  std::unordered_set<SDL_Keycode> held_, pressed_, released_;
  std::unordered_set<SDL_Keycode> keysChanged_;  // went down or up this frame
  std::string text_;
  glm::vec2 scroll_{0, 0};
  glm::vec2 pointer_{0, 0};

  bool leftHeld_ = false, rightHeld_ = false;  // the mouse buttons as fingers
  bool touchScreenSeen_ = false;
};

}  // namespace bb
