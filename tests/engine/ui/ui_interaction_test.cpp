#include "engine/input/scenario_player.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_dropdown.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_joystick.h"
#include "engine/ui/ui_scroll_view.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text.h"
#include "ui_test_support.h"

namespace bb {
namespace {

using HitTest = test::UiWorld;

TEST_F(HitTest, AButtonIsOverUiInsideItsRectangleAndNotOutside) {
  button(*canvas, "Spawn", {400, 300}, {200, 100}, nullptr);
  EXPECT_FALSE(ui.isPointerOverUI({400, 300}));  // nothing has been drawn yet
  frame();
  struct Case {
    glm::vec2 p;
    bool over;
  };
  const Case cases[] = {{{400, 300}, true},  {{300, 250}, true},  {{499, 349}, true},  {{500, 300}, false},
                        {{299, 300}, false}, {{400, 350}, false}, {{1000, 800}, false}};
  for (const Case& c : cases) EXPECT_EQ(ui.isPointerOverUI(c.p), c.over) << c.p.x << ", " << c.p.y;
}

TEST_F(HitTest, CanvasesStackBySortOrderThenCreationAlsoAfterBeingHiddenAndShownAgain) {
  // Three canvases with a button each at the same place: the topmost takes the point.
  SceneObject& low = *canvas;  // sort order 0, made first
  SceneObject& mid = ui::canvas(engine, "Mid");
  SceneObject& top = ui::canvas(engine, "Top", 5);
  UiButton& a = button(low, "A", {400, 300}, {200, 100}, nullptr);
  UiButton& b = button(mid, "B", {400, 300}, {200, 100}, nullptr);
  UiButton& c = button(top, "C", {400, 300}, {200, 100}, nullptr);
  frame();
  EXPECT_EQ(ui.hitTest({400, 300}), &c);
  top.setActive(false);
  frame();
  EXPECT_EQ(ui.hitTest({400, 300}), &b);
  // Shown again, the first canvas still lies under the second, made after it.
  low.setActive(false);
  frame();
  EXPECT_EQ(ui.hitTest({400, 300}), &b);
  low.setActive(true);
  frame();
  EXPECT_EQ(ui.hitTest({400, 300}), &b);
  mid.setActive(false);
  frame();
  EXPECT_EQ(ui.hitTest({400, 300}), &a);
  top.setActive(true);
  frame();
  EXPECT_EQ(ui.hitTest({400, 300}), &c);
}

TEST_F(HitTest, DeactivatedPanelsGroupsThatLetTouchesThroughAndPlainTextAreNotHit) {
  SceneObject& panel = ui::element(*canvas, "Panel", {0, 0}, {960, 540}, {800, 600});
  panel.addComponent<UiImage>().color = Color{0, 0, 0, 0.8f};
  SceneObject& label = ui::element(*canvas, "Label", {0, 0}, {200, 900}, {300, 100});
  label.addComponent<UiText>().text = "Score";
  SceneObject& ghost = ui::element(*canvas, "Ghost", {0, 0}, {1700, 900}, {200, 200});
  ghost.addComponent<UiImage>();
  ghost.addComponent<UiCanvasGroup>().blocksRaycasts = false;
  frame();
  EXPECT_TRUE(ui.isPointerOverUI({960, 540}));
  EXPECT_FALSE(ui.isPointerOverUI({200, 900}));   // text is not a raycast target by default
  EXPECT_FALSE(ui.isPointerOverUI({1700, 900}));  // its group lets touches through

  panel.setActive(false);
  EXPECT_FALSE(ui.isPointerOverUI({960, 540}));  // at once, before the next frame is drawn
  frame();
  EXPECT_FALSE(ui.isPointerOverUI({960, 540}));
  panel.setActive(true);
  frame();
  EXPECT_TRUE(ui.isPointerOverUI({960, 540}));
  canvas->setActive(false);
  frame();
  EXPECT_FALSE(ui.isPointerOverUI({960, 540}));
}

using Buttons = test::UiWorld;

TEST_F(Buttons, AnInjectedTapRaisesOnClickOnceAndMarksTheTouchAsTheUis) {
  int clicks = 0;
  auto& b = button(*canvas, "Spawn", {400, 300}, {200, 100}, &clicks);
  frame();
  down({410, 310});
  EXPECT_TRUE(b.isPressed());
  EXPECT_TRUE(ui.isTouchOnUI(0));
  EXPECT_EQ(clicks, 0);  // a press is not a click
  up({410, 310});
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(b.isPressed());
  frame(5);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(ui.isTouchOnUI(0));
}

TEST_F(Buttons, OnlyAPressAndAReleaseOnTheButtonClick) {
  int clicks = 0;
  auto& b = button(*canvas, "Spawn", {400, 300}, {200, 100}, &clicks);
  frame();
  // Slides off and lifts elsewhere: no click; sliding back on shows it pressed again.
  down({400, 300});
  move({700, 300});
  EXPECT_FALSE(b.isPressed());
  move({420, 300});
  EXPECT_TRUE(b.isPressed());
  move({700, 300});
  up({700, 300});
  EXPECT_EQ(clicks, 0);
  // Goes down elsewhere and lifts on it: no click, and the touch is the game's.
  down({900, 300});
  EXPECT_FALSE(ui.isTouchOnUI(0));
  move({400, 300});
  up({400, 300});
  EXPECT_EQ(clicks, 0);
  // Two fingers tap it at once: two clicks.
  input.injectTouch(0, TouchPhase::Began, {380, 300});
  input.injectTouch(1, TouchPhase::Began, {420, 300});
  frame();
  input.injectTouch(0, TouchPhase::Ended, {380, 300});
  input.injectTouch(1, TouchPhase::Ended, {420, 300});
  frame();
  EXPECT_EQ(clicks, 2);
}

TEST_F(Buttons, TheTopmostElementTakesTheTouchAndLabelsPassItToTheirButton) {
  int below = 0, onTop = 0;
  auto& hidden = button(*canvas, "Below", {400, 300}, {200, 100}, &below);
  // A label child over the button is a raycast target but no handler: the tap goes to its button.
  SceneObject& label = ui::stretched(hidden.object(), "Label");
  label.addComponent<UiText>().raycast = true;
  frame();
  tap({400, 300});
  EXPECT_EQ(below, 1);

  // A panel drawn later covers the button; the button no longer gets the tap.
  SceneObject& popup = ui::element(*canvas, "Popup", {0, 0}, {400, 300}, {600, 400});
  popup.addComponent<UiImage>();
  button(popup, "Ok", {300, 200}, {100, 60}, &onTop);  // centred in the popup: at (400, 300)
  frame();
  tap({400, 300});
  tap({200, 300});  // the popup's own background: blocked, nothing clicked
  EXPECT_EQ(below, 1);
  EXPECT_EQ(onTop, 1);
}

TEST_F(Buttons, NonInteractableButtonsAndGroupsBlockButDoNotClick) {
  int clicks = 0;
  auto& b = button(*canvas, "Spawn", {400, 300}, {200, 100}, &clicks);
  b.interactable = false;
  frame();
  tap({400, 300});
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(ui.isPointerOverUI({400, 300}));
  b.interactable = true;
  auto& group = canvas->addComponent<UiCanvasGroup>();
  group.interactable = false;
  frame();
  tap({400, 300});
  EXPECT_EQ(clicks, 0);
  group.interactable = true;
  frame();
  tap({400, 300});
  EXPECT_EQ(clicks, 1);
}

TEST_F(Buttons, AClickHandlerThatHidesItsOwnPanelDoesNotClickWhatWasBelow) {
  int below = 0;
  button(*canvas, "Below", {400, 300}, {200, 100}, &below);
  SceneObject& popup = ui::element(*canvas, "Popup", {0, 0}, {400, 300}, {600, 400});
  popup.addComponent<UiImage>();
  auto& close = button(popup, "Close", {300, 200}, {100, 60}, nullptr);
  close.onClick.add([&] { popup.setActive(false); });
  frame();
  tap({400, 300});
  EXPECT_FALSE(popup.activeSelf());
  frame(2);
  EXPECT_EQ(below, 0);
  tap({400, 300});  // the popup is gone: now the button below answers
  EXPECT_EQ(below, 1);
}

TEST_F(Buttons, HidingAButtonWhileItIsHeldLetsTheFingerGoWithoutAClick) {
  int clicks = 0;
  SceneObject& panel = ui::stretched(*canvas, "Panel");
  auto& b = button(panel, "Spawn", {400, 300}, {200, 100}, &clicks);
  frame();
  down({400, 300});
  panel.setActive(false);
  frame();
  EXPECT_FALSE(ui.isTouchOnUI(0));
  panel.setActive(true);
  frame();
  EXPECT_FALSE(b.isPressed());
  up({400, 300});
  EXPECT_EQ(clicks, 0);
}

TEST_F(Buttons, AScenarioTapInNormalisedScreenSpaceClicksAButton) {
  int clicks = 0;
  button(*canvas, "Pause", {1800, 1000}, {120, 120}, &clicks);
  ScenarioPlayer& player = engine.system<ScenarioPlayer>();
  player.play(ScenarioPlayer::parse(R"([{"frame": 2, "phase": "tap", "pos": [0.9375, 0.926], "space": "normalized"}])",
                                    "tap.json"));
  frame(5);
  EXPECT_EQ(clicks, 1);
}

using Sliders = test::UiWorld;

TEST_F(Sliders, ATouchJumpsTheHandleAndADragFollowsWithEveryChangeReported) {
  SceneObject& o = ui::element(*canvas, "Mass", {0, 0}, {600, 300}, {440, 40});  // x 380..820, handle radius 20
  auto& s = o.addComponent<UiSlider>();
  s.minValue = 0;
  s.maxValue = 100;
  std::vector<float> seen;
  s.onValueChanged.add([&](float v) { seen.push_back(v); });
  frame();
  down({400, 300});  // the handle's leftmost centre
  EXPECT_FLOAT_EQ(s.value, 0);
  EXPECT_TRUE(seen.empty());  // it was already 0
  move({600, 310});
  EXPECT_FLOAT_EQ(s.value, 50);
  move({1500, 300});  // beyond the end: clamped, and a slider keeps its drag outside its rectangle
  EXPECT_FLOAT_EQ(s.value, 100);
  up({1500, 300});
  EXPECT_EQ(seen, (std::vector<float>{50, 100}));
  s.wholeNumbers = true;
  s.maxValue = 10;
  s.setValue(3.4f);
  EXPECT_FLOAT_EQ(s.value, 3);
  s.setValue(NAN);
  EXPECT_FLOAT_EQ(s.value, 0);
}

using ScrollViews = test::UiWorld;

struct ItemBar {
  UiScrollView* view;
  RectTransform* content;
};

// A horizontal bar 1000 wide showing 10 buttons of 200 (2000 wide content).
ItemBar makeItemBar(test::UiWorld& w) {
  ItemBar bar;
  SceneObject& view = ui::element(*w.canvas, "Bar", {0, 0}, {600, 100}, {1000, 200});  // x 100..1100
  bar.view = &view.addComponent<UiScrollView>();
  bar.view->horizontal = true;
  bar.view->vertical = false;
  SceneObject& content = ui::element(view, "Content", {0, 0.5f}, {0, 0}, {2000, 200}, {0, 0.5f});
  bar.content = content.getComponent<RectTransform>();
  return bar;
}

TEST_F(ScrollViews, ADragOnAButtonScrollsTheBarAndDoesNotClick) {
  ItemBar bar = makeItemBar(*this);
  bar.view->inertia = false;  // positions below are exact
  std::vector<int> clicks(10, 0);
  for (int i = 0; i < 10; ++i)
    button(bar.content->object(), "Item" + std::to_string(i), {100.0f + 200 * i, 100}, {180, 180},
           &clicks[static_cast<std::size_t>(i)]);
  frame();
  tap({200, 100});
  EXPECT_EQ(clicks[0], 1);  // a tap still clicks

  down({600, 100});  // on item 2
  move({590, 100});  // within the threshold: still a press
  move({400, 100});  // beyond it: the bar takes over, and follows the finger from here
  move({200, 100});
  up({200, 100});
  EXPECT_EQ(clicks[2], 0);
  EXPECT_NEAR(bar.content->anchoredPosition.x, -390, 0.01);

  // It never scrolls past its ends.
  down({900, 100});
  move({1000, 100});
  move({1900, 100});
  up({1900, 100});
  EXPECT_FLOAT_EQ(bar.content->anchoredPosition.x, 0);
  input.injectScroll({0, -30});  // far along with the wheel
  input.injectTouch(5, TouchPhase::Began, {600, 100});
  input.injectTouch(5, TouchPhase::Ended, {600, 100});
  frame(3);
  EXPECT_FLOAT_EQ(bar.content->anchoredPosition.x, -1000);
  EXPECT_NEAR(bar.view->normalizedPosition().x, 1, 1e-5);
  bar.view->setNormalizedPosition({0.5f, 0});
  EXPECT_NEAR(bar.content->anchoredPosition.x, -500, 0.01);
}

TEST_F(ScrollViews, ItemsOutsideTheViewAreNeitherHitNorClickable) {
  ItemBar bar = makeItemBar(*this);
  int far = 0;
  button(bar.content->object(), "Far", {1500, 100}, {180, 180}, &far);  // at screen x 1600: outside the view
  frame();
  EXPECT_FALSE(ui.isPointerOverUI({1600, 100}));
  tap({1600, 100});
  EXPECT_EQ(far, 0);
}

TEST_F(ScrollViews, AFlickKeepsGlidingAndSlowsDown) {
  ItemBar bar = makeItemBar(*this);
  frame();
  down({1000, 100});
  for (int x = 960; x >= 640; x -= 40) move({static_cast<float>(x), 100});
  up({640, 100});
  const float released = bar.content->anchoredPosition.x;
  const float speed = std::abs(bar.view->velocity().x);
  EXPECT_GT(speed, 1000);
  frame(10);
  EXPECT_LT(bar.content->anchoredPosition.x, released);  // still moving the same way
  EXPECT_LT(std::abs(bar.view->velocity().x), speed);
  frame(300);
  EXPECT_EQ(bar.view->velocity(), glm::vec2(0, 0));
  EXPECT_GE(bar.content->anchoredPosition.x, -1000);  // and stopped at the end at the latest
}

using Dropdowns = test::UiWorld;

TEST_F(Dropdowns, ATapOpensTheListAnOptionIsPickedAndATapOutsideOnlyCloses) {
  int clicks = 0;
  button(*canvas, "Under", {400, 400}, {300, 100}, &clicks);                         // where the list will open
  SceneObject& o = ui::element(*canvas, "Material", {0, 0}, {400, 600}, {300, 80});  // y 560..640
  auto& d = o.addComponent<UiDropdown>();
  d.options = {"Wood", "Metal", "Glass", "Stone"};
  std::vector<int> picked;
  d.onValueChanged.add([&](int v) { picked.push_back(v); });
  frame();
  tap({400, 600});
  EXPECT_TRUE(d.isOpen());
  EXPECT_TRUE(ui.isPointerOverUI({1800, 100}));  // an open list takes every touch
  EXPECT_EQ(d.listRect(), (UiRect{{250, 240}, {550, 560}}));
  EXPECT_EQ(d.optionAt({400, 360}), 2);  // rows of 80 below the field: 480..560, 400..480, 320..400...
  tap({400, 360});
  EXPECT_FALSE(d.isOpen());
  EXPECT_EQ(d.value, 2);
  EXPECT_EQ(d.selectedText(), "Glass");
  EXPECT_EQ(clicks, 0);  // the button under the list saw nothing

  tap({400, 600});
  EXPECT_TRUE(d.isOpen());
  tap({1500, 900});  // outside: closes, picks nothing
  EXPECT_FALSE(d.isOpen());
  tap({400, 360});  // the list is gone: now the button answers
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(picked, (std::vector<int>{2}));
  tap({400, 600});
  tap({400, 360});  // picking the chosen option again is no change
  EXPECT_EQ(picked, (std::vector<int>{2}));
}

using Joysticks = test::UiWorld;

TEST_F(Joysticks, AnyFingerDragsTheKnobAndReleasingCentresIt) {
  SceneObject& o = ui::element(*canvas, "Stick", {0, 0}, {300, 300}, {300, 300});  // radius 150
  auto& j = o.addComponent<UiJoystick>();
  j.deadZone = 0.1f;
  int clicks = 0;
  button(*canvas, "Jump", {1600, 300}, {200, 200}, &clicks);
  frame();
  down({1200, 800}, 0);  // finger 0 is busy in the world
  down({300, 300}, 1);
  EXPECT_TRUE(j.isHeld());
  EXPECT_EQ(j.direction(), glm::vec2(0, 0));
  move({375, 300}, 1);  // half way right
  EXPECT_NEAR(j.direction().x, (0.5f - 0.1f) / 0.9f, 1e-4);
  EXPECT_NEAR(j.direction().y, 0, 1e-6);
  move({300, 900}, 1);  // far above: full deflection, clamped
  EXPECT_NEAR(j.direction().y, 1, 1e-5);
  tap({1600, 300}, 2);  // a third finger presses a button meanwhile
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(j.isHeld());
  move({305, 302}, 1);  // inside the dead zone
  EXPECT_EQ(j.direction(), glm::vec2(0, 0));
  move({450, 300}, 1);
  up({450, 300}, 1);
  EXPECT_FALSE(j.isHeld());
  EXPECT_EQ(j.direction(), glm::vec2(0, 0));
}

}  // namespace
}  // namespace bb
