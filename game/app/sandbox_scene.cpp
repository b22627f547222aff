/*
 * Puts the whole sandbox together in code: services, camera, hand, maps, HUD, rope tool and edit
 * mode. buildSandboxScene is the scene's entry point and calls the builders in an order that
 * matters, since later ones look up components and nodes that earlier ones made. The services
 * object is the meeting place: its components are fetched from it or passed on by reference.
 * Widgets get their targets as Refs, which handlers test before use. The scene stays asleep until
 * the last lines, so fields can be filled in after a component is added.
 */
#include "game/app/sandbox_scene.h"

#include "engine/assets/asset_error.h"
#include "engine/audio/audio_classes.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_classes.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/render_classes.h"
#include "engine/render/sprite.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_classes.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_scroll_view.h"
#include "engine/ui/ui_style.h"
#include "engine/ui/ui_text.h"
#include "game/app/app_keys.h"
#include "game/app/edit_mode_pause.h"
#include "game/app/game_references.h"
#include "game/app/hide_menu_button.h"
#include "game/app/power_hud.h"
#include "game/app/properties_panel_ui.h"
#include "game/app/rope_tool.h"
#include "game/app/scene_controller.h"
#include "game/app/sound_player.h"
#include "game/app/timer.h"
#include "game/app/toggle_panel_controller.h"
#include "game/app/tutorial_controller.h"
#include "game/app/ui_controller.h"
#include "game/app/ui_nodes.h"
#include "game/body/body_texture_handle.h"
#include "game/body/player_prefs.h"
#include "game/environment/natural_controller.h"
#include "game/environment/rope_controller.h"
#include "game/game_classes.h"
#include "game/interaction/button_click.h"
#include "game/interaction/camera_drag.h"
#include "game/interaction/catalogue.h"
#include "game/interaction/firearm_grip.h"
#include "game/interaction/interactor_controller.h"
#include "game/interaction/item_bar_controller.h"
#include "game/interaction/selected_item_chip.h"
#include "game/interaction/toast_message.h"
#include "game/interaction/touch_event_manager.h"
#include "game/properties/properties_panel_controller.h"
#include "game/ragdoll/auto_attack_manager.h"

#include <glm/vec4.hpp>

namespace bb::game {

// Class registration is shared by the whole process, so the static flag makes repeat calls
// harmless no-ops. It is set before the work starts and is not guarded for use from several
// threads.
void registerGameClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  registerPhysicsClasses();
  registerRenderClasses();
  registerUiClasses();
  registerAudioClasses();
  registerGameComponentClasses();
  registerPowerClasses();
}

void registerScenes(Engine& engine) {
  // The main screen comes with the app shell; until then scene 0 opens the sandbox.
  engine.registerScene(kMainScreenScene, "", [](Engine& e) { e.loadScene(kSandboxScene); });
  engine.registerScene(kSandboxScene, "", buildSandboxScene);
}

