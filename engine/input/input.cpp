#include "engine/input/input.h"

#include "engine/core/log.h"

#include <algorithm>
#include <cctype>

namespace bb {

const char* touchPhaseName(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began:
      return "Began";
    case TouchPhase::Moved:
      return "Moved";
    case TouchPhase::Stationary:
      return "Stationary";
    case TouchPhase::Ended:
      return "Ended";
    case TouchPhase::Canceled:
      return "Canceled";
  }
  return "?";
}

Input::Input(Engine& engine) : engine_(engine) {}

void Input::setScreenSize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

glm::vec2 Input::fromSdl(int x, int y) const {
  // SDL counts rows down from the top. h - y is its own inverse, so the UI (which draws top-down)
  // turns our positions back into exactly the pixel SDL reported.
  return {static_cast<float>(x), static_cast<float>(height_ - y)};
}

glm::vec2 Input::fromNormalised(float x, float y) const {
  return {x * static_cast<float>(width_), (1.0f - y) * static_cast<float>(height_)};
}

bool Input::handleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // A touch screen's taps also arrive as synthesised mouse clicks; the finger events carry them.
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;
      glm::vec2 pos = fromSdl(e.button.x, e.button.y);
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (e.button.button == SDL_BUTTON_LEFT) {
        if (down == leftHeld_) return true;  // a lost release or a doubled press
        leftHeld_ = down;
        queue_.push_back({down ? Pending::Down : Pending::Up, Source::Mouse, 0, pos});
      } else if (e.button.button == SDL_BUTTON_RIGHT) {
        // The second finger only exists while the first is down; a right click alone is nothing.
        if (down && leftHeld_ && !rightHeld_) {
          rightHeld_ = true;
          queue_.push_back({Pending::Down, Source::Mouse, 1, pos});
        } else if (!down && rightHeld_) {
          rightHeld_ = false;
          queue_.push_back({Pending::Up, Source::Mouse, 1, pos});
        }
      }
      return true;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
      glm::vec2 pos = fromSdl(e.motion.x, e.motion.y);
      // With both buttons held the pointer carries the second finger; the first stays put.
      int64_t slot = rightHeld_ ? 1 : leftHeld_ ? 0 : -1;
      queue_.push_back({Pending::Move, Source::Mouse, slot, pos});
      return true;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
      float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      Pending p{Pending::Scroll, Source::Mouse, 0, {sign * e.wheel.preciseX, sign * e.wheel.preciseY}};
      queue_.push_back(p);
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Mouse clicks may be mirrored as touches (SDL_HINT_MOUSE_TOUCH_EVENTS); the mouse path has them.
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;
      touchScreenSeen_ = true;
      Pending::Kind kind = e.type == SDL_FINGERDOWN ? Pending::Down
                           : e.type == SDL_FINGERUP ? Pending::Up
                                                    : Pending::Move;
      queue_.push_back(
          {kind, Source::Finger, static_cast<int64_t>(e.tfinger.fingerId), fromNormalised(e.tfinger.x, e.tfinger.y)});
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) return true;  // held keys are held; repeats are not new presses
      Pending p{e.type == SDL_KEYDOWN ? Pending::KeyDown : Pending::KeyUp, Source::Mouse, 0, {}};
      p.key = e.key.keysym.sym;
      queue_.push_back(p);
      return true;
    }
    case SDL_TEXTINPUT: {
      Pending p{Pending::Text, Source::Mouse, 0, {}};
      p.text = e.text.text;
      queue_.push_back(p);
      return true;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Releases that happen while another window has focus never reach us; let go of
        // everything now rather than leave a finger or a key stuck down.
        if (rightHeld_) queue_.push_back({Pending::Cancel, Source::Mouse, 1, pointer_});
        if (leftHeld_) queue_.push_back({Pending::Cancel, Source::Mouse, 0, pointer_});
        leftHeld_ = rightHeld_ = false;
        for (SDL_Keycode k : held_) {
          Pending p{Pending::KeyUp, Source::Mouse, 0, {}};
          p.key = k;
          queue_.push_back(p);
        }
      }
      return false;
    default:
      return false;
  }
}

