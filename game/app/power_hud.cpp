/*
 * Connects touch input and the HUD to NaturalController and builds the scene objects the powers
 * work with. buildPowers adds the controller, stores the emitters, beams, water and panel in its
 * fields, and adds a PowerHandBridge last. When the bridge starts, it becomes the controller's
 * hand and forwards the first finger's events to it, while the controller can query the finger
 * through the PowerHand methods. The buttons keep no choice of their own: a click calls the
 * controller, and update copies the controller's state back into the button's look.
 */
#include "game/app/power_hud.h"

#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/platform/run_report.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_style.h"
#include "engine/ui/ui_text.h"
#include "game/app/sandbox_scene.h"
#include "game/app/ui_nodes.h"
#include "game/body/body_part.h"
#include "game/body/body_texture_handle.h"
#include "game/body/tool_selection.h"
#include "game/environment/power_effects.h"
#include "game/interaction/interactor_controller.h"
#include "game/interaction/item_bar_controller.h"
#include "game/interaction/touch_event_manager.h"

namespace bb::game {

// ---------------------------------------------------------------- the hand

namespace {
TouchEventManager* touches(Engine& e) { return TouchEventManager::existing(e); }
}  // namespace

// Without a touch manager the hand reads as idle: no finger down and no touch on the UI.
bool PowerHandBridge::fingerDown() const {
  TouchEventManager* tm = touches(engine());
  return tm && tm->firstPointIsTouchDown;
}

bool PowerHandBridge::touchBeganOnUi() const {
  TouchEventManager* tm = touches(engine());
  return tm && tm->lastClickOnUi;
}

bool PowerHandBridge::pointerOverUi() const { return TouchEventManager::isPointerOverUiElement(); }

bool PowerHandBridge::holdingObject() const {
  InteractorController* hand = InteractorController::existing(engine());
  return hand && hand->holding;
}

// The origin stands in when there is no touch manager. It is also a valid world point, so a caller
// can tell the two apart only by fingerDown, which is then false.
glm::vec2 PowerHandBridge::fingerWorld() const {
  TouchEventManager* tm = touches(engine());
  return tm ? glm::vec2(tm->firstPointInWorldPoint()) : glm::vec2(0, 0);
}

glm::vec2 PowerHandBridge::fingerDownWorld() const {
  TouchEventManager* tm = touches(engine());
  return tm ? tm->getWorldPos(tm->firstPointPosition) : glm::vec2(0, 0);
}

// Converts through the scene and not the touch manager, so it works without one.
glm::vec2 PowerHandBridge::worldOf(glm::vec2 screen) const { return screenToWorld(engine(), screen); }

void PowerHandBridge::onStart() {
  NaturalController* powers = NaturalController::instance(engine());
  TouchEventManager* tm = touches(engine());
  // The item bar, as one of the tools a power's choice clears.
  ToolSelection::of(engine()).setHooks(Tool::Item, {[e = &engine()] {
                                                      if (ItemBarController* bar = ItemBarController::existing(*e))
                                                        bar->clearSelected();
                                                    },
                                                    nullptr, this});
  if (!powers || !tm) return;
  powers->setHand(this);
  // The handlers capture only this Ref and test it on every touch, so they depend on the
  // controller and not on the bridge that added them.
  Ref<NaturalController> p(powers);
  tm->firstPointDown.add([p](glm::vec2 s) {
    if (p) p->onTouchDownOne(s);
  });
  tm->firstPointUp.add([p](glm::vec2 s) {
    if (p) p->onTouchUpOne(s);
  });
  tm->firstPointSingleClick.add([p](glm::vec2 s) {
    if (p) p->onSingleClick(s);
  });
}

void PowerHandBridge::onDestroy() {
  ToolSelection::of(engine()).removeHooks(Tool::Item, this);
  // Cleared only if this bridge is still the hand, so that a bridge which has taken over since is
  // left in place. Otherwise the controller would keep a pointer to a destroyed component.
  if (NaturalController* powers = NaturalController::existing(engine()); powers && powers->hand() == this)
    powers->setHand(nullptr);
}

// ---------------------------------------------------------------- buttons

void NaturalSelector::declare(Fields& f) {
  UiSelectedButton::declare(f);
  f.field("natural", &NaturalSelector::natural);
}

// The controller decides what the click means for the current power; update then shows the result,
// whatever look the base class gave the button.
void NaturalSelector::buttonClicked() {
  UiSelectedButton::buttonClicked();
  if (NaturalController* powers = NaturalController::instance(engine())) powers->setNaturalSelected(natural);
}

// Polling lets a button lose its selected look when another button or other code changes the
// power. The setters run only when the look differs from the state, not on every update. With
// natural left at None the button would look selected whenever currentNature is None, so
// buildPowers assigns it for each button.
void NaturalSelector::update() {
  NaturalController* powers = NaturalController::existing(engine());
  const bool chosen = powers && powers->currentNature == natural;
  if (chosen != isSelectedLook()) chosen ? setSelected() : setUnselected();
}

void PowerPanelButton::buttonClicked() {
  UiSelectedButton::buttonClicked();
  if (NaturalController* powers = NaturalController::instance(engine())) powers->panelChange();
}

// Same scheme as NaturalSelector, with isShowing as the state: the button looks right even if the
// panel is opened or closed by something else.
void PowerPanelButton::update() {
  NaturalController* powers = NaturalController::existing(engine());
  const bool open = powers && powers->isShowing;
  if (open != isSelectedLook()) open ? setSelected() : setUnselected();
}

// Covers the hand, the buttons and the effect components; NaturalController itself is added by
// registerGameComponentClasses.
void registerPowerClasses() {
  ClassRegistry::global()
      .add<PowerHandBridge>()
      .add<NaturalSelector>()
      .add<PowerPanelButton>()
      .add<FlameParticle>()
      .add<IceParticle>()
      .add<EffectLifetime>()
      .add<LightningBolt>();
}

// ---------------------------------------------------------------- the scene

namespace {

namespace st = ui_style;

// B is the click component to put beside the UiButton, and it is what the caller gets back. It
// must have normalColor and selectedColor. The position is measured from the parent's top left
// corner, so y values are negative going down.
template <class B>
B& powerButton(Engine& e, const std::string& name, SceneObject& parent, const std::string& icon,
               const std::string& label, glm::vec2 pos, glm::vec2 size) {
  SceneObject& o = uiNode(e, name, parent);
  rt(o).setPoint({0, 1}, pos, size);
  auto& b = o.addComponent<UiButton>();
  b.normalColor = st::kPanelLight;
  b.pressedColor = st::darker(st::kPanelLight);
  b.icon = Sprites::get(e, icon);
  b.label = label;
  b.labelSize = 34;
  auto& click = o.addComponent<B>();
  // The same colour as the UiButton's own, so the unselected look matches the button as first
  // built.
  click.normalColor = st::kPanelLight;
  click.selectedColor = st::kAccent;
  return click;
}

// An emitter that follows the finger with a looping sound (the gravity well, the wind).
ParticleEmitter& fingerEffect(Engine& e, SceneObject& root, const std::string& name, const std::string& clip) {
  SceneObject& o = e.createObject(name, &root);
  auto& p = o.addComponent<ParticleEmitter>();
  p.playOnAwake = false;
  p.shape = ParticleShape::Circle;
  p.sortingOrder = 45;
  auto& sound = o.addComponent<AudioSource>();
  sound.clip = clip;
  sound.loop = true;
  sound.group = "FX";
  return p;
}

// Builds the line switched off, so nothing is drawn until it is enabled.
LineRenderer& beam(Engine& e, SceneObject& root, const std::string& name, float width, Color c0, Color c1) {
  SceneObject& o = e.createObject(name, &root);
  o.setLayer(2);
  auto& line = o.addComponent<LineRenderer>();
  line.startWidth = width;
  line.endWidth = width;
  line.startColor = c0;
  line.endColor = c1;
  line.sortingOrder = 60;
  line.setEnabled(false);
  return line;
}

}  // namespace

// The controller comes first because nearly everything built after it is stored in one of its
// fields. Those fields point at the objects made here, so an object left out of this function
// leaves its field unset.
void buildPowers(Engine& e, SceneObject& services, SceneObject& root, SceneObject& hud,
                 std::vector<Ref<SceneObject>>& hideable) {
  auto& powers = services.addComponent<NaturalController>();
  powers.firePrefab.path = "templates/effects/power_fire.json";
  powers.firePrefabLoop.path = "templates/effects/power_fire_loop.json";
  powers.icePrefab.path = "templates/effects/power_ice.json";
  powers.iceLoopPrefab.path = "templates/effects/power_ice_loop.json";
  powers.lightningEffect.path = "templates/effects/lightning_strike.json";
  powers.fireExplosion.path = "templates/effects/fire_blast.json";

  // Effects at the finger: the well draws sparks in, the wind blows streaks out.
  ParticleEmitter& well = fingerEffect(e, root, "GravityEffect", "power_gravity");
  well.rateOverTime = 40;
  well.startLifetime = {0.5f, 0.8f};
  // A spark that starts on the rim at -2.0 and lives 0.8 s covers 1.6, exactly the shape radius,
  // so it ends at the centre. Changing speed, lifetime or radius alone makes sparks stop short or
  // shoot past.
  well.startSpeed = {-2.6f, -1.8f};  // inward: a disc that shrinks to the finger
  well.shapeRadius = 1.6f;
  well.startSize = {0.05f, 0.09f};
  well.startColor = ColorRange(Color::rgba8(170, 120, 255), Color::rgba8(90, 200, 255));
  well.colorOverLifetime = {{0, Color{1, 1, 1, 0}}, {0.3f, Color{1, 1, 1, 1}}, {1, Color{1, 1, 1, 0.2f}}};
  powers.gravityEffect = &well;
  ParticleEmitter& wind = fingerEffect(e, root, "WindEffect", "power_wind");
  wind.rateOverTime = 50;
  wind.startLifetime = {0.4f, 0.7f};
  // At a steady speed the streaks travel between 5 x 0.4 = 2 and 8 x 0.7 = 5.6 units before they
  // fade out.
  wind.startSpeed = {5, 8};
  wind.shapeRadius = 0.3f;
  wind.startSize = {0.04f, 0.07f};
  wind.startColor = ColorRange(Color{1, 1, 1, 0.7f}, Color{0.8f, 0.92f, 1, 0.5f});
  wind.colorOverLifetime = {{0, Color{1, 1, 1, 1}}, {1, Color{1, 1, 1, 0}}};
  powers.windEffect = &wind;

  // The laser: a thin red aiming line while drawn, a bright beam when it fires.
  powers.laserArm = &beam(e, root, "LaserArm", 0.03f, Color{1, 0.2f, 0.2f, 0.8f}, Color{1, 0.3f, 0.3f, 0.4f});
  powers.laserLine = &beam(e, root, "LaserBeam", 0.12f, Color{1, 0.95f, 0.9f, 1}, Color{1, 0.25f, 0.2f, 1});

  // The water: a wide body whose surface is its object's position, hidden until raised.
  SceneObject& water = e.createObject("Water", &root);
  water.setLayer(4);
  const float width = 100, depth = 40;
  auto& area = water.addComponent<BoxCollider2D>();
  area.isTrigger = true;
  area.size = {width, depth};
  // Moves the box down by half its depth, so it spans y from -40 to 0 around the object and its
  // top edge lies on the object's position. Raising the object therefore raises the surface by the
  // same amount.
  area.offset = {0, -depth / 2};
  SceneObject& surface = e.createObject("Surface", &water);
  auto& top = surface.addComponent<SpriteRenderer>();
  top.sprite = Sprites::get(e, "art/powers.json#water_surface");
  top.tilesX = static_cast<int>(width);
  top.sortingOrder = 40;
  SceneObject& body = e.createObject("Body", &water);
  body.transform().setPosition(glm::vec2(0, -1));
  auto& deep = body.addComponent<SpriteRenderer>();
  deep.sprite = Sprites::get(e, "art/powers.json#water_deep");
  deep.tilesX = static_cast<int>(width);
  deep.tilesY = static_cast<int>(depth);
  deep.sortingOrder = 40;
  // Switched off after its children are added; they are hidden with it.
  water.setActive(false);
  powers.waterObjects = &water;
  powers.waterCollider = &area;

  // The HUD: a button under the counters opens a row of seven power buttons.
  const float b = 112, m = 24, top0 = -24 - 120 - 16;
  auto& open = powerButton<PowerPanelButton>(e, "Powers", hud, "art/powers.json#icon_powers", "",
                                             {m + b / 2, top0 - b / 2}, {b, b});
  open.button()->label.clear();
  hideable.push_back(&open.object());
  SceneObject& panel = uiNode(e, "PowerPanel", hud);
  // Stretched over the whole HUD, so buttons placed from the panel's top left use the same
  // coordinates as the Powers button outside it.
  rt(panel).setStretch({0, 0}, {1, 1});
  struct PowerLook {
    Natural natural;
    const char* icon;
  };
  const PowerLook looks[] = {{Natural::Fire, "icon_fire"},           {Natural::Ice, "icon_ice"},
                             {Natural::Lightning, "icon_lightning"}, {Natural::Gravity, "icon_gravity"},
                             {Natural::Water, "icon_water"},         {Natural::Wind, "icon_wind"},
                             {Natural::Laser, "icon_laser"}};
  // The first centre is 24 + 112 + 24 + 56 = 216, and each step adds 124, so the seventh button
  // sits at 960.
  float x = m + b + 24 + b / 2;
  for (const PowerLook& look : looks) {
    auto& sel = powerButton<NaturalSelector>(e, std::string("Power") + naturalName(look.natural), panel,
                                             std::string("art/powers.json#") + look.icon, naturalName(look.natural),
                                             {x, top0 - b / 2}, {b, b});
    sel.natural = look.natural;
    x += b + 12;
  }
  panel.setActive(false);
  powers.panel = &panel;

  // The level slider, under the power row, shown while Water is the power.
  SceneObject& sliderRoot = uiNode(e, "WaterLevel", hud);
  // The centre is (460, -342). With a width of 600 the left edge is at 160, in line with the first
  // power button, and the top edge at -307 clears the row's bottom edge at -272.
  rt(sliderRoot).setPoint({0, 1}, {m + b + 24 + 300, top0 - b - 70}, {600, 70});
  auto& slider = sliderRoot.addComponent<UiSlider>();
  slider.fillColor = Color::rgba8(70, 150, 230);
  Ref<NaturalController> ctl(&powers);
  // Dragging the slider reaches the water only through this handler, which does nothing once the
  // Ref is empty.
  slider.onValueChanged.add([ctl](float v) {
    if (ctl) ctl->waterLevelChanged(v);
  });
  sliderRoot.setActive(false);
  powers.waterSlider = &sliderRoot;

  // Added last, so the controller its onStart looks up already has its fields filled in.
  services.addComponent<PowerHandBridge>();
}

// ---------------------------------------------------------------- report

void addPowersReportSection(Engine& engine) {
  Engine* e = &engine;
  // Read when the report asks. Without a controller the section keeps its shape: no power
  // selected, zero uses, level 0 and water not shown.
  engine.system<RunReport>().addSection("powers", [e] {
    RunReport::Json j;
    NaturalController* powers = NaturalController::existing(*e);
    j["selected"] = naturalName(powers ? powers->currentNature : Natural::None);
    RunReport::Json uses = RunReport::Json::object();
    // Starts at 1 to leave out the value 0. The enum value is also the index into uses, so the two
    // must stay in step.
    for (int i = 1; i < kNaturalCount; ++i)
      uses[naturalName(static_cast<Natural>(i))] = powers ? powers->uses[static_cast<std::size_t>(i)] : 0;
    j["uses"] = uses;
    j["waterLevel"] = powers ? powers->waterLevel : 0.0f;
    // True only if the water and its parents are active, whatever waterLevel says.
    j["waterShown"] = powers && powers->waterObjects && powers->waterObjects->activeInHierarchy();
    int burning = 0, frozen = 0;
    for (BodyTextureHandle* h : e->findObjectsOfType<BodyTextureHandle>()) {
      // Segments already on their way out are not counted. One that is both burning and frozen
      // adds to both totals.
      if (h->object().isDestroying()) continue;
      burning += h->isFiring ? 1 : 0;
      frozen += h->iceBodyProcessing ? 1 : 0;
    }
    j["burningSegments"] = burning;
    j["frozenSegments"] = frozen;
    return j;
  });
}

}  // namespace bb::game
