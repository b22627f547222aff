/*
 * Builds a demonstration scene in code, in whatever Engine it is handed. buildShowcase asks for
 * the UI system, adds a camera, then runs six builders in turn; they share no state, so what they
 * make lives in the engine alone. Single sprites go through spriteObject, which hands back the
 * renderer for the caller to adjust. After the build, motion comes from the components: bodies and
 * joints, an Animator, a ParticleEmitter, and RopeLine, which feeds link positions to a
 * LineRenderer.
 */
#include "engine/platform/host/showcase.h"

#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/animator.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_lines.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/polygon_piece_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_mask.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_color_picker.h"
#include "engine/ui/ui_dropdown.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_input_field.h"
#include "engine/ui/ui_joystick.h"
#include "engine/ui/ui_scroll_view.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_style.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_text.h"

#include <string>
#include <vector>

namespace bb {
namespace {

// Keeps a line through a chain of objects: the rope drawn over its physics links.
class RopeLine : public Component {
  BB_COMPONENT(RopeLine)

 public:
  std::vector<Ref<SceneObject>> points;
  // Rebuilds the whole list on every call, so the line follows the links wherever physics moved
  // them. An entry whose get() is null is left out, and the line then runs straight between its
  // neighbours.
  void lateUpdate() override {
    auto* line = getComponent<LineRenderer>();
    if (!line) return;
    line->points.clear();
    for (auto& p : points)
      if (SceneObject* o = p.get()) line->points.push_back(o->transform().position2());
  }
};

// pos goes through setPosition even when there is a parent; a caller wanting an offset from the
// parent sets the local position afterwards, as the stain does.
SpriteRenderer& spriteObject(Engine& engine, const std::string& name, const std::string& sprite, glm::vec2 pos,
                             int layer = SortingLayer::Default, int order = 0, SceneObject* parent = nullptr) {
  SceneObject& o = engine.createObject(name, parent);
  o.transform().setPosition(pos);
  auto& sr = o.addComponent<SpriteRenderer>();
  sr.sprite = Sprites::get(engine, sprite);
  sr.sortingLayer = layer;
  sr.sortingOrder = order;
  return sr;
}

void scenery(Engine& engine) {
  // Sky: a 4-pixel-wide gradient strip repeated across the view and stretched up it.
  auto& sky = spriteObject(engine, "Sky", "art/maps.json#field_sky", {0, 2.5f}, SortingLayer::Background, -20);
  // 240 repeats of a 4-pixel strip make 960 pixels of sky.
  sky.tilesX = 240;
  sky.object().transform().setLocalScale(glm::vec3(1, 3.6f, 1));
  for (int i = 0; i < 3; ++i) {
    auto& hills = spriteObject(engine, "Hills", "art/maps.json#field_hills", {-12.0f + i * 12.0f, -1.6f},
                               SortingLayer::Background, -10);
    hills.object().transform().setLocalScale(glm::vec3(1.5f, 1.5f, 1));
  }
  spriteObject(engine, "Cloud", "art/maps.json#field_cloud_1", {-6, 5.2f}, SortingLayer::Background, -5);
  spriteObject(engine, "Cloud", "art/maps.json#field_cloud_3", {3.5f, 5.8f}, SortingLayer::Background, -5);
  spriteObject(engine, "Cloud", "art/maps.json#field_cloud_2", {9, 4.6f}, SortingLayer::Background, -5);
  spriteObject(engine, "Tree", "art/maps.json#field_tree", {12.6f, -3}, SortingLayer::Background, -1);

  // The ground: grass over dirt, one static box under it.
  auto& grass = spriteObject(engine, "Ground", "art/basics.json#ground_grass", {0, -3.5f}, SortingLayer::Default, -1);
  grass.tilesX = 30;
  auto& ground = grass.object();
  // The box is 1 high and centred at y = -3.5, so things land on y = -3. Its width repeats the
  // tile count above; change both together.
  ground.addComponent<BoxCollider2D>().size = {30, 1};
  auto& dirt = spriteObject(engine, "Dirt", "art/basics.json#ground_dirt", {0, -5}, SortingLayer::Default, -1);
  dirt.tilesX = 30;
  dirt.tilesY = 2;
}

void fallingThings(Engine& engine) {
  struct Drop {
    const char* name;
    const char* sprite;
    glm::vec2 pos;
    float rotation;
    glm::vec2 box;  // zero: a ball
    float radius;
  };
  const Drop drops[] = {
      {"Crate", "art/items.json#wood_crate", {0.2f, -2.4f}, 0, {1, 1}, 0},
      {"Crate", "art/items.json#wood_crate", {0.5f, 0.2f}, 12, {1, 1}, 0},
      {"TNT", "art/items.json#tnt_crate", {1.8f, 2.5f}, -20, {0.875f, 0.875f}, 0},
      {"Barrel", "art/items.json#metal_barrel", {-0.9f, 1.5f}, 30, {0.625f, 0.875f}, 0},
      {"Ball", "art/items.json#ball", {1.2f, 4.5f}, 0, {0, 0}, 0.1875f},
      {"Ball", "art/basics.json#ball", {2.7f, 3.6f}, 0, {0, 0}, 0.25f},
      {"Brick", "art/items.json#brick", {-0.4f, 3.8f}, 40, {0.5f, 0.25f}, 0},
      {"Vase", "art/items.json#vase", {3.6f, 2.0f}, 0, {0.5f, 0.625f}, 0},
  };
  for (const Drop& d : drops) {
    auto& sr = spriteObject(engine, d.name, d.sprite, d.pos, SortingLayer::Default, 1);
    SceneObject& o = sr.object();
    o.transform().setRotation(d.rotation);
    o.addComponent<Rigidbody2D>();
    // The radius alone picks the collider, so a box entry must keep it at 0. Sizes are set by
    // hand, not taken from the sprite, so swapping a sprite means checking them too.
    if (d.radius > 0) {
      auto& c = o.addComponent<CircleCollider2D>();
      c.radius = d.radius;
      c.bounciness = 0.4f;
    } else {
      o.addComponent<BoxCollider2D>().size = d.box;
    }
  }

  // A stain painted on the first crate, clipped to the crate's own shape.
  SceneObject* crate = engine.find("Crate");
  if (crate) {
    // getComponent is used unchecked because spriteObject gave both crates a renderer.
    crate->addComponent<SpriteMask>().sprite = crate->getComponent<SpriteRenderer>()->sprite;
    auto& stain = spriteObject(engine, "Stain", "art/items.json#puff", {0, 0}, SortingLayer::Default, 2, crate);
    // Replaces the {0, 0} given at creation with an offset in the crate's space, so the stain
    // tumbles with it. At x = 0.45 its centre is 0.05 from the crate's edge at 0.5, which leaves
    // part of it hanging over for the mask to cut.
    stain.object().transform().setLocalPosition(glm::vec2(0.45f, 0.35f));
    stain.object().transform().setLocalScale(glm::vec3(2.5f, 2.5f, 1));
    stain.color = Color::rgba8(150, 20, 24, 230);
    stain.maskInteraction = MaskInteraction::VisibleInsideMask;
  }
}

void rope(Engine& engine) {
  // The point the rope hangs from. The brick is only a picture drawn 0.1 above it, without a body,
  // so moving the brick alone would not move the rope's fixed end.
  const glm::vec2 hook{6.8f, 5.0f};
  auto& hookSr =
      spriteObject(engine, "Hook", "art/basics.json#brick", hook + glm::vec2(0, 0.1f), SortingLayer::Default, 3);
  hookSr.object().transform().setLocalScale(glm::vec3(0.8f, 0.8f, 1));

  SceneObject& ropeObj = engine.createObject("Rope");
  auto& line = ropeObj.addComponent<LineRenderer>();
  line.startWidth = 0.09f;
  line.endWidth = 0.07f;
  line.startColor = Color::rgba8(176, 132, 82);
  line.endColor = Color::rgba8(122, 88, 52);
  line.sortingOrder = 2;
  auto& follow = ropeObj.addComponent<RopeLine>();
  // The hook goes in first and the links follow as they are made, which gives RopeLine its order.
  // The bomb is not added, so the line stops at the last link.
  follow.points.push_back(&hookSr.object());

  // Links hinged one to the next, leaning out so the rope swings.
  const int links = 10;
  const glm::vec2 step{0.22f, -0.18f};
  Rigidbody2D* previous = nullptr;
  glm::vec2 at = hook;
  for (int i = 0; i < links; ++i) {
    at += step;
    SceneObject& link = engine.createObject("Link" + std::to_string(i));
    link.transform().setPosition(at);
    auto& rb = link.addComponent<Rigidbody2D>();
    rb.mass = 0.05f;
    rb.linearDrag = 0.1f;
    link.addComponent<CircleCollider2D>().radius = 0.05f;
    auto& hinge = link.addComponent<HingeJoint2D>();
    // Link 0 sits at (7.02, 4.82); taking off the step gives (6.8, 5.0), the hook. This works
    // because links start unrotated and unscaled.
    hinge.anchor = -step;  // at the previous link (or the hook)
    hinge.connectedBody = previous;
    // The address is used in the next pass, and after the loop for the bomb, so components must
    // stay put in memory while more objects are created.
    previous = &rb;
    follow.points.push_back(&link);
  }
  // The load: a bomb on the end of the rope.
  auto& bomb =
      spriteObject(engine, "Bomb", "art/items.json#bomb", at + glm::vec2(0.05f, -0.3f), SortingLayer::Default, 3);
  auto& brb = bomb.object().addComponent<Rigidbody2D>();
  brb.mass = 2;
  bomb.object().addComponent<CircleCollider2D>().radius = 0.26f;
  auto& hinge = bomb.object().addComponent<HingeJoint2D>();
  // The exact opposite of the offset that placed the bomb, which puts the hinge on the last link's
  // centre. Change one and the other must follow.
  hinge.anchor = {-0.05f, 0.3f};
  hinge.connectedBody = previous;
}

void machines(Engine& engine) {
  // A saw blade turned by an animator: a looping clip, started by a bool.
  SceneObject& mount = engine.createObject("SawMount");
  mount.transform().setPosition(glm::vec2(10.6f, -1.6f));
  // Shares the mount's position, so it turns in place. Its name must match the one in the
  // animation track below.
  auto& blade =
      spriteObject(engine, "Blade", "art/items.json#saw_blade", {10.6f, -1.6f}, SortingLayer::Default, 1, &mount);
  blade.object().transform().setLocalScale(glm::vec3(2, 2, 1));
  auto& anim = mount.addComponent<Animator>();
  // Starts true, so the condition for going from idle to spin is met without any code setting it.
  anim.parameters = {{"running", AnimParameterType::Bool, true}};
  AnimClip idle;
  idle.name = "idle";
  AnimClip spin;
  spin.name = "spin";
  spin.loop = true;
  spin.length = 0.6f;
  AnimKey k0, k1;
  k0.time = 0;
  k1.time = 0.6f;
  // A whole turn over the clip's 0.6 seconds, so the last pose looks like the first and the loop
  // shows no jump.
  k1.angle = -360;
  spin.tracks.push_back({"Blade", AnimProperty::Rotation, {k0, k1}});
  anim.clips = {idle, spin};
  anim.transitions = {{"idle", "spin", {{"running", true}}, false}, {"spin", "idle", {{"running", false}}, false}};

  // A crate cut along its diagonal, the halves drawn as polygon pieces drifting apart.
  SpritePtr crate = Sprites::get(engine, "art/basics.json#crate");
  if (crate) {
    const std::vector<std::vector<glm::vec2>> halves = {{{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}},
                                                        {{0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}};
    const glm::vec2 centre{8.6f, -2.5f};
    const glm::vec2 apart[] = {{-0.12f, -0.0f}, {0.14f, 0.1f}};
    const float turn[] = {-6, 14};
    for (int i = 0; i < 2; ++i) {
      // The triangle's centroid, about (-0.167, -0.167) for the first half and (0.167, 0.167) for
      // the second. Placing each piece there makes it turn about its own middle; with apart and
      // turn at zero the halves would form the whole crate again.
      glm::vec2 c = (halves[i][0] + halves[i][1] + halves[i][2]) / 3.0f;
      SceneObject& piece = engine.createObject("CratePiece");
      piece.transform().setPosition(centre + c + apart[i]);
      piece.transform().setRotation(turn[i]);
      piece.addComponent<PolygonPieceRenderer>().setFromSprite(crate, halves[i], c);
    }
  }

  // A pixel grid marking the "spawn area", as mesh lines.
  auto& grid = engine.createObject("Grid").addComponent<MeshLines>();
  grid.useWorldSpace = true;
  grid.widthInPixels = true;
  grid.width = 1;
  grid.color = Color{1, 1, 1, 0.25f};
  grid.sortingLayer = SortingLayer::Background;
  grid.sortingOrder = 5;
  // Five lines each way bound four cells: 4 x 0.75 = 3, which is the span from 9.8 to 12.8 and
  // from 1.5 to 4.5.
  for (int i = 0; i <= 4; ++i) {
    grid.add({9.8f + i * 0.75f, 1.5f}, {9.8f + i * 0.75f, 4.5f});
    grid.add({9.8f, 1.5f + i * 0.75f}, {12.8f, 1.5f + i * 0.75f});
  }
}

// The settings come before the simulate calls at the end, so the particles made there already use
// them. Seven steps of 0.05 advance the emitter by 0.35 seconds.
void sparks(Engine& engine) {
  SceneObject& o = engine.createObject("Sparks");
  o.transform().setPosition(glm::vec2(5.0f, -2.9f));
  o.transform().setRotation(90);
  auto& em = o.addComponent<ParticleEmitter>();
  em.rateOverTime = 15;
  em.bursts = {{0.05f, 140, 1, 0}};
  em.duration = 1.2f;
  em.looping = true;
  em.shapeAngle = 40;
  em.startSpeed = {3, 7};
  em.startLifetime = {0.8f, 1.6f};
  em.startSize = {0.07f, 0.12f};
  em.startColor = {Color::rgba8(255, 240, 140), Color::rgba8(255, 150, 40)};
  // The last key has zero alpha, so a spark that lives out its time fades away instead of popping.
  em.colorOverLifetime = {{0, Color::white()}, {0.7f, Color::rgba8(255, 120, 40)}, {1, Color{0.6f, 0.1f, 0.05f, 0}}};
  em.sizeOverLifetime = {{0, 1}, {1, 0.4f}};
  em.gravityModifier = 1;
  em.collision = true;
  em.bounce = 0.45f;
  em.lifetimeLoss = 0.15f;
  em.sendCollisionMessages = false;
  // Lifetimes reach 1.6 seconds against a 1.2 second cycle, so sparks from one loop overlap the
  // next; this caps them together.
  em.maxParticles = 600;
  em.sortingOrder = 5;
  // Fill the air at once, so the first frame of a screenshot already shows the burst.
  for (int i = 0; i < 7; ++i) em.simulate(0.05f);
}

void panel(Engine& engine) {
  SceneObject& canvas = ui::canvas(engine, "ShowcaseUi");
  SceneObject& panelObj = ui::element(canvas, "Panel", {0, 1}, {24, -24}, {560, 1020}, {0, 1});
  auto& bg = panelObj.addComponent<UiImage>();
  bg.color = ui_style::kPanel;
  bg.cornerRadius = ui_style::kCornerRadius;
  bg.shadow = true;

  float y = -50;
  // y is the top of the next row, negative going down from the panel's top edge, and the order of
  // calls is the order on screen. The title is centred at -50 - 30 = -80 and leaves y at -50 - 60
  // - 18 = -128 for the button.
  auto row = [&](const std::string& name, float height) -> SceneObject& {
    SceneObject& r = ui::element(panelObj, name, {0.5f, 1}, {0, y - height / 2}, {500, height});
    y -= height + 18;
    return r;
  };

  auto& title = row("Title", 60).addComponent<UiText>();
  title.text = "Engine showcase";
  title.fontSize = 48;
  title.bold = true;

  auto& button = row("Button", 90).addComponent<UiButton>();
  button.label = "Button";

  auto& label = row("Label", 44).addComponent<UiText>();
  label.text = "Slider, field, list, colour, scroll, stick";
  label.fontSize = 28;
  label.color = ui_style::kTextMuted;

  auto& slider = row("Slider", 50).addComponent<UiSlider>();
  slider.value = 0.65f;

  auto& field = row("Field", 80).addComponent<UiInputField>();
  field.placeholder = "Type a name";
  field.text = "Ragdoll";

  auto& list = row("Dropdown", 80).addComponent<UiDropdown>();
  list.options = {"Field", "Room", "Moon"};
  list.value = 0;

  // Colour picker and joystick side by side.
  SceneObject& pickerObj = ui::element(panelObj, "ColorPicker", {0, 1}, {30, y}, {260, 260}, {0, 1});
  pickerObj.addComponent<UiColorPicker>().color = Color::rgba8(220, 90, 60);
  // Starting 30 lower centres the 200-high stick on the 260-high picker: both middles are at y -
  // 130.
  SceneObject& stickObj = ui::element(panelObj, "Joystick", {1, 1}, {-30, y - 30}, {200, 200}, {1, 1});
  stickObj.addComponent<UiJoystick>();
  // These two bypass row, so y is moved by hand, once for the pair, by the taller height plus the
  // usual gap.
  y -= 260 + 18;

  // A scroll view over a list of labels, faded by a canvas group.
  SceneObject& scrollObj = ui::element(panelObj, "Scroll", {0.5f, 1}, {0, y - 100}, {500, 200});
  auto& scroll = scrollObj.addComponent<UiScrollView>();
  scroll.backgroundColor = ui_style::kField;
  scroll.cornerRadius = 10;
  scrollObj.addComponent<UiCanvasGroup>().alpha = 0.9f;
  // Six rows of 56 make 336, more than the 200 visible, so there is something to scroll. The 6
  // here, the items array and the loop bound must change together.
  SceneObject& content = ui::element(scrollObj, "Content", {0.5f, 1}, {0, 0}, {480, 6 * 56}, {0.5f, 1});
  scroll.content = &content;
  const char* items[] = {"Crate", "Barrel", "Bomb", "Saw", "Rope", "Sparks"};
  for (int i = 0; i < 6; ++i) {
    auto& t = ui::element(content, items[i], {0.5f, 1}, {0, -28.0f - i * 56}, {460, 52}).addComponent<UiText>();
    t.text = items[i];
    t.fontSize = 30;
    t.alignment = TextAnchor::MiddleLeft;
  }
}

}  // namespace

// Nothing checks for an earlier run, so a second call on the same engine would add a second set of
// objects.
void buildShowcase(Engine& engine) {
  engine.system<UiSystem>();  // the panel needs the UI drawn
  SceneObject& camObj = engine.createObject("Main Camera");
  camObj.transform().setPosition(glm::vec2(2.5f, 1.2f));
  auto& cam = camObj.addComponent<Camera>();
  cam.orthographicSize = 6;
  cam.backgroundColor = Color::rgba8(150, 200, 235);

  scenery(engine);
  fallingThings(engine);
  rope(engine);
  machines(engine);
  sparks(engine);
  panel(engine);
}

}  // namespace bb