void Input::injectTouch(int finger, TouchPhase phase, glm::vec2 screenPos) {
  Pending::Kind kind;
  switch (phase) {
    case TouchPhase::Began:
      kind = Pending::Down;
      break;
    case TouchPhase::Moved:
      kind = Pending::Move;
      break;
    case TouchPhase::Ended:
      kind = Pending::Up;
      break;
    case TouchPhase::Canceled:
      kind = Pending::Cancel;
      break;
    default:
      return;  // stationary is what a finger is when nothing is injected
  }
  queue_.push_back({kind, Source::Injected, finger, screenPos});
}

void Input::injectKey(SDL_Keycode key, bool down) {
  Pending p{down ? Pending::KeyDown : Pending::KeyUp, Source::Injected, 0, {}};
  p.key = key;
  queue_.push_back(p);
}

void Input::injectText(const std::string& utf8) {
  Pending p{Pending::Text, Source::Injected, 0, {}};
  p.text = utf8;
  queue_.push_back(p);
}

void Input::injectScroll(glm::vec2 delta) { queue_.push_back({Pending::Scroll, Source::Injected, 0, delta}); }

int Input::lowestFreeFingerId() const {
  for (int id = 0;; ++id) {
    bool used = std::any_of(touches_.begin(), touches_.end(), [id](const Touch& t) { return t.fingerId == id; });
    if (!used) return id;
  }
}

