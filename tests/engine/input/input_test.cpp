/*
 * Feeds hand-built SDL events to Input and checks the touches, keys, text and wheel a game reads
 * back. An event sent between frames shows in those readings once the next engine.runFrame has
 * run, so the tests send first, run a frame and then look. The mouse, the touch screen and
 * injected touches all end up in the same list of touches. SDL counts y from the top while Input
 * reports it from the bottom, so most expected positions are flipped.
 */
#include "engine/input/input.h"

#include "engine/core/log.h"

#include <gtest/gtest.h>

namespace bb {
namespace {

// The checks here count frames, not seconds.
constexpr float kFrame = 1.0f / 60.0f;

// x and y are in SDL's pixels, from the top-left. Passing SDL_TOUCH_MOUSEID as which marks the
// event as one SDL made up from a finger.
SDL_Event mouseButton(bool down, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  return e;
}

// Only the absolute position is filled in; xrel and yrel stay 0, so a touch's delta has to come
// from positions.
SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.which = which;
  return e;
}

// x and y are fractions of the screen, as SDL reports fingers. The default device is just some id
// other than SDL_MOUSE_TOUCHID, which marks touches made from the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// The scancode stays unset, so these keys are recognised by keycode alone.
SDL_Event key(bool down, SDL_Keycode k, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = k;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// The engine is declared before input because input refers to a system inside it. On this 800 x
// 600 screen a mouse y of 100 is expected as 600 - 100 = 500. The aliases below only give each
// group of tests its own suite name.
struct InputFixture : ::testing::Test {
  Engine engine;
  Input& input = engine.system<Input>();
  InputFixture() { input.setScreenSize(800, 600); }
  void frame() { engine.runFrame(kFrame); }
  void send(const SDL_Event& e) { input.handleEvent(e); }
};

using MouseTouches = InputFixture;

// Follows one finger through its phases, one frame at a time: Began, Moved, Stationary, Ended,
// gone.
TEST_F(MouseTouches, LeftButtonIsTheFirstFingerThroughPressDragAndRelease) {
  send(mouseButton(true, SDL_BUTTON_LEFT, 100, 100));
  frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input.touch(0).fingerId, 0);
  EXPECT_EQ(input.touch(0).position, glm::vec2(100, 500));
  EXPECT_EQ(input.touch(0).deltaPosition, glm::vec2(0, 0));

  // The delta spans the whole frame, from (100, 500) to (150, 480), which is (50, -20); the stop
  // at x 130 does not show.
  send(mouseMotion(130, 110));
  send(mouseMotion(150, 120));
  frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(input.touch(0).position, glm::vec2(150, 480));
  EXPECT_EQ(input.touch(0).deltaPosition, glm::vec2(50, -20));  // both motions of the frame

  frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(input.touch(0).deltaPosition, glm::vec2(0, 0));

  // The release is 10 pixels from the last motion, so the final position must come from the
  // release event itself, while startPosition still holds the press.
  send(mouseButton(false, SDL_BUTTON_LEFT, 160, 120));
  frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(input.touch(0).position, glm::vec2(160, 480));
  EXPECT_EQ(input.touch(0).startPosition, glm::vec2(100, 500));

  // An ended touch is reported for one frame and then dropped from the list.
  frame();
  EXPECT_EQ(input.touchCount(), 0);
}

// The second finger lets a mouse make two-finger gestures: while the right button is held the
// pointer moves finger 1 and finger 0 stays where it was left.
TEST_F(MouseTouches, RightButtonAddsASecondFingerWhileTheFirstStays) {
  send(mouseButton(true, SDL_BUTTON_LEFT, 100, 100));
  frame();
  send(mouseMotion(300, 200));  // with only the left held the pointer drags the first finger
  send(mouseButton(true, SDL_BUTTON_RIGHT, 300, 200));
  frame();
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.touch(0).position, glm::vec2(300, 400));
  EXPECT_EQ(input.touch(1).phase, TouchPhase::Began);
  EXPECT_EQ(input.touch(1).fingerId, 1);
  EXPECT_EQ(input.touch(1).position, glm::vec2(300, 400));

  send(mouseMotion(400, 250));
  frame();
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(input.touch(0).position, glm::vec2(300, 400));
  EXPECT_EQ(input.touch(1).phase, TouchPhase::Moved);
  EXPECT_EQ(input.touch(1).position, glm::vec2(400, 350));

  // Only finger 1 ends; finger 0 is still down because the left button was not released.
  send(mouseButton(false, SDL_BUTTON_RIGHT, 400, 250));
  frame();
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.touch(1).phase, TouchPhase::Ended);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Stationary);

  send(mouseMotion(420, 260));  // the pointer carries the first finger again
  frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).fingerId, 0);
  EXPECT_EQ(input.touch(0).position, glm::vec2(420, 340));
}

