/*
 * Assembles the edit-mode interface out of plain UI nodes and hands each finished part to one
 * PropertiesPanelController, which does the switching between panels. Small helpers make the
 * boxes, titles and buttons, and percentEditor stamps out the slider panels from a
 * PercentProperty. Control runs back from the widgets through handlers that hold a Ref to their
 * target and do nothing once it is gone. Touches reach the controller in two ways: it polls an
 * EditModeInput for the state of the first finger, and it is subscribed to the touch manager's
 * click and release events.
 */
#include "game/app/properties_panel_ui.h"
#include "game/app/ui_nodes.h"

#include "engine/physics/rigid_body_2d.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_lines.h"
#include "engine/render/sprite.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_color_picker.h"
#include "engine/ui/ui_dropdown.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_input_field.h"
#include "engine/ui/ui_joystick.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_style.h"
#include "engine/ui/ui_text.h"
#include "game/interaction/button_click.h"
#include "game/interaction/touch_event_manager.h"
#include "game/properties/grid_mesh.h"
#include "game/properties/properties_panel_controller.h"
#include "game/properties/property_editors.h"

#include <string>

namespace bb::game {

namespace {

namespace st = ui_style;

// Edit mode's view of the first finger, from the touch manager.
class TouchEditModeInput : public EditModeInput {
 public:
  // Keeps just the engine and looks the touch manager up on each call, so no stale manager pointer
  // is held between frames. Each query has its own answer for when there is no manager.
  explicit TouchEditModeInput(Engine& e) : engine_(e) {}
  bool firstPointDown() const override {
    TouchEventManager* t = TouchEventManager::existing(engine_);
    return t && t->firstPointIsTouchDown;
  }
  // Without a manager the press counts as being over the UI, the opposite default to
  // firstPointDown, so a caller that ignores UI presses also ignores this case.
  bool pressBeganOverUi() const override {
    TouchEventManager* t = TouchEventManager::existing(engine_);
    return !t || t->lastClickOnUi;
  }
  glm::vec2 firstPointWorld() const override {
    TouchEventManager* t = TouchEventManager::existing(engine_);
    return t ? glm::vec2(t->firstPointInWorldPoint()) : glm::vec2(0, 0);
  }
  // getColliderOnPoint reports through its reference arguments. The contact point in `at` is
  // dropped, and body stays null if the call does not set it.
  Rigidbody2D* bodyAt(glm::vec2 screenPos, uint32_t layerMask) const override {
    TouchEventManager* t = TouchEventManager::existing(engine_);
    if (!t) return nullptr;
    Rigidbody2D* body = nullptr;
    glm::vec2 at{0, 0};
    t->getColliderOnPoint(screenPos, body, at, layerMask);
    return body;
  }

