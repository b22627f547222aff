// The desktop pinch: the left button is the first finger, the right button adds a second one at
// the pointer. Driven through SDL's own event queue and the window host (SDL's dummy video
// driver, so no display is needed), as a player's mouse drives it.
#include "engine/platform/host/host.h"
#include "game/interaction/camera_drag.h"
#include "game/interaction/touch_event_manager.h"
#include "tests/game/sandbox_fixture.h"

#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace bb::game {
namespace {

// Runs a callback at the end of every frame's updates, for scripting the mouse frame by frame.
struct FrameScript : Component {
  BB_COMPONENT(FrameScript)
 public:
  std::function<void(int)> f;
  int frame = 0;
  void lateUpdate() override {
    if (f) f(frame);
    ++frame;
  }
};

// The mouse as SDL reports it: window pixels, y down from the top.
void pushButton(bool down, Uint8 button, glm::ivec2 at) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = at.x;
  e.button.y = at.y;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void pushMotion(glm::ivec2 at, glm::ivec2 rel, Uint32 buttons) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.state = buttons;
  e.motion.x = at.x;
  e.motion.y = at.y;
  e.motion.xrel = rel.x;
  e.motion.yrel = rel.y;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// On the room (which cannot be panned) and on the field (which can).
struct MousePinchTest : testing::SandboxFixture, ::testing::WithParamInterface<int> {
  ScopedEnv video{"SDL_VIDEODRIVER", "dummy"};
};

TEST_P(MousePinchTest, LeftThenRightButtonHeldAndMovedIsATwoFingerPinchThatZooms) {
  loadSandbox(GetParam());
  Camera* camera = Camera::main(engine);
  ASSERT_NE(camera, nullptr);
  const float size0 = camera->orthographicSize;
  const glm::vec3 position0 = camera->transform().position();

  // In the open air above the middle of the map: not on an object, not on the HUD.
  const glm::vec2 a = screenOf({-1.5f, 3.5f}), b = screenOf({0.5f, 3.5f});
  const int h = input().screenSize().y;
  auto sdl = [h](glm::vec2 p) { return glm::ivec2(static_cast<int>(p.x), h - static_cast<int>(p.y)); };
  const glm::ivec2 first = sdl(a), second = sdl(b);
  constexpr int kStep = 40;  // pixels a frame, above the pinch's 20-pixel threshold

  std::optional<glm::vec2> firstSeen, secondSeen, firstDuringPinch;
  int secondTouches = 0;
  auto& script = engine.createObject("MouseScript").addComponent<FrameScript>();
  script.f = [&](int f) {
    const Input& in = engine.system<Input>();
    if (const Touch* t = in.touchById(0); t && t->phase == TouchPhase::Began) firstSeen = t->position;
    if (const Touch* t = in.touchById(1); t && t->phase == TouchPhase::Began) {
      secondSeen = t->position;
      ++secondTouches;
    }
    if (in.touchCount() == 2) firstDuringPinch = in.touchById(0)->position;
    if (f == 1) pushButton(true, SDL_BUTTON_LEFT, first);
    // The right press says where the pointer is (SDL may have folded the motion up to it into
    // the press): the second finger lands there, not on the first.
    if (f == 4) pushButton(true, SDL_BUTTON_RIGHT, second);
    for (int i = 1; i <= 8; ++i)
      if (f == 5 + i) pushMotion(second + glm::ivec2(kStep * i, 0), {kStep, 0}, SDL_BUTTON_LMASK | SDL_BUTTON_RMASK);
    if (f == 15) pushButton(false, SDL_BUTTON_RIGHT, second + glm::ivec2(kStep * 8, 0));
    if (f == 17) pushButton(false, SDL_BUTTON_LEFT, second + glm::ivec2(kStep * 8, 0));
  };

  HostOptions o;
  o.width = input().screenSize().x;
  o.height = h;
  o.frames = 20;
  ASSERT_EQ(runHost(engine, o), 0);

  ASSERT_TRUE(firstSeen.has_value());
  EXPECT_NEAR(firstSeen->x, a.x, 1.0f);
  EXPECT_NEAR(firstSeen->y, a.y, 1.0f);
  ASSERT_TRUE(secondSeen.has_value()) << "the right button added no second finger";
  EXPECT_EQ(secondTouches, 1);
  EXPECT_NEAR(secondSeen->x, b.x, 1.0f);  // where the pointer was when the right button went down
  EXPECT_NEAR(secondSeen->y, b.y, 1.0f);
  ASSERT_TRUE(firstDuringPinch.has_value());
  EXPECT_NEAR(firstDuringPinch->x, a.x, 1.0f);  // the first finger stays where it was
  EXPECT_LT(camera->orthographicSize, size0) << "spreading the fingers zooms in";
  // A pinch is not a pan: the view only moves as far as keeping it inside the map needs.
  EXPECT_NEAR(camera->transform().position().x, position0.x, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Maps, MousePinchTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& p) { return p.param == 0 ? "Room" : "Field"; });

}  // namespace
}  // namespace bb::game
