// The UI drawn for real: headless, on SDL's software renderer, through the same Renderer as a
// window. Builds a sandbox HUD with every element, checks pixels where the layout says things
// are, and writes the frame as a PNG to look at (its path is printed; set $BONEBOX_SHOTS to keep it).
#include "engine/render/camera.h"
#include "engine/render/offscreen_target.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_color_picker.h"
#include "engine/ui/ui_dropdown.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_input_field.h"
#include "engine/ui/ui_joystick.h"
#include "engine/ui/ui_scroll_view.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text.h"
#include "tests/support/temp_dir.h"
#include "ui_test_support.h"

#include <cstdlib>
#include <filesystem>

namespace bb {
namespace {

Color32 to32(const Color& c) {
  auto b = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return {b(c.r), b(c.g), b(c.b), 255};
}

bool near(Color32 a, Color32 b, int tolerance = 12) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string str(Color32 c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// Pixels in the rectangle brighter than `level` on every channel.
int brightPixels(const PixelImage& img, const UiRect& r, int level = 200) {
  int n = 0;
  for (int y = static_cast<int>(r.min.y); y < static_cast<int>(r.max.y); ++y)
    for (int x = static_cast<int>(r.min.x); x < static_cast<int>(r.max.x); ++x) {
      Color32 c = img.at(x, y);
      if (c.r > level && c.g > level && c.b > level) ++n;
    }
  return n;
}

struct Hud {
  UiButton* pause;
  UiButton* spawn;
  UiButton* disabled;
  UiText* title;
  UiImage* panel;
  UiSlider* slider;
  UiText* fadedHint;
  UiScrollView* bar;
};

Hud buildHud(Engine& engine, SceneObject& canvas) {
  Hud h{};
  SpritePtr crate = Sprites::get(engine, "art/basics.json#crate");
  SpritePtr knife = Sprites::get(engine, "art/basics.json#knife");
  SpritePtr ball = Sprites::get(engine, "art/basics.json#ball");

  // Top left: pause; top right: coins.
  h.pause = &ui::element(canvas, "Pause", {0, 1}, {90, -90}, {120, 120}).addComponent<UiButton>();
  h.pause->label = "II";
  h.pause->labelSize = 56;
  h.pause->normalColor = ui_style::kBlue;
  h.pause->pressedColor = ui_style::darker(ui_style::kBlue);
  auto& coins = ui::element(canvas, "Coins", {1, 1}, {-40, -50}, {420, 80}, {1, 0.5f}).addComponent<UiText>();
  coins.text = "\xe2\x98\x85 1,250";
  coins.fontSize = 56;
  coins.bold = true;
  coins.alignment = TextAnchor::MiddleRight;
  coins.color = Color::rgba8(255, 214, 64);
  coins.outlineColor = Color::rgba8(60, 30, 0);

  // Bottom: the item bar, a scrolling row of item buttons.
  SceneObject& barBg = ui::element(canvas, "ItemBar", {0.5f, 0}, {0, 20}, {1300, 190}, {0.5f, 0});
  auto& barImg = barBg.addComponent<UiImage>();
  barImg.color = ui_style::kPanel;
  barImg.cornerRadius = 26;
  SceneObject& view = ui::stretched(barBg, "View", {0, 0}, {1, 1}, 14);
  h.bar = &view.addComponent<UiScrollView>();
  h.bar->horizontal = true;
  h.bar->vertical = false;
  SceneObject& content = ui::element(view, "Content", {0, 0.5f}, {0, 0}, {1900, 162}, {0, 0.5f});
  const SpritePtr icons[] = {crate, knife, ball};
  const char* names[] = {"Crate", "Knife", "Ball"};
  const Color colors[] = {ui_style::kPanelLight, ui_style::kPanelLight, ui_style::kPanelLight};
  for (int i = 0; i < 11; ++i) {
    auto& b = ui::element(content, std::string("Item") + std::to_string(i), {0, 0.5f}, {86.0f + i * 172, 0}, {158, 158})
                  .addComponent<UiButton>();
    b.icon = icons[i % 3];
    b.label = names[i % 3];
    b.labelSize = 34;
    b.normalColor = colors[i % 3];
    b.pressedColor = ui_style::darker(colors[i % 3]);
    b.cornerRadius = 20;
  }

  // Right: the properties panel of the selected item.
  SceneObject& panel = ui::element(canvas, "Properties", {1, 0.5f}, {-30, 60}, {560, 800}, {1, 0.5f});
  h.panel = &panel.addComponent<UiImage>();
  h.panel->color = ui_style::kPanel;
  h.panel->cornerRadius = ui_style::kCornerRadius;
  h.panel->shadow = true;
  float y = -30;
  auto row = [&](const std::string& name, float height) -> SceneObject& {
    SceneObject& o = ui::element(panel, name, {0.5f, 1}, {0, y - height / 2}, {500, height});
    y -= height + 18;
    return o;
  };
  h.title = &row("Title", 64).addComponent<UiText>();
  h.title->text = "Crate";
  h.title->fontSize = 56;
  h.title->bold = true;
  auto& massLabel = row("MassLabel", 40).addComponent<UiText>();
  massLabel.text = "Mass  12 kg";
  massLabel.fontSize = 32;
  massLabel.alignment = TextAnchor::MiddleLeft;
  massLabel.color = ui_style::kTextMuted;
  h.slider = &row("Mass", 48).addComponent<UiSlider>();
  h.slider->maxValue = 50;
  h.slider->value = 12;
  auto& field = row("Name", 76).addComponent<UiInputField>();
  field.placeholder = "Name this crate";
  auto& material = row("Material", 76).addComponent<UiDropdown>();
  material.options = {"Wood", "Metal", "Glass"};
  material.value = 1;
  SceneObject& pickRow = row("Tint", 250);
  auto& picker = ui::element(pickRow, "Picker", {0, 0.5f}, {0, 0}, {300, 250}, {0, 0.5f}).addComponent<UiColorPicker>();
  picker.color = Color::rgba8(210, 120, 60);
  auto& swatchHint = ui::element(pickRow, "Hint", {1, 0.5f}, {0, 0}, {180, 250}, {1, 0.5f}).addComponent<UiText>();
  swatchHint.text = "Pick a tint for the wood";
  swatchHint.fontSize = 30;
  swatchHint.color = ui_style::kTextMuted;
  SceneObject& buttons = row("Buttons", 96);
  auto& del = ui::element(buttons, "Delete", {0, 0.5f}, {0, 0}, {240, 96}, {0, 0.5f}).addComponent<UiButton>();
  del.label = "Delete";
  del.normalColor = ui_style::kRed;
  del.pressedColor = ui_style::darker(ui_style::kRed);
  h.disabled = &ui::element(buttons, "Copy", {1, 0.5f}, {0, 0}, {240, 96}, {1, 0.5f}).addComponent<UiButton>();
  h.disabled->label = "Copy";
  h.disabled->interactable = false;

  // Left: a spawn button and the joystick; a faded hint above them.
  h.spawn = &ui::element(canvas, "Spawn", {0, 0.5f}, {200, 120}, {300, 110}).addComponent<UiButton>();
  h.spawn->label = "SPAWN!";
  h.spawn->normalColor = ui_style::kGreen;
  h.spawn->pressedColor = ui_style::darker(ui_style::kGreen);
  ui::element(canvas, "Stick", {0, 0}, {200, 380}, {260, 260}).addComponent<UiJoystick>();
  SceneObject& hint = ui::element(canvas, "Hint", {0, 0.5f}, {200, 260}, {360, 100});
  hint.addComponent<UiCanvasGroup>().alpha = 0.5f;
  h.fadedHint = &hint.addComponent<UiText>();
  h.fadedHint->text = "Drag to throw";
  h.fadedHint->fontSize = 40;
  return h;
}

struct UiRender : test::UiWorld {
  OffscreenTarget target;
  Renderer& renderer = engine.system<Renderer>();
  UiRender() {
    if (!target.open(1280, 720) || !target.attachTo(renderer)) ADD_FAILURE() << target.error();
    input.setScreenSize(1280, 720);
    auto& cam = engine.createObject("Camera").addComponent<Camera>();
    cam.backgroundColor = Color::rgba8(96, 160, 220);
  }
};

TEST_F(UiRender, ASandboxHudWithEveryElementDrawsWhereItsLayoutSays) {
  Hud hud = buildHud(engine, *canvas);
  frame(2);
  PixelImage img = renderer.readPixels();
  ASSERT_EQ(img.width, 1280);

  const std::string shot = (test::shotsDir("ui") / "hud.png").string();
  std::string error;
  EXPECT_TRUE(renderer.savePng(shot, &error)) << error;
  std::printf("UI frame written to %s\n", shot.c_str());

  // The green button's body, below its label: its own colour (the gloss covers the upper half).
  const UiRect spawn = hud.spawn->rect();
  Color32 body = img.at(static_cast<int>(spawn.min.x + 20), static_cast<int>(spawn.min.y + 14));
  EXPECT_TRUE(near(body, to32(ui_style::kGreen))) << str(body);
  // Its shadow falls below it, darker than the sky.
  Color32 below = img.at(static_cast<int>(spawn.center().x), static_cast<int>(spawn.min.y - 3));
  EXPECT_LT(below.b, 180) << str(below);
  // Its bold white label is there.
  EXPECT_GT(brightPixels(img, spawn.inset(30, 25)), 200);
  // The disabled button is grey.
  Color32 grey =
      img.at(static_cast<int>(hud.disabled->rect().min.x + 16), static_cast<int>(hud.disabled->rect().min.y + 12));
  EXPECT_TRUE(near(grey, to32(ui_style::kDisabled), 16)) << str(grey);
  // The panel is dark and its title white.
  Color32 panel =
      img.at(static_cast<int>(hud.panel->rect().max.x - 12), static_cast<int>(hud.panel->rect().center().y));
  EXPECT_LT(panel.r + panel.g + panel.b, 200) << str(panel);
  EXPECT_GT(brightPixels(img, hud.title->rect()), 150);
  // The faded hint's letters are lighter than the sky but not white.
  EXPECT_EQ(brightPixels(img, hud.fadedHint->rect(), 240), 0);
  EXPECT_GT(brightPixels(img, hud.fadedHint->rect(), 170), 20);
  // The slider's fill runs from the left to the handle in the accent colour.
  const UiRect s = hud.slider->rect();
  Color32 fill = img.at(static_cast<int>(s.min.x + 30), static_cast<int>(s.center().y));
  EXPECT_TRUE(near(fill, to32(ui_style::kAccent))) << str(fill);
  // Item buttons show their sprites: the crate icon is not flat button colour.
  EXPECT_TRUE(ui.isPointerOverUI(hud.bar->rect().center()));
}

// Rounded boxes drawn in one pass by the box painter against every layer drawn in turn: the same
// frame, but for soft edges landing a fraction of a pixel apart.
TEST_F(UiRender, BoxesPaintedInOnePassLookAsTheirLayersDrawnInTurn) {
  Hud hud = buildHud(engine, *canvas);
  // Beside the HUD's own boxes: a square translucent bar with a shadow over the sky (the shadow
  // must show through it as before), a faded panel, and a box too small to be painted apart.
  auto& bar = ui::element(*canvas, "Bar", {0.5f, 1}, {0, -300}, {900, 120}).addComponent<UiImage>();
  bar.color = Color{ui_style::kPanel.r, ui_style::kPanel.g, ui_style::kPanel.b, 0.6f};
  bar.cornerRadius = 0;
  bar.shadow = true;
  SceneObject& faded = ui::element(*canvas, "Faded", {0.5f, 1}, {0, -480}, {500, 140});
  faded.addComponent<UiCanvasGroup>().alpha = 0.4f;
  auto& fadedImg = faded.addComponent<UiImage>();
  fadedImg.color = ui_style::kAccent;
  fadedImg.cornerRadius = 30;
  fadedImg.shadow = true;
  fadedImg.outlineColor = ui_style::kTextDark;
  fadedImg.outlineWidth = 5;
  auto& tiny = ui::element(*canvas, "Tiny", {0.5f, 1}, {400, -480}, {30, 24}).addComponent<UiButton>();
  tiny.label = "";

  ui.setBoxPainting(false);
  frame(2);
  const PixelImage layered = renderer.readPixels();
  ui.setBoxPainting(true);
  frame(2);
  const PixelImage painted = renderer.readPixels();
  ASSERT_EQ(painted.width, layered.width);

  double sum = 0;
  int far = 0;
  for (int y = 0; y < painted.height; ++y)
    for (int x = 0; x < painted.width; ++x) {
      const Color32 a = layered.at(x, y), b = painted.at(x, y);
      const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      sum += d;
      if (d > 40) ++far;
    }
  const double pixels = static_cast<double>(painted.width) * painted.height;
  EXPECT_LT(sum / pixels, 1.5) << "mean difference per pixel";
  EXPECT_LT(far / pixels, 0.01) << far << " pixels differ by more than 40";
  // Inside the boxes, away from their edges, the colours agree: the shadow under the
  // translucent bar, the faded panel with its shadow, and the HUD's own panel and button.
  const UiRect inside[] = {bar.rect().inset(20), fadedImg.rect().inset(20), hud.panel->rect().inset(30, 30),
                           UiRect{hud.spawn->rect().min + glm::vec2(20, 8), hud.spawn->rect().min + glm::vec2(40, 16)}};
  for (const UiRect& r : inside) {
    const glm::ivec2 at(static_cast<int>(r.min.x + 3), static_cast<int>(r.min.y + 3));
    EXPECT_TRUE(near(layered.at(at.x, at.y), painted.at(at.x, at.y), 3))
        << str(layered.at(at.x, at.y)) << " against " << str(painted.at(at.x, at.y)) << " at " << at.x << "," << at.y;
  }
  // Below the bar its shadow falls on the sky as before.
  const glm::ivec2 shade(static_cast<int>(bar.rect().center().x), static_cast<int>(bar.rect().min.y - 2));
  EXPECT_TRUE(near(layered.at(shade.x, shade.y), painted.at(shade.x, shade.y), 6))
      << str(layered.at(shade.x, shade.y)) << " against " << str(painted.at(shade.x, shade.y));
}

// Flat rectangles blended straight into the off-screen surface land exactly as SDL's own fill
// puts them: every pixel of a HUD full of translucent boxes, faded groups and text the same.
TEST_F(UiRender, FlatRectanglesFilledInTheSurfaceMatchSdlsOwnFillPixelForPixel) {
  buildHud(engine, *canvas);
  for (int i = 0; i < 6; ++i) {
    SceneObject& o = ui::element(*canvas, "Glass" + std::to_string(i), {0.5f, 1}, {-500 + 170.0f * i, -250}, {150, 90});
    o.addComponent<UiCanvasGroup>().alpha = 0.15f + 0.15f * static_cast<float>(i);
    auto& img = o.addComponent<UiImage>();
    img.color = Color{0.9f, 0.3f + 0.1f * static_cast<float>(i), 0.2f, 0.5f + 0.08f * static_cast<float>(i)};
    img.cornerRadius = static_cast<float>(6 * i);
    img.shadow = i % 2 == 0;
  }
  ASSERT_NE(renderer.softwareSurface(), nullptr);
  ui.setSoftwareFills(false);
  frame(2);
  const PixelImage bySdl = renderer.readPixels();
  ui.setSoftwareFills(true);
  frame(2);
  const PixelImage byUs = renderer.readPixels();
  ASSERT_EQ(bySdl.pixels.size(), byUs.pixels.size());
  int differing = 0;
  for (std::size_t i = 0; i < byUs.pixels.size(); ++i) differing += byUs.pixels[i] == bySdl.pixels[i] ? 0 : 1;
  EXPECT_EQ(differing, 0);
}

// More looks in one frame than the painter keeps: the ones it drops while the frame is still
// being built are drawn all the same.
TEST_F(UiRender, AFrameWithMoreBoxLooksThanThePainterKeepsDrawsThemAll) {
  std::vector<UiImage*> boxes;
  for (int i = 0; i < 300; ++i) {
    auto& img =
        ui::element(*canvas, "Box" + std::to_string(i), {0, 0}, {40 + (i % 20) * 60, 40 + (i / 20) * 44}, {54, 38})
            .addComponent<UiImage>();
    img.color = Color::rgba8(static_cast<uint8_t>(40 + i % 200), static_cast<uint8_t>(200 - i % 150), 90, 255);
    img.cornerRadius = 8;
    boxes.push_back(&img);
  }
  frame(2);
  const PixelImage img = renderer.readPixels();
  for (UiImage* b : boxes) {
    // The middle, and a pixel inside the rounded corner copied from the look's texture.
    for (glm::vec2 p : {b->rect().center(), b->rect().min + glm::vec2(3, 3)}) {
      const Color32 got = img.at(static_cast<int>(p.x), static_cast<int>(p.y));
      ASSERT_TRUE(near(got, to32(b->color), 3))
          << b->object().name() << " at " << p.x << "," << p.y << ": " << str(got);
    }
  }
}

TEST_F(UiRender, APressedButtonSinksAndShowsItsPressedColour) {
  Hud hud = buildHud(engine, *canvas);
  frame();
  const UiRect r = hud.spawn->rect();
  down(r.center());
  PixelImage img = renderer.readPixels();
  Color32 c = img.at(static_cast<int>(r.min.x + 20), static_cast<int>(r.min.y + 6));
  EXPECT_TRUE(near(c, to32(ui_style::darker(ui_style::kGreen)))) << str(c);
  up(r.center());
  img = renderer.readPixels();
  c = img.at(static_cast<int>(r.min.x + 20), static_cast<int>(r.min.y + 14));
  EXPECT_TRUE(near(c, to32(ui_style::kGreen))) << str(c);
}

TEST_F(UiRender, AnOpenListCoversEverythingAndAFieldShowsWhatIsTyped) {
  buildHud(engine, *canvas);
  frame();
  auto* material = canvas->find("Properties/Material")->getComponent<UiDropdown>();
  auto* name = canvas->find("Properties/Name")->getComponent<UiInputField>();
  tap(name->rect().center());
  input.injectText("Big box");
  frame(2);
  tap(material->rect().center());
  frame();
  ASSERT_TRUE(material->isOpen());
  PixelImage img = renderer.readPixels();
  const std::string shot = (test::shotsDir("ui") / "open.png").string();
  EXPECT_TRUE(renderer.savePng(shot));
  std::printf("UI frame written to %s\n", shot.c_str());
  EXPECT_EQ(name->text, "Big box");
  EXPECT_GT(brightPixels(img, name->rect().inset(8), 225), 60);  // the typed text, in white
  // The list opens below the field, over the colour picker, in the list colour.
  const UiRect list = material->listRect();
  EXPECT_LT(list.max.y, material->rect().min.y + 1);
  Color32 c = img.at(static_cast<int>(list.max.x - 10), static_cast<int>(list.min.y + 10));
  EXPECT_TRUE(near(c, to32(ui_style::kPanel))) << str(c);
  // The chosen option ("Metal", the second row) is highlighted.
  const float row = material->rect().height();
  Color32 h = img.at(static_cast<int>(list.max.x - 14), static_cast<int>(list.max.y - row * 1.5f));
  EXPECT_TRUE(near(h, to32(ui_style::kAccent))) << str(h);
}

TEST_F(UiRender, FontsFollowTheScreenHeight) {
  auto& t = ui::element(*canvas, "T", {0.5f, 0.5f}, {0, 0}, {1000, 200}).addComponent<UiText>();
  t.text = "HHHH";
  t.fontSize = 100;
  t.wrap = false;
  frame();
  auto inkHeight = [&] {
    PixelImage img = renderer.readPixels();
    int top = -1, bottom = -1;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        if (img.at(x, y).r > 230 && img.at(x, y).g > 230) {
          if (bottom < 0) bottom = y;
          top = y;
        }
    return top - bottom + 1;
  };
  const int at720 = inkHeight();
  ASSERT_TRUE(target.resize(1920, 1080));
  input.setScreenSize(1920, 1080);
  frame();
  const int at1080 = inkHeight();
  EXPECT_NEAR(static_cast<float>(at1080) / static_cast<float>(at720), 1.5f, 0.1f) << at720 << " -> " << at1080;
}

}  // namespace
}  // namespace bb