namespace {

namespace st = ui_style;

// The node comes back without a place or size; the caller sets its rectangle with setPoint or
// setStretch.
SceneObject& panel(Engine& e, const std::string& name, SceneObject& parent, Color color, float radius) {
  SceneObject& o = uiNode(e, name, parent);
  auto& img = o.addComponent<UiImage>();
  img.color = color;
  img.cornerRadius = radius;
  img.shadow = true;
  return o;
}

SceneObject& label(Engine& e, const std::string& name, SceneObject& parent, const std::string& text, float size,
                   TextAnchor align = TextAnchor::MiddleCenter, bool bold = true) {
  SceneObject& o = uiNode(e, name, parent);
  auto& t = o.addComponent<UiText>();
  t.text = text;
  t.fontSize = size;
  t.alignment = align;
  t.bold = bold;
  return o;
}

// Makes a UiButton and the click component B on one object and returns B. An empty icon name gives
// a null sprite, for buttons that carry a text or an icon of their own. For selectable kinds the
// callers also set normalColor and selectedColor on B, separately from the UiButton's colours set
// here.
template <class B>
B& iconButton(Engine& e, const std::string& name, SceneObject& parent, const std::string& icon, Color color,
              glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
  SceneObject& o = uiNode(e, name, parent);
  rt(o).setPoint(anchor, pos, size);
  auto& b = o.addComponent<UiButton>();
  b.normalColor = color;
  b.pressedColor = st::darker(color);
  b.icon = icon.empty() ? nullptr : Sprites::get(e, icon);
  auto& click = o.addComponent<B>();
  return click;
}

// Borrowed from the sprite system, so the catalogue is read from the same folder as the art.
std::string assetRoot(Engine& e) { return e.system<Sprites>().root().string(); }

// Turns the catalogue into one tab, one scrolling row and one set of item cells per category, and
// registers each category with the bar. Nodes that the hide button should cover are appended to
// hideable.
void buildItemBar(Engine& e, SceneObject& hud, ItemBarController& bar, std::vector<Ref<SceneObject>>& hideable) {
  Catalogue cat;
  try {
    cat = loadCatalogue(e, assetRoot(e) + "/catalogue.json");
  } catch (const AssetError& err) {
    log::error("{}", err.what());
    return;
  }
  // Tabs along the bottom edge, the item row above them.
  SceneObject& tabs = uiNode(e, "Tabs", hud);
  rt(tabs).setStretch({0, 0}, {1, 0}, {0, 0}, {0, 150});
  hideable.push_back(&tabs);
  SceneObject& tabBack = panel(e, "TabBack", tabs, st::kPanel, 0);
  rt(tabBack).setStretch({0, 0}, {1, 1});

  SceneObject& itemPanel = panel(e, "ItemPanel", hud, Color{st::kPanel.r, st::kPanel.g, st::kPanel.b, 0.82f}, 24);
  // The panel reaches from 162 to 332 above the bottom edge, 12 clear of the tabs, which are 150
  // high. The 170 less the row's margins of 10 at top and bottom leaves 150, exactly one cell, so
  // these numbers have to change together.
  rt(itemPanel).setStretch({0, 0}, {1, 0}, {16, 162}, {-16, 162 + 170});
  bar.scrollSelectionObject = &itemPanel;
  hideable.push_back(&itemPanel);

  const float tabW = 164, gap = 10;
  // Left edge of the next tab. The first tab is centred at 16 + 82 = 98, the next at 190 + 82 =
  // 272.
  float x = 16;
  for (std::size_t ci = 0; ci < cat.categories.size(); ++ci) {
    CatalogueCategory& c = cat.categories[ci];
    auto& tabButton = iconButton<UiSelectedButton>(e, std::string("Tab") + categoryName(c.category), tabs, c.icon,
                                                   st::kPanelLight, {0, 0}, {x + tabW / 2, 75}, {tabW, 124});
    tabButton.normalColor = st::kPanelLight;
    tabButton.selectedColor = st::kAccent;
    x += tabW + gap;
    SceneObject& tabObj = tabButton.object();
    // The category lives on the tab's object and ties together the tab, its row and its items.
    auto& category = tabObj.addComponent<ItemCategories>();
    category.category = c.category;
    category.button = &tabButton;

    SceneObject& row = uiNode(e, std::string("Row") + categoryName(c.category), itemPanel);
    rt(row).setStretch({0, 0}, {1, 1}, {12, 10}, {-12, -10});
    auto& scroll = row.addComponent<UiScrollView>();
    scroll.horizontal = true;
    scroll.vertical = false;
    SceneObject& content = uiNode(e, "Content", row);
    const float cell = 150, cellGap = 14;
    // One cell plus one gap per item, with the gap to the left of each cell. Three items give 3 *
    // 164 = 492, and the third cell covers 342 to 492, so the content ends flush with the last
    // cell.
    float width = static_cast<float>(c.items.size()) * (cell + cellGap);
    // Anchored to the row's left edge over its full height, with the pivot on the left, so the
    // width extends to the right and the first item is at the start of the scroll.
    rt(content).anchorMin = {0, 0};
    rt(content).anchorMax = {0, 1};
    rt(content).pivot = {0, 0.5f};
    rt(content).anchoredPosition = {0, 0};
    rt(content).sizeDelta = {width, 0};
    scroll.content = &content;
    category.categoriesScrollRect = &row;
    // All rows fill the same panel, so each starts hidden; otherwise they would lie on top of one
    // another.
    row.setActive(false);

    for (std::size_t ii = 0; ii < c.items.size(); ++ii) {
      // The item data is copied into the cell below, because the catalogue is a local that ends
      // with this function.
      CatalogueEntry& entry = c.items[ii];
      auto& sel =
          iconButton<ItemSelection>(e, entry.item.name, content, "", st::kPanelLight, {0, 0.5f},
                                    {cellGap + static_cast<float>(ii) * (cell + cellGap) + cell / 2, 0}, {cell, cell});
      sel.normalColor = st::kPanelLight;
      sel.selectedColor = st::kAccent;
      sel.itemData = entry.item;
      sel.newItem = entry.isNew;
      SceneObject& name = label(e, "Name", sel.object(), entry.item.name, 22);
      rt(name).setStretch({0, 0}, {1, 0}, {4, 2}, {-4, 34});
      category.items.push_back(&sel);
      // The index is compared as a signed number, so a negative or too large defaultItem matches
      // no cell and the category's default is left unset.
      if (static_cast<int>(ii) == c.defaultItem) category.defaultItem = &sel;
    }
    bar.categories.push_back(&category);
  }

  // Where the item panel would be, the item a tap will spawn while the panel is closed.
  SceneObject& chipRoot = uiNode(e, "SelectedItem", hud);
  // Same rectangle as the item panel, so the two have to be moved together.
  rt(chipRoot).setStretch({0, 0}, {1, 0}, {16, 162}, {-16, 162 + 170});
  hideable.push_back(&chipRoot);
  SceneObject& chip = panel(e, "Chip", chipRoot, Color{st::kPanel.r, st::kPanel.g, st::kPanel.b, 0.82f}, 24);
  rt(chip).setPoint({0, 0}, {170, 60}, {340, 120});
  auto& chipBack = *chip.getComponent<UiImage>();
  chipBack.raycast = false;             // a sign, not a button: taps reach the scene
  chipBack.outlineColor = st::kAccent;  // the selected item's colour in the row
  chipBack.outlineWidth = 4;
  SceneObject& chipIcon = uiNode(e, "Icon", chip);
  // The icon covers 14 to 110 of the chip's width, and the name starts at 122.
  rt(chipIcon).setPoint({0, 0.5f}, {62, 0}, {96, 96});
  auto& chipImage = chipIcon.addComponent<UiImage>();
  chipImage.raycast = false;
  SceneObject& chipName = label(e, "Name", chip, "", 32, TextAnchor::MiddleLeft);
  rt(chipName).setStretch({0, 0}, {1, 1}, {122, 8}, {-12, -8});
  // The controller sits on the chip's parent and not on the chip, which starts inactive; its own
  // object is then not the one being switched off.
  auto& chipCtl = chipRoot.addComponent<SelectedItemChip>();
  chipCtl.chip = &chip;
  chipCtl.icon = &chipImage;
  chipCtl.itemName = chipName.getComponent<UiText>();
  chip.setActive(false);
}

// Builds the canvas and everything on it, and gives UiController the widgets it updates. The
// services must already hold their AutoAttackManager, because the switch is wired to it here.
void buildHud(Engine& e, SceneObject& root, SceneObject& services, ItemBarController& bar, UiController& hudCtl) {
  SceneObject& hud = e.createObject("HUD", &root);
  hud.setLayer(kUiLayer);
  // Matched half by width, half by height, so the bar of tabs fits a 4:3 window as well as a
  // wide phone held sideways.
  hud.addComponent<UiCanvas>().matchWidthOrHeight = 0.5f;
  std::vector<Ref<SceneObject>> hideable;

  // Top left: coins and the live-character counter.
  SceneObject& stats = panel(e, "Stats", hud, st::kPanel, 20);
  // Positions refer to the centre, so each offset is the margin plus half the size: 24 + 190
  // across and 24 + 60 down put the panel's corner 24 from both screen edges.
  rt(stats).setPoint({0, 1}, {24 + 190, -24 - 60}, {380, 120});
  hideable.push_back(&stats);
  SceneObject& coinIcon = uiNode(e, "CoinIcon", stats);
  rt(coinIcon).setPoint({0, 1}, {44, -32}, {40, 40});
  coinIcon.addComponent<UiImage>().sprite = Sprites::get(e, "art/ui.json#coin_icon");
  SceneObject& coins = label(e, "Coins", stats, "0", 38, TextAnchor::MiddleLeft);
  rt(coins).setStretch({0, 1}, {1, 1}, {76, -60}, {-12, -4});
  hudCtl.currentCoinText = coins.getComponent<UiText>();
  SceneObject& count = label(e, "CharacterCount", stats, "Characters: 0/5", 32, TextAnchor::MiddleLeft, false);
  rt(count).setStretch({0, 0}, {1, 0}, {20, 6}, {-12, 58});
  hudCtl.characterCountText = count.getComponent<UiText>();

  // Top right: home, reset, erase; the hide button stays when the rest hides.
  SceneObject& tools = uiNode(e, "Tools", hud);
  // Covers the whole HUD, so its children can be anchored to the screen's corners while one node
  // hides them all.
  rt(tools).setStretch({0, 0}, {1, 1});
  hideable.push_back(&tools);
  const glm::vec2 topRight{1, 1};
  // Button size and screen margin. The centre of the n-th button from the right lies 24 + 56 + n *
  // 128 from the edge: hide 80, eraser 208, reset 336, home 464. The edit-mode button takes the
  // next place, 592.
  const float b = 112, m = 24;
  auto& home = iconButton<ButtonClick>(e, "Home", tools, "art/ui.json#btn_home", st::kBlue, topRight,
                                       {-m - b / 2 - 3 * (b + 16), -m - b / 2}, {b, b});
  auto& reset = iconButton<ButtonClick>(e, "Reset", tools, "art/ui.json#btn_reset", st::kGreen, topRight,
                                        {-m - b / 2 - 2 * (b + 16), -m - b / 2}, {b, b});
  auto& erase = iconButton<UiSelectedButton>(e, "Eraser", tools, "art/ui.json#btn_erase", st::kRed, topRight,
                                             {-m - b / 2 - (b + 16), -m - b / 2}, {b, b});
  erase.normalColor = st::kRed;
  erase.selectedColor = st::kAccent;
  // The item bar is given the eraser button; no handler is set for it here.
  bar.eraseButton = &erase;
  // The parent is the HUD and not Tools. As a child of Tools it would vanish with the rest, and
  // nothing would be left to bring the interface back.
  auto& hide = iconButton<HideMenuButton>(e, "HideUI", hud, "art/ui.json#btn_hide", st::kPanelLight, topRight,
                                          {-m - b / 2, -m - b / 2}, {b, b});
  hide.hide = Sprites::get(e, "art/ui.json#btn_hide");
  hide.show = Sprites::get(e, "art/ui.json#btn_show");
  hide.uiController = &hudCtl;
  // Auto-attack, under the hide button: characters arm themselves and fight while it shows selected.
  auto& autoAttack =
      iconButton<UiSelectedButton>(e, "AutoAttack", tools, "art/ui.json#btn_auto_attack", st::kPanelLight, topRight,
                                   {-m - b / 2, -m - b / 2 - (b + 16)}, {b, b});
  autoAttack.normalColor = st::kPanelLight;
  autoAttack.selectedColor = st::kAccent;

  buildItemBar(e, hud, bar, hideable);

  // Toast in the middle.
  SceneObject& toastPanel = panel(e, "Toast", hud, Color{0.05f, 0.06f, 0.1f, 0.85f}, 26);
  rt(toastPanel).setPoint({0.5f, 0.5f}, {0, 120}, {720, 110});
  auto& group = toastPanel.addComponent<UiCanvasGroup>();
  // The toast lies over the middle of the play area, so it must let taps through to what is below.
  group.blocksRaycasts = false;
  SceneObject& toastText = label(e, "Text", toastPanel, "", 44);
  rt(toastText).setStretch({0, 0}, {1, 1});
  toastPanel.setActive(false);
  // On the HUD and not on the toast panel, which is inactive between messages.
  auto& toastCtl = hud.addComponent<ToastMessage>();
  toastCtl.toastPanel = &toastPanel;
  toastCtl.toastMessage = toastText.getComponent<UiText>();
  toastCtl.toastGroup = &group;

  // Confirm dialog for leaving.
  SceneObject& dialog = uiNode(e, "BackDialog", hud);
  rt(dialog).setStretch({0, 0}, {1, 1});
  // A dark sheet over the whole screen, which sets the box off from the scene behind it.
  dialog.addComponent<UiImage>().color = Color{0, 0, 0, 0.55f};
  SceneObject& box = panel(e, "Box", dialog, st::kPanel, 30);
  rt(box).setPoint({0.5f, 0.5f}, {0, 0}, {760, 380});
  // Until there is a main screen to go back to, leaving the map means quitting.
  hudCtl.quitOnLeave = true;
  SceneObject& q = label(e, "Question", box, "Quit Bonebox?", 54);
  rt(q).setStretch({0, 0.45f}, {1, 1}, {20, 0}, {-20, -20});
  auto& yes = iconButton<ButtonClick>(e, "Yes", box, "", st::kRed, {0.5f, 0}, {-170, 100}, {280, 110});
  yes.button()->label = "Quit";
  auto& no = iconButton<ButtonClick>(e, "No", box, "", st::kGreen, {0.5f, 0}, {170, 100}, {280, 110});
  no.button()->label = "Stay";
  dialog.setActive(false);
  hudCtl.backDialog = &dialog;

  Ref<UiController> ctl(&hudCtl);
  home.setupButton(
      [ctl] {
        if (ctl) ctl->homeClick();
      },
      {});
  reset.setupButton(
      [ctl] {
        if (ctl) ctl->resetScene();
      },
      {});
  yes.setupButton(
      [ctl] {
        if (ctl) ctl->backToHome();
      },
      {});
  Ref<SceneObject> dlg(&dialog);
  // Staying only closes the dialog, so this handler needs the dialog alone and not the controller.
  no.setupButton(
      [dlg] {
        if (dlg) dlg->setActive(false);
      },
      {});
  // No handler is passed: this button works on the sprites and the UiController given to it as
  // fields above.
  hide.setupButton(nullptr, {});
  if (AutoAttackManager* manager = services.getComponent<AutoAttackManager>()) {
    Ref<AutoAttackManager> switcher(manager);
    autoAttack.setupButton(
        [switcher] {
          if (switcher) switcher->toggle();
        },
        {});
    Ref<UiSelectedButton> autoButton(&autoAttack);
    // The look follows the manager's event and not the click, so it stays right if something else
    // flips the switch.
    manager->autoAttackChanged.add([autoButton](bool on) {
      if (!autoButton) return;
      if (on)
        autoButton->setSelected();
      else
        autoButton->setUnselected();
    });
  }
  buildPowers(e, services, root, hud, hideable);
  // Handed over last, because the assignment copies the list: a node appended to hideable after
  // this line would not be hidden.
  hudCtl.hideableUi = hideable;
}

// The rope tool: its controller and scene link, the preview line, and on the HUD the rope button
// (under the hide button) that opens a row of the four rope kinds beside it.
void buildRopeTool(Engine& e, SceneObject& root, SceneObject& services) {
  auto& ropes = services.addComponent<RopeController>();
  ropes.wiredRopePrefab.path = "templates/ropes/wire.json";
  ropes.steelPrefab.path = "templates/ropes/steel.json";
  ropes.springPrefab.path = "templates/ropes/spring.json";
  ropes.elasticPrefab.path = "templates/ropes/bandage.json";
  ropes.pinPrefab.path = "templates/ropes/pin.json";
  ropes.minSelectRadius = 0.25f;
  ropes.maxSelectRadius = 1;

  SceneObject& previewObj = e.createObject("RopePreview", &root);
  previewObj.setLayer(2);
  auto& preview = previewObj.addComponent<LineRenderer>();
  preview.startWidth = 0.05f;
  preview.endWidth = 0.03f;
  preview.startColor = Color{1, 1, 1, 0.9f};
  preview.endColor = Color{1, 0.85f, 0.4f, 0.7f};
  preview.sortingOrder = 100;
  // Only the renderer is off; the controller holds it and can turn it on while a rope is being
  // drawn.
  preview.setEnabled(false);
  ropes.previewR = &preview;

  auto& tool = services.addComponent<RopeTool>();
  // Must be set before the scene wakes, since RopeTool::onStart captures this controller for its
  // touch handlers.
  tool.controller = &ropes;

  // The path depends on the names given to the root, the HUD and its tools, and on buildHud having
  // run. If it is not found, the controller and the preview line exist but there is no rope button
  // or panel.
  SceneObject* tools = e.find("Sandbox/HUD/Tools");
  if (!tools) return;
  const glm::vec2 topRight{1, 1};
  // Third in the right-hand column: under the hide button and the auto-attack switch.
  const float b = 112, m = 24, step = b + 16, y = -m - b / 2 - 2 * step;
  auto& open = iconButton<UiSelectedButton>(e, "Ropes", *tools, "art/ropes.json#ropes_button", st::kBlue, topRight,
                                            {-m - b / 2, y}, {b, b});
  open.normalColor = st::kBlue;
  open.selectedColor = st::kAccent;
  tool.ropeSelectedButton = &open;

  // A child of Tools, so an open row disappears with the other tools when the HUD is hidden.
  SceneObject& row = panel(e, "RopePanel", *tools, Color{st::kPanel.r, st::kPanel.g, st::kPanel.b, 0.82f}, 24);
  // Four steps of 128 plus 16 make 528 across, which leaves a margin of 16 at both ends and 16
  // between buttons. The row's right edge lies at -24 - 112 - 16 = -152, that is 16 to the left of
  // the rope button.
  const float w = 4 * step + 16, h = b + 32;
  rt(row).setPoint(topRight, {-m - b - 16 - w / 2, y}, {w, h});
  struct Kind {
    RopeType rope;
    const char* label;
    const char* icon;
  };
  const Kind kinds[] = {{RopeType::Wire, "Wire", "art/ropes.json#wire"},
                        {RopeType::Steel, "Steel", "art/ropes.json#steel"},
                        {RopeType::Spring, "Spring", "art/ropes.json#spring"},
                        {RopeType::Bandage, "Bandage", "art/ropes.json#bandage"}};
  float x = 16 + b / 2;
  for (const Kind& k : kinds) {
    auto& sel = iconButton<RopeSelector>(e, k.label, row, k.icon, st::kPanelLight, {0, 0.5f}, {x, 0}, {b, b});
    sel.normalColor = st::kPanelLight;
    sel.selectedColor = st::kAccent;
    sel.rope = k.rope;
    sel.button()->label = k.label;
    sel.button()->labelSize = 26;
    // The controller travels as args[0], where RopeSelector::setupButton picks it up. No handler
    // is needed, because RopeSelector::buttonClicked chooses the rope itself.
    sel.setupButton(nullptr, {&ropes});
    x += step;
  }
  row.setActive(false);
  ropes.ropePanel = &row;
}

// A single puff of 14 particles that fade out. With a rate of zero and neither looping nor playing
// on awake, it stays silent until played, and the same emitter can serve one spawn after another.
SceneObject& spawnEffect(Engine& e, SceneObject& parent) {
  SceneObject& o = e.createObject("SpawnEffect", &parent);
  auto& p = o.addComponent<ParticleEmitter>();
  p.playOnAwake = false;
  p.looping = false;
  p.duration = 0.5f;
  p.rateOverTime = 0;
  p.bursts.push_back(ParticleBurst{});
  p.bursts.back().count = 14;
  p.startLifetime = {0.3f, 0.6f};
  p.startSpeed = {0.8f, 2.2f};
  p.startSize = {0.08f, 0.18f};
  p.startColor = ColorRange(Color{1, 1, 1, 0.9f}, Color{0.85f, 0.9f, 1, 0.8f});
  p.colorOverLifetime = {{0, Color{1, 1, 1, 1}}, {1, Color{1, 1, 1, 0}}};
  p.shape = ParticleShape::Circle;
  p.shapeRadius = 0.2f;
  p.sortingOrder = 50;
  return o;
}

}  // namespace