 private:
  Engine& engine_;
};

// The controller's operation as a button's handler, for as long as the controller lives.
std::function<void()> call(PropertiesPanelController& ctl, void (PropertiesPanelController::*f)()) {
  // The Ref is captured by value and tested on each click, because a button may outlive the
  // controller it calls.
  Ref<PropertiesPanelController> c(&ctl);
  return [c, f] {
    if (c) (c.get()->*f)();
  };
}

// Takes the panel colour's red, green and blue but its own alpha of 0.92, so a little of the scene
// shows through.
SceneObject& box(SceneObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
  SceneObject& o = ui::element(parent, name, anchor, pos, size);
  auto& img = o.addComponent<UiImage>();
  img.color = Color{st::kPanel.r, st::kPanel.g, st::kPanel.b, 0.92f};
  img.cornerRadius = 24;
  img.shadow = true;
  return o;
}

// B is the click component put beside the UiButton on the same object. The default suits buttons
// that only run a handler; pass UiSelectedButton for one that also has a selected look. The
// returned component has no handler yet, so the caller still has to call setupButton.
template <class B = ButtonClick>
B& button(SceneObject& parent, const std::string& name, const std::string& text, Color color, glm::vec2 anchor,
          glm::vec2 pos, glm::vec2 size) {
  SceneObject& o = ui::element(parent, name, anchor, pos, size);
  auto& b = o.addComponent<UiButton>();
  b.label = text;
  b.labelSize = 34;
  b.normalColor = color;
  b.pressedColor = st::darker(color);
  return o.addComponent<B>();
}

// Hangs from the middle of the parent's top edge, so it fits panels of different heights without
// being told their size.
void title(SceneObject& parent, const std::string& text) {
  SceneObject& o = ui::element(parent, "Title", {0.5f, 1}, {0, -36}, {600, 56});
  auto& t = o.addComponent<UiText>();
  t.text = text;
  t.fontSize = 40;
  t.bold = true;
}

// In the panel's lower right corner, at the height of its row of controls.
Ref<ButtonClick> doneButton(SceneObject& panel, PropertiesPanelController& ctl, float y = 130) {
  // Measured from the right edge: centred 110 in and 180 wide, the button covers 20 to 200 from
  // the edge. Other buttons in the row use -300, which covers 210 to 390 and leaves a gap of 10.
  // The default y suits the panels 270 high; taller ones pass their own.
  auto& done = button(panel, "Done", "Done", st::kGreen, {1, 0}, {-110, y}, {180, 84});
  done.setupButton(call(ctl, &PropertiesPanelController::showSelectPanel), {});
  return &done;
}

// Builds one hidden panel with a number field, a slider and a Restore button, all tied to a single
// PercentPropertiesController. The property p picks the title and the defaults; the rest of the
// panel is the same for each property.
SceneObject& percentEditor(SceneObject& hud, PropertiesPanelController& ctl, PercentProperty p) {
  const PercentPropertyInfo& info = percentPropertyInfo(p);
  std::string id = info.title;
  // Spaces are taken out so the title can serve as an object name. The title shown on the panel
  // keeps them.
  std::erase(id, ' ');
  SceneObject& panel = box(hud, id + "Panel", {0.5f, 0}, {0, 200}, {1100, 270});
  title(panel, info.title);
  // The row is laid out across the 1100 width: the field covers 30 to 190, the slider 230 to 670,
  // Restore 710 to 890 and Done 900 to 1080. Widening one of them means moving its neighbours.
  SceneObject& field = ui::element(panel, "Value", {0, 0}, {110, 130}, {160, 84});
  auto& input = field.addComponent<UiInputField>();
  input.contentType = InputContentType::IntegerNumber;
  input.characterLimit = 6;
  SceneObject& sliderObj = ui::element(panel, "Slider", {0, 0}, {450, 130}, {440, 60});
  auto& slider = sliderObj.addComponent<UiSlider>();
  auto& restore = button(panel, "Restore", "Restore", st::kBlue, {1, 0}, {-300, 130}, {180, 84});
  auto& editor = panel.addComponent<PercentPropertiesController>();
  editor.useDefaultsOf(p);
  editor.scaleInput = &input;
  editor.valueSlider = &slider;
  // Restore gets no handler here; the editor is given the UiButton itself.
  editor.reset = restore.button();
  doneButton(panel, ctl);
  panel.setActive(false);
  return panel;
}

}  // namespace

PropertiesPanelController& buildPropertiesPanel(Engine& e, SceneObject& root, SceneObject& hud,
                                                TouchEventManager& touch, std::vector<Ref<SceneObject>> normalUi) {
  SceneObject& ctlObj = e.createObject("PropertiesPanel", &root);
  auto& ctl = ctlObj.addComponent<PropertiesPanelController>();
  ctl.normalUiComponents = std::move(normalUi);

  // The stop button, at the top right before the home button (the powers sit under the coins);
  // it stays in edit mode.
  const float b = 112, m = 24;
  // Fifth place in the top right row. With b = 112 and a step of 128 the centre lies 24 + 56 + 4 *
  // 128 = 592 from the right edge; the home button, one place nearer, is at 464. The same b, m and
  // step are used where the HUD's tools are built, so a change there has to be made here too.
  auto& stop = button<UiSelectedButton>(hud, "EditMode", "", st::kPanelLight, {1, 1},
                                        {-m - b / 2 - 4 * (b + 16), -m - b / 2}, {b, b});
  stop.button()->icon = Sprites::get(e, "art/properties.json#btn_edit");
  stop.normalColor = st::kPanelLight;
  stop.selectedColor = st::kAccent;
  stop.setupButton(call(ctl, &PropertiesPanelController::stopClicked), {});
  Ref<UiSelectedButton> stopRef(&stop);
  // The selected look follows the controller's event and not the click, so the button also shows
  // the right state when edit mode changes by another route.
  ctl.onEditModeChanged.add([stopRef](bool on) {
    if (!stopRef) return;
    if (on)
      stopRef->setSelected();
    else
      stopRef->setUnselected();
  });
  ctl.input = std::make_shared<TouchEditModeInput>(e);
  {
    Ref<PropertiesPanelController> c(&ctl);
    // These subscriptions sit in the touch manager, which does not own the controller, hence the
    // check before each call.
    touch.firstPointSingleClick.add([c](glm::vec2 p) {
      if (c) c->onSingleClicked(p);
    });
    touch.firstPointUp.add([c](glm::vec2 p) {
      if (c) c->onFirstPointUp(p);
    });
  }

  // The select panel, placed over the selection inside this area: it can follow the selection
  // sideways and a little upwards, under the tools and above where objects usually lie.
  SceneObject& area = ui::element(hud, "SelectArea", {0.5f, 1}, {0, -330}, {1400, 200});
  ctl.rect = &rt(area);
  SceneObject& select = box(area, "SelectPanel", {0.5f, 0.5f}, {0, 0}, {1000, 210});
  ctl.selectPanel = &select;
  using P = PropertiesPanelController;
  // One row per button: the controller field that receives the button's object, the caption, and
  // the controller method a click runs. A new property needs a row here as well as a panel further
  // down, unless it acts at once, as Flip does.
  struct SelectButton {
    Ref<SceneObject> P::*field;
    const char* text;
    void (P::*opener)();
  };
  const SelectButton buttons[] = {{&P::scaleButton, "Size", &P::gotoResize},
                                  {&P::flipButton, "Flip", &P::flip},
                                  {&P::colorButton, "Colour", &P::color},
                                  {&P::gravityButton, "Gravity", &P::gravity},
                                  {&P::rotationButton, "Rotate", &P::rotate},
                                  {&P::materialButton, "Material", &P::material},
                                  {&P::healthButton, "Health", &P::health},
                                  {&P::spinSpeedButton, "Spin speed", &P::changeSpinSpeed},
                                  {&P::fireRateButton, "Fire rate", &P::changeFireRate},
                                  {&P::bulletSpeedButton, "Bullet speed", &P::changeBulletSpeed},
                                  {&P::bulletSizeButton, "Bullet size", &P::changeBulletSize}};
  for (const SelectButton& sb : buttons) {
    std::string id = sb.text;
    // "Spin speed" becomes the object name "SpinspeedButton", while the caption keeps its space.
    std::erase(id, ' ');
    // Every button is created at the same spot in the top left corner. This loop does not lay them
    // out; the controller gets each object through its field.
    auto& b = button(select, id + "Button", sb.text, st::kPanelLight, {0, 1}, {0, 0}, {150, 84});
    b.setupButton(call(ctl, sb.opener), {});
    // Member access binds tighter than .*, so this reads as ctl.*(sb.field): the controller's
    // member that the row points to.
    ctl.*sb.field = &b.object();
  }
  select.setActive(false);

  // The editors.
  ctl.scalePanel = &percentEditor(hud, ctl, PercentProperty::Size);
  // Each call adds a further panel and a further PercentPropertiesController. They share the same
  // place on the screen, so they are built hidden and are meant to be shown one at a time.
  ctl.gravityPanel = &percentEditor(hud, ctl, PercentProperty::Gravity);
  ctl.healthPanel = &percentEditor(hud, ctl, PercentProperty::Health);
  ctl.spinSpeedPanel = &percentEditor(hud, ctl, PercentProperty::SpinSpeed);
  ctl.fireRatePanel = &percentEditor(hud, ctl, PercentProperty::FireRate);
  ctl.bulletSpeedPanel = &percentEditor(hud, ctl, PercentProperty::BulletSpeed);
  ctl.bulletSizePanel = &percentEditor(hud, ctl, PercentProperty::BulletSize);

  {
    SceneObject& panel = box(hud, "ColourPanel", {0.5f, 0}, {0, 330}, {1000, 560});
    title(panel, "Colour");
    SceneObject& pickerObj = ui::element(panel, "Picker", {0, 0.5f}, {290, -10}, {520, 420});
    auto& picker = pickerObj.addComponent<UiColorPicker>();
    auto& editor = panel.addComponent<ColorPropertiesController>();
    editor.picker = &picker;
    const Color swatches[] = {Color{0.9f, 0.1f, 0.1f, 1},  Color{1, 0.55f, 0.1f, 1}, Color{1, 0.9f, 0.15f, 1},
                              Color{0.2f, 0.8f, 0.25f, 1}, Color{0.2f, 0.45f, 1, 1}, Color{0.12f, 0.12f, 0.14f, 1}};
    const char* names[] = {"Red", "Orange", "Yellow", "Green", "Blue", "Black"};
    // The swatches fall into two rows of three. For i = 4 (Blue), i % 3 = 1 and i / 3 = 1, giving
    // x = 620 + 110 = 730 and y = -150 - 110 = -260. Both arrays are read with the same index, so
    // their orders must match, and the limit of 6 has to follow their length.
    for (int i = 0; i < 6; ++i) {
      auto& swatch = button(panel, std::string(names[i]) + "Swatch", "", swatches[i], {0, 1},
                            {620 + static_cast<float>(i % 3) * 110, -150 - static_cast<float>(i / 3) * 110}, {92, 92});
      auto& set = swatch.object().addComponent<SetColorButton>();
      set.colorPicker = &picker;
    }
    auto& white = button(panel, "White", "White", st::kBlue, {1, 0}, {-300, 60}, {180, 84});
    Ref<ColorPropertiesController> ed(&editor);
    white.setupButton(
        [ed] {
          if (ed) ed->resetColor();
        },
        {});
    // Not made with doneButton, because this one goes through the colour editor's cancel() and not
    // through the controller's showSelectPanel().
    auto& done = button(panel, "Done", "Done", st::kGreen, {1, 0}, {-110, 60}, {180, 84});
    done.setupButton(
        [ed] {
          if (ed) ed->cancel();
        },
        {});
    panel.setActive(false);
    ctl.colorPanel = &panel;
  }
  {
    SceneObject& panel = box(hud, "MaterialPanel", {0.5f, 0}, {0, 200}, {900, 270});
    title(panel, "Material");
    SceneObject& listObj = ui::element(panel, "Materials", {0, 0}, {210, 130}, {340, 84});
    auto& list = listObj.addComponent<UiDropdown>();
    list.options = {"Flesh", "Steel", "Stone"};  // in BodyMaterial's order
    auto& editor = panel.addComponent<BodyMaterialPropertiesController>();
    editor.materialSelector = &list;
    auto& restore = button(panel, "Restore", "Restore", st::kBlue, {1, 0}, {-300, 130}, {180, 84});
    Ref<BodyMaterialPropertiesController> ed(&editor);
    restore.setupButton(
        [ed] {
          if (ed) ed->resetClicked();
        },
        {});
    doneButton(panel, ctl);
    panel.setActive(false);
    ctl.materialPanel = &panel;
  }
  {
    SceneObject& panel = box(hud, "RotatePanel", {0.5f, 0}, {0, 250}, {600, 400});
    title(panel, "Rotate");
    SceneObject& stick = ui::element(panel, "Stick", {0, 0.5f}, {170, -20}, {260, 260});
    auto& joystick = stick.addComponent<UiJoystick>();
    auto& editor = panel.addComponent<RotatePropertiesController>();
    editor.rotateJoystick = &joystick;
    // This panel is 400 high with the stick on its left, so Done sits lower, at 60, in the free
    // corner.
    doneButton(panel, ctl, 60);
    panel.setActive(false);
    ctl.rotationPanel = &panel;
  }

  // The selection rectangle and the grid, in the world.
  SceneObject& lineObj = e.createObject("SelectionRect", &root);
  lineObj.setLayer(2);
  auto& line = lineObj.addComponent<LineRenderer>();
  line.startWidth = line.endWidth = 0.04f;
  // The colour is copied once, here. A later change to the controller's selectedColor does not
  // reach the line by itself.
  line.startColor = line.endColor = ctl.selectedColor;
  line.sortingOrder = 450;
  // Only the renderer is switched off and the object stays active, since the controller holds the
  // LineRenderer. The grid below is handed over as a whole object and is deactivated as one.
  line.setEnabled(false);
  ctl.lineRend = &line;

  SceneObject& grid = e.createObject("EditGrid", &root);
  grid.setLayer(2);
  auto& lines = grid.addComponent<MeshLines>();
  // A width of 1 counts in pixels, so the grid lines stay equally thin at each zoom level. The
  // negative sorting order puts them behind the selection line at 450.
  lines.widthInPixels = true;
  lines.width = 1;
  lines.color = Color{1, 1, 1, 0.35f};
  lines.sortingOrder = -50;
  grid.addComponent<GridMesh>().filter = &lines;
  grid.setActive(false);
  ctl.gridObjects.push_back(&grid);
  return ctl;
}

}  // namespace bb::game