Touch* Input::findTouch(int fingerId) {
  for (Touch& t : touches_)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

const Touch* Input::touchById(int fingerId) const {
  for (const Touch& t : touches_)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

bool Input::apply(const Pending& p) {
  SourceKey key{p.source, p.id};
  bool injected = p.source == Source::Injected;
  switch (p.kind) {
    case Pending::Down: {
      if (fingerOf_.count(key)) {
        if (injected) log::warn("input: finger {} is already down; the injected press is ignored", p.id);
        return true;
      }
      // Injected fingers bring their own ids; the mouse's buttons are fingers 0 and 1 unless a
      // touch screen holds those; touch-screen fingers take the lowest free id.
      int fid = static_cast<int>(p.id);
      if (p.source == Source::Finger) fid = lowestFreeFingerId();
      if (p.source == Source::Mouse) {
        bool heldByOther = false;
        for (auto& [k, id] : fingerOf_)
          if (id == fid && k.source != Source::Mouse) heldByOther = true;
        if (heldByOther) fid = lowestFreeFingerId();
      }
      if (findTouch(fid)) {
        // The same finger id is still being reported as ended this frame; it comes back next frame.
        return false;
      }
      Touch t;
      t.fingerId = fid;
      t.position = t.startPosition = p.pos;
      t.phase = TouchPhase::Began;
      t.beganTime = engine_.time().unscaledTime;
      touches_.push_back(t);
      framePrevious_[fid] = p.pos;
      fingerOf_[key] = fid;
      changedThisFrame_.insert(fid);
      pointer_ = p.pos;
      return true;
    }
    case Pending::Move: {
      if (p.id < 0) {  // the mouse moving with no button held
        pointer_ = p.pos;
        return true;
      }
      auto it = fingerOf_.find(key);
      if (it == fingerOf_.end()) {
        if (injected) log::warn("input: finger {} is not down; the injected move is ignored", p.id);
        return true;
      }
      Touch* t = findTouch(it->second);
      if (!t) return true;
      t->position = p.pos;
      if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
      pointer_ = p.pos;
      return true;
    }
    case Pending::Up:
    case Pending::Cancel: {
      auto it = fingerOf_.find(key);
      if (it == fingerOf_.end()) {
        if (injected) log::warn("input: finger {} is not down; the injected release is ignored", p.id);
        return true;
      }
      int fid = it->second;
      if (changedThisFrame_.count(fid)) return false;  // began this frame: ends in the next
      Touch* t = findTouch(fid);
      if (!t) return true;
      t->position = p.pos;
      t->phase = p.kind == Pending::Up ? TouchPhase::Ended : TouchPhase::Canceled;
      changedThisFrame_.insert(fid);
      fingerOf_.erase(it);
      pointer_ = p.pos;
      return true;
    }
    case Pending::KeyDown:
      if (held_.count(p.key)) return true;
      if (keysChanged_.count(p.key)) return false;
      held_.insert(p.key);
      pressed_.insert(p.key);
      keysChanged_.insert(p.key);
      return true;
    case Pending::KeyUp:
      if (!held_.count(p.key)) return true;
      if (keysChanged_.count(p.key)) return false;
      held_.erase(p.key);
      released_.insert(p.key);
      keysChanged_.insert(p.key);
      return true;
    case Pending::Text:
      text_ += p.text;
      return true;
    case Pending::Scroll:
      scroll_ += p.pos;
      return true;
  }
  return true;
}

void Input::beginFrame() {
  // Last frame's ended touches are gone; the others stand still until an event moves them.
  std::erase_if(touches_,
                [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  framePrevious_.clear();
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {0, 0};
    framePrevious_[t.fingerId] = t.position;
  }
  pressed_.clear();
  released_.clear();
  keysChanged_.clear();
  changedThisFrame_.clear();
  text_.clear();
  scroll_ = {0, 0};

  // Events apply in the order they came. One that would change a finger or a key a second time
  // waits for the next frame, and so does everything after it for the same finger or key; other
  // fingers and keys go on.
  std::deque<Pending> waiting;
  std::vector<std::pair<int, int64_t>> blocked;  // (channel kind, id)
  for (Pending& p : queue_) {
    bool isKey = p.kind == Pending::KeyDown || p.kind == Pending::KeyUp;
    bool isFinger =
        p.kind == Pending::Down || p.kind == Pending::Move || p.kind == Pending::Up || p.kind == Pending::Cancel;
    std::pair<int, int64_t> channel{isKey ? -1 : static_cast<int>(p.source), isKey ? p.key : p.id};
    bool ordered = isKey || isFinger;
    if (ordered && std::find(blocked.begin(), blocked.end(), channel) != blocked.end()) {
      waiting.push_back(std::move(p));
      continue;
    }
    if (!apply(p)) {
      blocked.push_back(channel);
      waiting.push_back(std::move(p));
    }
  }
  queue_ = std::move(waiting);
  for (Touch& t : touches_) t.deltaPosition = t.position - framePrevious_[t.fingerId];
}

SDL_Keycode Input::keyFromName(const std::string& name) {
  if (name.size() == 1) {
    unsigned char c = static_cast<unsigned char>(name[0]);
    if (c >= 0x20 && c < 0x7f) return static_cast<SDL_Keycode>(std::tolower(c));
    return SDLK_UNKNOWN;
  }
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Keys whose codes are characters: SDL's name lookup goes through the keyboard map, which is
  // empty until the video subsystem starts, so these are answered here.
  static const std::pair<const char*, SDL_Keycode> kCharKeys[] = {
      {"space", SDLK_SPACE}, {"return", SDLK_RETURN},       {"enter", SDLK_RETURN}, {"escape", SDLK_ESCAPE},
      {"esc", SDLK_ESCAPE},  {"backspace", SDLK_BACKSPACE}, {"tab", SDLK_TAB},      {"delete", SDLK_DELETE},
  };
  for (auto& [n, k] : kCharKeys)
    if (lower == n) return k;
  SDL_Scancode sc = SDL_GetScancodeFromName(name.c_str());
  if (sc == SDL_SCANCODE_UNKNOWN) return SDLK_UNKNOWN;
  SDL_Keycode k = SDL_GetKeyFromScancode(sc);
  // Keys without a character (F1..F12, arrows, Home...) have the scancode inside their keycode.
  return k != SDLK_UNKNOWN ? k : static_cast<SDL_Keycode>(SDL_SCANCODE_TO_KEYCODE(sc));
}

}  // namespace bb