void buildSandboxScene(Engine& e) {
  // Everything is built under an inactive root and woken at the end, so each component starts
  // with its fields already set, in the order the scene lists them.
  SceneObject& root = e.createObject("Sandbox");
  root.setActive(false);

  // Run-wide services (they survive reloads; later copies remove themselves).
  SceneObject& soundRoot = e.createObject("SoundPlayer");
  soundRoot.setActive(false);
  auto& sound = soundRoot.addComponent<SoundPlayer>();
  SceneObject& fx = e.createObject("FX", &soundRoot);
  auto& fxSource = fx.addComponent<AudioSource>();
  fxSource.group = "FX";
  SceneObject& ui = e.createObject("Button", &soundRoot);
  auto& uiSource = ui.addComponent<AudioSource>();
  uiSource.group = "Button";
  sound.fxAudioSource = &fxSource;
  sound.buttonAudioSource = &uiSource;
  // Created active, unlike the sound root: Timer has no fields to fill in first.
  SceneObject& timerRoot = e.createObject("Timer");
  timerRoot.addComponent<Timer>();

  // Built before the camera, the HUD and the rope tool, which all fetch or add components on it.
  // The lookups below are dereferenced without a check, so their components must be added here
  // first.
  SceneObject& services = e.createObject("Services", &root);
  services.addComponent<TouchEventManager>();
  services.addComponent<AppKeys>();
  services.addComponent<SettingsNotice>();
  services.addComponent<GameReferences>();
  services.addComponent<TutorialController>();                       // first-spawn hints and their settings flags
  services.addComponent<AutoAttackManager>();                        // the characters' fight switch
  services.addComponent<EditModePause>();                            // characters hold still while editing
  useBodyEffectTemplates(*services.getComponent<GameReferences>());  // fire, acid and ice on segments
  services.getComponent<GameReferences>()->metalHitPrefab.path = "templates/effects/metal_hit.json";

  // The camera.
  SceneObject& camObj = e.createObject("Main Camera", &root);
  camObj.transform().setPosition(glm::vec3(0, 1.4f, Camera::kDefaultZ));
  auto& cam = camObj.addComponent<Camera>();
  cam.orthographicSize = 4;
  cam.backgroundColor = Color::rgba8(120, 170, 220);
  auto& drag = camObj.addComponent<CameraDrag>();
  // Every layer except 2 and the UI's. Layer 2 holds the hand and the helper lines (rope preview,
  // selection rectangle, grid), which must not be picked up as things in the scene.
  drag.clickLayer = 0xFFFFFFFFu & ~(1u << 2) & ~(1u << kUiLayer);
  // Also the way RopeTool::currentZoom gets to the camera.
  services.getComponent<TouchEventManager>()->cameraController = &drag;

  // The hand.
  SceneObject& hand = e.createObject("Interactor", &root);
  hand.setLayer(2);  // never found by the game's own ray casts
  auto& handBody = hand.addComponent<Rigidbody2D>();
  // Kinematic: the hand is moved by code, and neither gravity nor the pull of what it holds shifts
  // it.
  handBody.bodyType = BodyType::Kinematic;
  auto& hinge = hand.addComponent<HingeJoint2D>();
  // The hinge joins the hand to the grabbed body; with collision on, the two could push each other
  // apart.
  hinge.enableCollision = false;
  auto& line = hand.addComponent<LineRenderer>();
  line.startWidth = 0.04f;
  line.endWidth = 0.04f;
  line.startColor = Color{1, 1, 1, 0.8f};
  line.endColor = Color{1, 1, 1, 0.3f};
  line.sortingOrder = 100;
  auto& interactor = hand.addComponent<InteractorController>();
  interactor.lineRenderer = &line;
  hand.addComponent<FirearmGrip>();  // the held gun's fingers, after the interactor's own

  // Maps: one root each, the chosen one shown by the map set-up.
  auto& sceneCtl = services.addComponent<SceneController>();
  // Parallel to sizes: entry i of one belongs to entry i of the other, and the loop's limit of 3
  // has to follow both.
  const char* maps[] = {"maps/room.json", "maps/field.json", "maps/moon.json"};
  // Playable area per map (left, right, floor, top): the room with its walls and ceiling, the
  // field and the moon between their invisible edges and up into the sky.
  const glm::vec4 sizes[] = {{-9.5f, 9.5f, 0, 12}, {-34, 34, 0, 16}, {-39, 39, 0, 18}};
  for (int i = 0; i < 3; ++i) {
    SceneObject* m = e.instantiate(TemplateRef{maps[i]}, {0, 0}, 0, &root);
    // An empty object takes the place of a map that failed to load. Skipping it would shift the
    // later maps against their sizes and indices.
    if (!m) m = &e.createObject(std::string("Map") + std::to_string(i), &root);  // the error is in the log
    sceneCtl.totalMaps.push_back(m);
    sceneCtl.mapSizes.push_back(sizes[i]);
  }

  // The item bar and the HUD.
  auto& bar = services.addComponent<ItemBarController>();
  bar.newMark.path = "templates/ui/new_badge.json";
  bar.spawnedEffect = spawnEffect(e, root).getComponent<ParticleEmitter>();
  SceneObject& hudCtlObj = e.createObject("HUDController", &root);
  auto& hudCtl = hudCtlObj.addComponent<UiController>();
  // Has to come before the rope tool, which looks for the HUD's Tools node, and before the lookup
  // of the HUD itself below.
  buildHud(e, root, services, bar, hudCtl);
  buildRopeTool(e, root, services);

  // Edit mode: the properties panel hides the normal HUD and clears the rope tool and the powers.
  SceneObject& hudRoot = *root.find("HUD");
  std::vector<Ref<SceneObject>> normalUi;
  // The nodes are found by the names they were built with, and one that is missing is skipped
  // without a message. Renaming a node therefore needs the same change here, or it stays visible
  // in edit mode.
  for (const char* name : {"Stats", "Tools", "HideUI", "Tabs", "ItemPanel", "SelectedItem"})
    if (SceneObject* o = hudRoot.find(name)) normalUi.emplace_back(o);
  PropertiesPanelController& properties =
      buildPropertiesPanel(e, root, hudRoot, *services.getComponent<TouchEventManager>(), std::move(normalUi));
  // The controllers are looked up when edit mode begins, not now, so one that does not exist at
  // that moment is skipped. The engine is captured by reference and has to outlive the scene.
  properties.onEditModeEntered.add([&e] {
    if (RopeController* ropes = RopeController::existing(e)) {
      ropes->hidePanel();
      ropes->clearRope();
    }
    if (NaturalController* powers = NaturalController::existing(e)) {
      powers->hidePanel();
      powers->clearAllNatural();
    }
  });

  // Sound wakes first, so SoundPlayer is in place before the scene's own components wake.
  soundRoot.setActive(true);
  root.setActive(true);
}

}  // namespace bb::game