// The right button only adds a finger to one already down, so alone it makes none. Counting SDL's
// mouse copy of a tap would turn one real finger into two.
TEST_F(MouseTouches, RightButtonAloneAndTouchMirroredMouseEventsAreNotTouches) {
  send(mouseButton(true, SDL_BUTTON_RIGHT, 10, 10));
  send(mouseButton(true, SDL_BUTTON_LEFT, 20, 20, SDL_TOUCH_MOUSEID));  // SDL's copy of a tap
  frame();
  EXPECT_EQ(input.touchCount(), 0);
  send(mouseButton(false, SDL_BUTTON_RIGHT, 10, 10));
  frame();
  EXPECT_EQ(input.touchCount(), 0);
}

// A press and its release in the same gap are spread over two frames, so code that looks once a
// frame cannot miss a quick tap. In the first frame the key reads as held although its release has
// already been sent.
TEST_F(MouseTouches, PressAndReleaseBetweenTwoFramesReadBeganThenEnded) {
  send(mouseButton(true, SDL_BUTTON_LEFT, 50, 60));
  send(mouseButton(false, SDL_BUTTON_LEFT, 50, 60));
  send(key(true, SDLK_SPACE));
  send(key(false, SDLK_SPACE));
  frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(input.keyDown(SDLK_SPACE));
  EXPECT_TRUE(input.keyHeld(SDLK_SPACE));
  EXPECT_FALSE(input.keyUp(SDLK_SPACE));
  frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
  EXPECT_FALSE(input.keyDown(SDLK_SPACE));
  EXPECT_FALSE(input.keyHeld(SDLK_SPACE));
  EXPECT_TRUE(input.keyUp(SDLK_SPACE));
  frame();
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_FALSE(input.keyUp(SDLK_SPACE));
}

// The second press must wait for the first release to be reported; merging them would lose a tap.
TEST_F(MouseTouches, TwoQuickTapsBetweenFramesAreTwoTapsNotOne) {
  for (int i = 0; i < 2; ++i) {
    // The taps are at x 10 and x 110, so the recorded positions tell them apart.
    send(mouseButton(true, SDL_BUTTON_LEFT, 10 + i * 100, 10));
    send(mouseButton(false, SDL_BUTTON_LEFT, 10 + i * 100, 10));
  }
  std::vector<std::pair<TouchPhase, float>> seen;
  // There are more frames than the taps need, so a stray extra touch would show up in the list.
  // The list checks the order of phases, not the frame of each.
  for (int f = 0; f < 5; ++f) {
    frame();
    for (const Touch& t : input.touches()) seen.push_back({t.phase, t.position.x});
  }
  std::vector<std::pair<TouchPhase, float>> expected{
      {TouchPhase::Began, 10}, {TouchPhase::Ended, 10}, {TouchPhase::Began, 110}, {TouchPhase::Ended, 110}};
  EXPECT_EQ(seen, expected);
}

// The flip is height - y, not height - 1 - y: on a 600 high screen y 0 becomes 600 and y 150
// becomes 450. Each case has its own engine, so no touch carries over.
TEST(InputFlip, ScreenYIsFlippedWithTheScreenHeight) {
  struct Case {
    int w, h, sdlY;
    float expectedY;
  };
  const Case cases[] = {{800, 600, 0, 600}, {800, 600, 600, 0}, {800, 600, 150, 450}, {1920, 1080, 1000, 80}};
  for (const Case& c : cases) {
    Engine engine;
    Input& input = engine.system<Input>();
    input.setScreenSize(c.w, c.h);
    input.handleEvent(mouseButton(true, SDL_BUTTON_LEFT, 33, c.sdlY));
    engine.runFrame(kFrame);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).position, glm::vec2(33, c.expectedY)) << c.w << "x" << c.h << " y " << c.sdlY;
  }
}

using TouchScreen = InputFixture;

// SDL's finger ids can be any number, so 9001 and 42 are given the small ids 0 and 1. Fractions
// scale first and flip after: (0.25, 0.25) is (200, 600 - 150) = (200, 450), and y 1.0 is the
// bottom edge, 0.
TEST_F(TouchScreen, FingersAreScaledToTheScreenAndKeepTheirOrderAndIds) {
  send(finger(SDL_FINGERDOWN, 9001, 0.25f, 0.25f));
  frame();
  send(finger(SDL_FINGERDOWN, 42, 0.5f, 1.0f));
  frame();
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.touch(0).fingerId, 0);
  EXPECT_EQ(input.touch(0).position, glm::vec2(200, 450));
  EXPECT_EQ(input.touch(1).fingerId, 1);
  EXPECT_EQ(input.touch(1).position, glm::vec2(400, 0));
  EXPECT_TRUE(input.touchScreenSeen());

  // The first finger lifts; a new finger takes the lowest free id but comes last in the order.
  send(finger(SDL_FINGERUP, 9001, 0.25f, 0.25f));
  // The first frame reports the lifted finger as Ended and the second drops it, which frees id 0
  // for the next finger.
  frame();
  frame();
  send(finger(SDL_FINGERDOWN, 5, 0.1f, 0.1f));
  send(finger(SDL_FINGERMOTION, 42, 0.6f, 1.0f));
  frame();
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.touch(0).fingerId, 1);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Moved);
  // From 0.5 to 0.6 of 800 is 400 to 480. The check allows a small error because 0.6 and 0.1 are
  // not exact as floats.
  EXPECT_NEAR(input.touch(0).deltaPosition.x, 80, 1e-3);
  EXPECT_EQ(input.touch(0).deltaPosition.y, 0);
  EXPECT_EQ(input.touch(1).fingerId, 0);
  EXPECT_EQ(input.touch(1).phase, TouchPhase::Began);
  // touchById searches by finger id, not by place in the list: id 0 is now at index 1.
  ASSERT_NE(input.touchById(0), nullptr);
  EXPECT_NEAR(input.touchById(0)->position.x, 80, 1e-3);
  EXPECT_NEAR(input.touchById(0)->position.y, 540, 1e-3);

  // Touches SDL mirrors from the mouse are not touch-screen fingers.
  send(finger(SDL_FINGERDOWN, 77, 0.9f, 0.9f, SDL_MOUSE_TOUCHID));
  frame();
  EXPECT_EQ(input.touchCount(), 2);
}

