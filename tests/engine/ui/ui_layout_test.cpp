/*
 * Checks where UI elements end up on screen and how they fade, by comparing computed values with
 * ones worked out by hand. The first tests call the rectangle and canvas-scale calculations
 * directly, with no frame drawn. The fixture tests build a small hierarchy on a shared canvas and
 * run a frame before reading rectangles, scale or alpha back from the components. The last one
 * builds its elements from JSON templates and also checks the error for a bad value. Rectangles
 * are written as min and max corners, with y growing upwards.
 */
#include "engine/assets/template_library.h"
#include "engine/core/log.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_classes.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "ui_test_support.h"

namespace bb {
namespace {

TEST(RectLayout, AnchorsPivotOffsetsAndScalePlaceTheRectangle) {
  Engine engine;
  struct Case {
    const char* what;
    // Where the two anchors differ, size is added to the span between them, so a negative size
    // insets the element; where they coincide it is the whole size.
    glm::vec2 anchorMin, anchorMax, pivot, position, size;
    // Multiplies position and size but not the anchors, which are fractions of the parent. In the
    // bottom strip, 60 at scale 2 gives a height of 120, while the width stays the parent's 400.
    float scale;
    UiRect expected;
  };
  const UiRect parent{{100, 50}, {500, 250}};  // 400 x 200
  const Case cases[] = {
      {"centre point", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, 1, {{250, 130}, {350, 170}}},
      {"top-right corner, pivot at its own corner",
       {1, 1},
       {1, 1},
       {1, 1},
       {-10, -20},
       {100, 40},
       1,
       {{390, 190}, {490, 230}}},
      {"offset scales with the canvas", {0, 0}, {0, 0}, {0, 0}, {10, 10}, {100, 40}, 0.5f, {{105, 55}, {155, 75}}},
      {"stretch, inset 10", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, 1, {{110, 60}, {490, 240}}},
      {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 60}, 2, {{100, 50}, {500, 170}}},
  };
  for (const Case& c : cases) {
    auto& rt = engine.createObject(c.what).addComponent<RectTransform>();
    rt.anchorMin = c.anchorMin;
    rt.anchorMax = c.anchorMax;
    rt.pivot = c.pivot;
    rt.anchoredPosition = c.position;
    rt.sizeDelta = c.size;
    EXPECT_EQ(rt.computeRect(parent, c.scale), c.expected) << c.what;
  }
}

TEST(RectLayout, StretchOffsetsAndLocalScaleAboutThePivot) {
  Engine engine;
  SceneObject& o = engine.createObject("o");
  auto& rt = o.addComponent<RectTransform>();
  // The last two arguments move the min and max corners from their anchors: the max corner lands
  // at (200 - 30, 100 - 40) = (170, 60).
  rt.setStretch({0, 0}, {1, 1}, {10, 20}, {-30, -40});
  const UiRect parent{{0, 0}, {200, 100}};
  EXPECT_EQ(rt.computeRect(parent, 1), (UiRect{{10, 20}, {170, 60}}));
  rt.setPoint({0.5f, 0.5f}, {0, 0}, {40, 20});
  // Unscaled, the box is 80..120 by 40..60. Doubling the width and halving the height about its
  // centre (100, 50) gives 80 by 10.
  o.transform().setLocalScale({2, 0.5f, 1});
  EXPECT_EQ(rt.computeRect(parent, 1), (UiRect{{60, 45}, {140, 55}}));
}

TEST(CanvasScaler, ReferencePixelsFollowTheScreenHeightOrWidth) {
  Engine engine;
  auto& c = engine.createObject("c").addComponent<UiCanvas>();
  EXPECT_FLOAT_EQ(c.scaleFor({1920, 1080}), 1);
  EXPECT_FLOAT_EQ(c.scaleFor({1280, 720}), 720.0f / 1080);
  EXPECT_FLOAT_EQ(c.scaleFor({2400, 1080}), 1);  // a wide phone: matched by height
  // 0 matches by width alone: 2400 / 1920 = 1.25.
  c.matchWidthOrHeight = 0;
  EXPECT_FLOAT_EQ(c.scaleFor({2400, 1080}), 1.25f);
  c.matchWidthOrHeight = 0.5f;
  EXPECT_FLOAT_EQ(c.scaleFor({3840, 540}), 1);  // x2 by width, x0.5 by height: halfway in log space
}

using UiLayoutWorld = test::UiWorld;

TEST_F(UiLayoutWorld, ElementsAreLaidOutInScreenPixelsOnASmallerScreen) {
  // Has to precede the frame whose layout is checked.
  input.setScreenSize(960, 540);  // half the reference: everything halves
  SceneObject& bar = ui::element(*canvas, "Bar", {0.5f, 0}, {0, 100}, {800, 120}, {0.5f, 0});
  auto& img = bar.addComponent<UiImage>();
  SceneObject& icon = ui::element(bar, "Icon", {0, 0.5f}, {60, 0}, {80, 80});
  auto& iconImg = icon.addComponent<UiImage>();
  frame();
  EXPECT_EQ(img.rect(), (UiRect{{280, 50}, {680, 110}}));
  // The icon hangs from the bar's left middle at (280, 80), not from the screen: 60 becomes 30, so
  // its centre is (310, 80), and its side of 80 becomes 40.
  EXPECT_EQ(iconImg.rect(), (UiRect{{290, 60}, {330, 100}}));
  EXPECT_FLOAT_EQ(iconImg.uiScale(), 0.5f);
}

TEST_F(UiLayoutWorld, CanvasGroupAlphaMultipliesDownTheHierarchy) {
  SceneObject& panel = ui::element(*canvas, "Panel", {0.5f, 0.5f}, {0, 0}, {600, 400});
  panel.addComponent<UiCanvasGroup>().alpha = 0.5f;
  panel.addComponent<UiImage>();
  SceneObject& inner = ui::element(panel, "Inner", {0.5f, 0.5f}, {0, 0}, {200, 100});
  auto& group = inner.addComponent<UiCanvasGroup>();
  group.alpha = 0.4f;
  auto& text = inner.addComponent<UiText>();
  SceneObject& sibling = ui::element(*canvas, "Sibling", {0, 0}, {50, 50}, {50, 50});
  auto& free = sibling.addComponent<UiImage>();
  frame();
  EXPECT_FLOAT_EQ(panel.getComponent<UiImage>()->hierarchyAlpha(), 0.5f);
  // Its own group's 0.4 times the panel's 0.5.
  EXPECT_FLOAT_EQ(text.hierarchyAlpha(), 0.2f);
  EXPECT_FLOAT_EQ(free.hierarchyAlpha(), 1.0f);
  group.setEnabled(false);  // a disabled group has no effect
  frame();
  // Only the panel's 0.5 is left, inherited from the parent.
  EXPECT_FLOAT_EQ(text.hierarchyAlpha(), 0.5f);
}

TEST(UiTemplates, ElementsLoadFromTemplatesWithNamedAlignmentsAndBadNamesAreErrors) {
  // Comes before any loading, since the templates name the UI classes as strings.
  registerUiClasses();
  Engine engine;
  TemplateLibrary& templates = engine.system<TemplateLibrary>();
  const SceneObject& proto = templates.loadFromText(R"({
    "name": "Hud", "layer": 5,
    "components": [{"type": "UiCanvas", "sortOrder": 3}],
    "children": [{
      "name": "Title", "layer": 5,
      "components": [
        {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 120]},
        {"type": "UiText", "text": "BONEBOX", "fontSize": 80, "bold": true, "alignment": "upperCenter",
         "color": "#ffcc00"}
      ]
    }]
  })",
                                                    "hud.json");
  SceneObject& hud = engine.instantiate(proto);
  auto* title = hud.find("Title")->getComponent<UiText>();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->alignment, TextAnchor::UpperCenter);
  EXPECT_EQ(title->color, Color::rgba8(255, 204, 0));
  EXPECT_EQ(hud.getComponent<UiCanvas>()->sortOrder, 3);
  // Index 1 because RectTransform is listed first. Inspecting must give the alignment back as the
  // name used in templates, not as a number.
  EXPECT_EQ(inspect(*hud.find("Title"))["components"][1]["alignment"], "upperCenter");

  // Passes only if AssetError is thrown: a load that succeeds reaches ADD_FAILURE, and another
  // exception type would escape the catch and fail the test.
  try {
    templates.loadFromText(R"({"name": "Bad", "components": [{"type": "UiText", "alignment": "centre"}]})", "bad.json");
    ADD_FAILURE() << "an unknown alignment was accepted";
  } catch (const AssetError& e) {
    const std::string what = e.what();
    // The message must lead an author to the mistake, so it has to hold the file name, the field
    // and the rejected value.
    EXPECT_NE(what.find("bad.json"), std::string::npos) << what;
    EXPECT_NE(what.find("alignment"), std::string::npos) << what;
    EXPECT_NE(what.find("unknown alignment \"centre\""), std::string::npos) << what;
  }
}

}  // namespace
}  // namespace bb