using Keys = InputFixture;

// Held keys last across frames, while text and wheel movement belong to a single frame.
TEST_F(Keys, HeldAcrossFramesRepeatsIgnoredWheelAndTextPerFrame) {
  send(key(true, SDLK_a));
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "h\xc3\xa9");
  send(text);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  // preciseY and y differ on purpose: two events must add up to 3.0, where the whole steps would
  // give 2.
  wheel.wheel.preciseY = 1.5f;
  wheel.wheel.y = 1;
  send(wheel);
  send(wheel);
  frame();
  EXPECT_TRUE(input.keyDown(SDLK_a));
  EXPECT_EQ(input.textInput(), "h\xc3\xa9");
  EXPECT_FLOAT_EQ(input.mouseScrollDelta().y, 3.0f);

  // A repeat from the keyboard must not count as a new press, or holding a key would trigger its
  // action again and again.
  send(key(true, SDLK_a, /*repeat=*/true));
  frame();
  EXPECT_FALSE(input.keyDown(SDLK_a));
  EXPECT_TRUE(input.keyHeld(SDLK_a));
  EXPECT_EQ(input.textInput(), "");
  EXPECT_EQ(input.mouseScrollDelta(), glm::vec2(0, 0));

  send(key(false, SDLK_a));
  frame();
  EXPECT_TRUE(input.keyUp(SDLK_a));
  EXPECT_FALSE(input.keyHeld(SDLK_a));
}

// Without focus the window may not hear the releases, so keys and fingers would stay stuck. The
// finger is Canceled rather than Ended, so a game can tell it from a real release.
TEST_F(Keys, LosingWindowFocusLetsGoOfHeldKeysAndTheMouseFinger) {
  send(key(true, SDLK_LSHIFT));
  send(mouseButton(true, SDL_BUTTON_LEFT, 10, 10));
  frame();
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  send(focus);
  frame();
  EXPECT_TRUE(input.keyUp(SDLK_LSHIFT));
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Canceled);
  // The release that comes back later is not a second release.
  send(mouseButton(false, SDL_BUTTON_LEFT, 10, 10));
  frame();
  EXPECT_EQ(input.touchCount(), 0);
}

// Letter case does not matter, and a name that is not a key gives SDLK_UNKNOWN.
TEST(KeyNames, ScenarioAndSettingsNamesMapToSdlKeys) {
  const std::pair<const char*, SDL_Keycode> cases[] = {
      {"a", SDLK_a},         {"A", SDLK_a},           {"1", SDLK_1},
      {"F11", SDLK_F11},     {"f1", SDLK_F1},         {"Escape", SDLK_ESCAPE},
      {"Space", SDLK_SPACE}, {"Return", SDLK_RETURN}, {"Backspace", SDLK_BACKSPACE},
      {"Left", SDLK_LEFT},   {"Delete", SDLK_DELETE}, {"nonsense", SDLK_UNKNOWN},
      {"", SDLK_UNKNOWN}};
  for (auto& [name, code] : cases) EXPECT_EQ(Input::keyFromName(name), code) << name;
}

using Injection = InputFixture;

// Injected touches keep the finger id they are given and their positions are not flipped. The move
// joins the Began of the same frame, which therefore reads (30, 40), and the Ended waits for the
// next frame with its own (50, 60).
TEST_F(Injection, InjectedTouchesFollowTheSameFrameRulesAndBadOnesAreRefused) {
  // Declared before the injections so that it catches both warnings.
  log::Capture logged;
  input.injectTouch(3, TouchPhase::Moved, {1, 1});  // not down: ignored
  input.injectTouch(3, TouchPhase::Began, {10, 20});
  input.injectTouch(3, TouchPhase::Began, {11, 21});  // already down: ignored
  input.injectTouch(3, TouchPhase::Moved, {30, 40});
  input.injectTouch(3, TouchPhase::Ended, {50, 60});
  frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).fingerId, 3);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input.touch(0).position, glm::vec2(30, 40));
  frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(input.touch(0).position, glm::vec2(50, 60));
  EXPECT_EQ(logged.count("is not down"), 1);
  EXPECT_EQ(logged.count("already down"), 1);
}

}  // namespace
}  // namespace bb
