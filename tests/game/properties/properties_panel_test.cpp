// Edit mode in the real sandbox scene: freezing and restoring the world, tap and rectangle
// selection, the select panel's buttons for each kind, the editors acting on every selected
// object, and objects that go away while selected.
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_color_picker.h"
#include "engine/ui/ui_dropdown.h"
#include "engine/ui/ui_input_field.h"
#include "engine/ui/ui_joystick.h"
#include "engine/ui/ui_slider.h"
#include "game/body/body_part.h"
#include "game/body/body_part_state.h"
#include "game/body/game_stats.h"
#include "game/body/ranged_properties.h"
#include "game/properties/properties_controls.h"
#include "game/properties/properties_panel_controller.h"
#include "game/properties/property_editors.h"
#include "game/properties/selection_marker.h"
#include "game/weapons/shot_log.h"
#include "tests/game/sandbox_fixture.h"

#include <map>

namespace bb::game::testing {
namespace {

// A gun's settings without a gun: what the firearm component will be to the panel.
class EditModeTest : public SandboxFixture {
 protected:
  // Not owned: the engine keeps the controller, and SetUp looks it up again for each test. The
  // tests read and call its members directly where a tap through the HUD would add nothing.
  PropertiesPanelController* panel = nullptr;

  // The scene has to be loaded before the controller is looked up. A failed assertion here keeps
  // the test body from running, so the tests use the pointer without checking it.
  void SetUp() override {
    loadSandbox(0);
    panel = PropertiesPanelController::instance(engine);
    ASSERT_NE(panel, nullptr);
  }
  // Spawns as a player would: choose the item, tap the spot, wait two frames. The number of roots
  // with that name must grow by exactly one, and the last of them is taken as the new one. It uses
  // EXPECT because a function that returns a value cannot hold an ASSERT.
  SceneObject& spawn(const std::string& item, glm::vec2 at) {
    choose(item);
    const std::size_t before = rootsNamed(item).size();
    tapWorld(at);
    frames(2);
    std::vector<SceneObject*> all = rootsNamed(item);
    EXPECT_EQ(all.size(), before + 1) << item;
    return *all.back();
  }
  // The same button enters and leaves the mode, so this may be called only while the mode is off;
  // a second call would switch it off and fail the assertion.
  void enterEditMode() {
    tapHud("EditMode");
    ASSERT_TRUE(panel->propertiesActive);
  }
  // The name must exist in the character, since the result of the search is dereferenced at once.
  SceneObject& segment(SceneObject& character, const std::string& name) { return *character.find(name); }
  // The middle of an object's collider: a segment's own origin is its joint, shared with its parent.
  glm::vec2 middleOf(SceneObject& o) { return o.getComponent<Collider>()->bounds().center(); }
  // Fetches the controller of type T from an editor's panel object. The type has to match the
  // panel: the percent editors share one class, while material, colour and rotation have their
  // own.
  template <class T>
  T& editor(const Ref<SceneObject>& editorPanel) {
    return *editorPanel->getComponent<T>();
  }
  // Visible means active together with all its parents, so a button whose own flag is on still
  // counts as hidden while the select panel around it is closed.
  bool shown(const Ref<SceneObject>& b) { return b && b->activeInHierarchy(); }
  // Selects without touching the screen. The old selection is let go first, which also empties the
  // list, then the new objects are listed and told of it. That notice matters: it is when a
  // segment takes its present health as the whole for later percentages.
  void select(std::initializer_list<PropertiesControl*> controls) {
    panel->updateSelected(false);
    for (PropertiesControl* c : controls) panel->currentSelectedObjects.emplace_back(&c->selectedType());
    panel->updateSelected(true);
    panel->showSelectPanel();
    frames(1);
  }
};

// Two swords are frozen while falling, one is made weightless in the editor, and both are let go.
// The first must fall again from rest, the second must hang where it is.
TEST_F(EditModeTest, FreezesInMidAirAndLetsGoFromRestWithTheFirstGravity) {
  SceneObject& high = spawn("Sword", {-2, 6});
  SceneObject& weightless = spawn("Sword", {2, 6});
  frames(10);  // falling
  Rigidbody2D& a = *high.getComponent<Rigidbody2D>();
  Rigidbody2D& b = *weightless.getComponent<Rigidbody2D>();
  // Makes sure the sword really moves before the freeze; otherwise the zero velocity checked later
  // would prove nothing.
  ASSERT_LT(a.velocity().y, -0.5f);
  PhysicsWorld& world = engine.system<PhysicsWorld>();
  const glm::vec2 gravity = world.gravity();

  enterEditMode();
  const glm::vec2 frozenAt = a.position();
  // Half a second of frames at 60 a second: a body still simulated would drop by far more than the
  // tolerance of 0.0001.
  frames(30);
  EXPECT_EQ(a.velocity(), glm::vec2(0, 0));
  EXPECT_NEAR(a.position().y, frozenAt.y, 1e-4f);
  EXPECT_TRUE(engine.find("Sandbox/EditGrid")->activeSelf());
  EXPECT_FALSE(engine.find("Sandbox/HUD/Tools")->activeSelf());

  tapWorld(b.position());
  ASSERT_EQ(panel->selection().size(), 1u);
  tapHud("SelectArea/SelectPanel/GravityButton");
  // Typed as a percentage, so "0" becomes a gravity scale of 0 on the body, although the world
  // stands still at that moment.
  editor<PercentPropertiesController>(panel->gravityPanel).valueChanged("0");
  EXPECT_FLOAT_EQ(b.gravityScale, 0);

  // A map with other gravity meanwhile: leaving restores what entering first saw.
  world.setGravity({0, -2});
  tapHud("EditMode");
  EXPECT_FALSE(panel->propertiesActive);
  EXPECT_EQ(world.gravity(), gravity);
  EXPECT_TRUE(panel->selection().empty());
  const float floatAt = b.position().y;
  frames(3);  // two or three steps
  // Gravity is negative, so three steps of it from rest give the lowest velocity allowed here;
  // 0.01 is slack for rounding. Speed kept from before the freeze would come on top and push the
  // value below the bound.
  EXPECT_GE(a.velocity().y, gravity.y * 3 * engine.time().fixedDeltaTime - 0.01f) << "starts from rest";
  frames(40);
  EXPECT_LT(a.position().y, frozenAt.y - 0.5f);
  EXPECT_NEAR(b.position().y, floatAt, 1e-3f) << "weightless: it floats";
  EXPECT_TRUE(engine.find("Sandbox/HUD/Tools")->activeSelf());
  EXPECT_FALSE(engine.find("Sandbox/EditGrid")->activeSelf());
  // Every later exit too.
  world.setGravity({0, -2});
  // One more round through the mode with the changed gravity in force. If the controller took the
  // gravity anew at a later entry, -2 would come back here instead of the first value.
  panel->stopClicked();
  panel->stopClicked();
  EXPECT_EQ(world.gravity(), gravity);
}

TEST_F(EditModeTest, TapSelectsOneObjectAndEmptySpaceClearsIt) {
  SceneObject& man = spawn("Man", {-2, 3});
  spawn("Sword", {2, 3});
  // A second and a half to land and come to rest before the world is frozen; from then on the
  // tapped places no longer move.
  frames(90);
  enterEditMode();
  SceneObject& head = segment(man, "Head");
  tapWorld(middleOf(head));
  ASSERT_EQ(panel->selection().size(), 1u);
  EXPECT_EQ(&panel->selection()[0]->selectedType().object(), &head);
  // The marker is a child of the selected object, found by its name. The pointer is kept to tell
  // later whether the same marker is used again.
  SceneObject* marker = head.find("SelectionMarker");
  ASSERT_NE(marker, nullptr);
  EXPECT_TRUE(marker->activeSelf());
  EXPECT_TRUE(panel->selectPanel->activeSelf());

  // A second tap replaces the selection; the first marker hides.
  SceneObject& leg = segment(man, "LeftLowerLeg");
  tapWorld(middleOf(leg));
  ASSERT_EQ(panel->selection().size(), 1u);
  EXPECT_EQ(&panel->selection()[0]->selectedType().object(), &leg);
  EXPECT_FALSE(marker->activeSelf());

  // Selected again: the same marker, shown again.
  tapWorld(middleOf(head));
  EXPECT_EQ(head.find("SelectionMarker"), marker);
  EXPECT_TRUE(marker->activeSelf());
  int markers = 0;
  // Counts the children one by one, because a search by name returns a single object and would not
  // reveal a second marker beside the first.
  for (Transform* c : head.transform().children()) markers += c->object().name() == "SelectionMarker";
  EXPECT_EQ(markers, 1);

  // High above both the man and the sword, which have landed, so this tap meets no collider.
  tapWorld({0, 6});
  EXPECT_TRUE(panel->selection().empty());
  EXPECT_FALSE(panel->selectPanel->activeSelf());
  EXPECT_FALSE(marker->activeSelf());
}

TEST_F(EditModeTest, RectangleStartsWhereTheFingerIsAfterASecondAndOnlyAdds) {
  SceneObject& left = spawn("Sword", {-3, 3});
  SceneObject& right = spawn("Sword", {3, 3});
  frames(90);
  enterEditMode();
  // One object is selected by a tap first, so that the rectangle has an earlier selection to keep.
  tapWorld(right.transform().position2());
  ASSERT_EQ(panel->selection().size(), 1u);

  // Pressed over the left sword, moved off it before the second is up: the rectangle starts
  // where the finger then is, far from the sword, so a drag that stays away selects nothing.
  down(screenOf(left.transform().position2()));
  move(screenOf({-3, 4}));
  // A little over one second at 60 frames a second, so the hold time runs out while the finger
  // rests at (-3, 4).
  frames(65);
  move(screenOf({-1, 5}));
  frames(3);
  EXPECT_TRUE(panel->isSelecting);
  EXPECT_EQ(panel->initialMousePosition.y, 4) << "from where the finger was when the hold time was up";
  EXPECT_EQ(panel->selection().size(), 1u);
  // Down over the sword and back: it joins the earlier selection, once.
  move(screenOf({-4, 0}));
  frames(3);
  // A second small move with the sword still inside the rectangle: an object added again at each
  // move would make the selection three long.
  move(screenOf({-4.1f, -0.1f}));
  frames(3);
  up(screenOf({-4.1f, -0.1f}));
  // The order tells as well: the tapped sword stays first and the one from the rectangle is
  // appended.
  ASSERT_EQ(panel->selection().size(), 2u);
  EXPECT_EQ(&panel->selection()[0]->selectedType().object(), &right);
  EXPECT_EQ(&panel->selection()[1]->selectedType().object(), &left);
  EXPECT_TRUE(panel->selectPanel->activeSelf());
}

// The select panel offers what the selected kinds have in common. For each selection the test
// checks the buttons shown and the event raised, which comes only when the whole selection is of
// one kind.
TEST_F(EditModeTest, SelectPanelOffersTheEditorsEveryKindInTheSelectionHas) {
  SceneObject& man = spawn("Man", {-3, 3});
  SceneObject& sword = spawn("Sword", {0, 3});
  SceneObject& pistol = spawn("Pistol", {3, 3});
  frames(60);
  enterEditMode();
  auto* seg = man.find("Head")->getComponent<SelectableObject>();
  auto* melee = sword.getComponent<MeleeWeaponObject>();
  auto* gun = pistol.getComponent<RangedWeaponObject>();
  ASSERT_TRUE(seg && melee && gun);
  int bodies = 0, meleeEvents = 0, ranged = 0;
  // The handlers stay attached for the whole test, so the counters are set back to zero before
  // each case.
  panel->onBodyInteractive.add([&] { ++bodies; });
  panel->onMeleeInteractive.add([&] { ++meleeEvents; });
  panel->onRangedInteractive.add([&] { ++ranged; });

  struct Case {
    const char* name;
    std::vector<PropertiesControl*> selection;
    std::vector<int> events;  // body, melee, ranged
    // Some flags stand for several buttons: material also covers health, and fireRate also covers
    // bullet speed and bullet size.
    bool material, spin, fireRate;
  };
  // A mixed selection keeps the shared buttons only. A segment and a gun have none of the special
  // ones in common, while a melee weapon and a gun share the spin speed. Neither mixture raises an
  // event.
  const Case cases[] = {
      {"segment", {seg}, {1, 0, 0}, true, false, false},
      {"melee", {melee}, {0, 1, 0}, false, true, false},
      {"ranged", {gun}, {0, 0, 1}, false, true, true},
      {"segment and gun", {seg, gun}, {0, 0, 0}, false, false, false},
      {"melee and gun", {melee, gun}, {0, 0, 0}, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bodies = meleeEvents = ranged = 0;
    panel->updateSelected(false);
    // Unlike select(), this does not tell the objects that they are selected; the buttons and the
    // events follow from the list alone.
    for (PropertiesControl* p : c.selection) panel->currentSelectedObjects.emplace_back(&p->selectedType());
    panel->showSelectPanel();
    frames(1);
    EXPECT_EQ((std::vector<int>{bodies, meleeEvents, ranged}), c.events);
    for (const Ref<SceneObject>* always :
         {&panel->scaleButton, &panel->flipButton, &panel->colorButton, &panel->gravityButton, &panel->rotationButton})
      EXPECT_TRUE(shown(*always));
    EXPECT_EQ(shown(panel->materialButton), c.material);
    EXPECT_EQ(shown(panel->healthButton), c.material);
    EXPECT_EQ(shown(panel->spinSpeedButton), c.spin);
    EXPECT_EQ(shown(panel->fireRateButton), c.fireRate);
    EXPECT_EQ(shown(panel->bulletSpeedButton), c.fireRate);
    EXPECT_EQ(shown(panel->bulletSizeButton), c.fireRate);
  }
}

TEST_F(EditModeTest, SizeEditorClampsTypedValuesAndTheColliderFollows) {
  SceneObject& sword = spawn("Sword", {0, 3});
  SceneObject& other = spawn("Sword", {3, 3});
  frames(90);
  enterEditMode();
  auto* a = sword.getComponent<MeleeWeaponObject>();
  auto* b = other.getComponent<MeleeWeaponObject>();
  Collider& collider = *sword.getComponent<Collider>();
  // Taken at size 100, as the measure for the doubled collider further down.
  const glm::vec2 before = collider.bounds().size();

  select({a});
  panel->gotoResize();
  auto& size = editor<PercentPropertiesController>(panel->scalePanel);
  EXPECT_EQ(size.scaleInput->text, "100");
  struct Typed {
    std::string text;
    float value;
  };
  // The rows act on one editor in turn, and their order counts. The range is 50 to 500, so 700
  // gives 500 and 20 gives 50. Text that is no number comes right after that and must leave 50.
  // The last row leaves the sword at 200 for the checks that follow.
  for (const Typed& t : std::vector<Typed>{{"150", 150}, {"700", 500}, {"20", 50}, {"abc", 50}, {"200", 200}}) {
    SCOPED_TRACE(t.text);
    size.valueChanged(t.text);
    EXPECT_EQ(a->size(), t.value);
    // The field shows a whole number, "500" and not "500.000000", hence the cast before the text
    // is made.
    EXPECT_EQ(size.scaleInput->text, std::to_string(static_cast<int>(t.value))) << "shown clamped";
    EXPECT_EQ(size.valueSlider->value, t.value);
  }
  frames(2);
  EXPECT_NEAR(collider.bounds().size().x, before.x * 2, 0.02f) << "collides at its new size";

  // Opened on one object it shows that object's size; on two, 100; nothing is applied by opening.
  panel->showSelectPanel();
  panel->gotoResize();
  EXPECT_EQ(size.currentValue, 200);
  // The two swords differ, 200 and 100, so there is no common size to show. The check on a then
  // proves that the 100 shown was not written to it.
  select({a, b});
  panel->gotoResize();
  EXPECT_EQ(size.currentValue, 100);
  EXPECT_EQ(a->size(), 200);
  // A move of the slider does write, and it gives each selected object the same absolute size
  // rather than scaling the one it had.
  size.onSliderChanged(80);
  EXPECT_EQ(a->size(), 80);
  EXPECT_EQ(b->size(), 80);
  size.resetClick();
  EXPECT_EQ(a->size(), 100);
  // The size is a percentage of the built scale, so 100 means a scale of 1 and 200 means 2.
  EXPECT_EQ(sword.transform().localScale().x, 1);
}

TEST_F(EditModeTest, HealthIsAShareOfTheHealthAtSelectionAndOpeningAppliesAHundred) {
  SceneObject& man = spawn("Man", {0, 3});
  frames(60);
  enterEditMode();
  auto& arm = *man.find("LeftUpperArm")->getComponent<SelectableObject>();
  BodyPartState& state = *arm.currentPath->currentState;
  // A whole other than 100 tells a share from a plain value: 50 % of 80 is 40, where a plain value
  // would be 50.
  state.setCurrentHealth(80);
  select({&arm});
  panel->health();
  auto& health = editor<PercentPropertiesController>(panel->healthPanel);
  health.valueChanged("50");
  EXPECT_EQ(state.currentHealth(), 40);
  // Percentages count from the health at selection, not from the last result: 300 % of 80 is 240,
  // while 300 % of the present 40 would be 120. The result may go above 100.
  health.valueSlider->setValue(300);
  EXPECT_EQ(state.currentHealth(), 240);
  // Reopened with the slider left at 300: opening applies 100 %.
  panel->showSelectPanel();
  // This differs from the size editor, which changes nothing by being opened.
  panel->health();
  EXPECT_EQ(state.currentHealth(), 80);
  health.valueChanged("50");
  arm.resetHealth();
  EXPECT_EQ(state.currentHealth(), 80);
  // Selected again at 40, 40 is the new whole.
  state.setCurrentHealth(40);
  // Selecting again is what renews the whole. The health editor is not opened this time, so the
  // share is set on the segment itself: 50 % of 40 is 20.
  select({&arm});
  arm.setHealth(50);
  EXPECT_EQ(state.currentHealth(), 20);
}

TEST_F(EditModeTest, SegmentResizeMovesItsHingeAnchorFromTheFirstOne) {
  SceneObject& man = spawn("Man", {0, 3});
  frames(30);
  auto& arm = *man.find("LeftLowerArm")->getComponent<SelectableObject>();
  HingeJoint2D& hinge = *arm.getComponent<HingeJoint2D>();
  hinge.anchor = {0.1f, 0.2f};
  // joinAnchor is the first anchor, from which setSize works out the new one, so it has to agree
  // with the anchor set by hand above.
  arm.joinAnchor = hinge.anchor;
  // Size 200 puts the anchor at 1.01 times the first one, so 0.1 becomes 0.101. The second pass
  // shows that it does not build up: reckoned from the current anchor it would give 0.10201.
  for (int pass = 0; pass < 2; ++pass) {
    arm.setSize(200);
    EXPECT_NEAR(hinge.anchor.x, 0.101f, 1e-5f);
    EXPECT_NEAR(hinge.anchor.y, 0.202f, 1e-5f);
    EXPECT_EQ(arm.transform().localScale(), glm::vec3(2, 2, 1));
  }
  // A flip is a negative x scale. setSize has to keep that sign, and a return to 100 must give
  // back the first anchor exactly.
  arm.flip();
  arm.setSize(100);
  EXPECT_EQ(arm.transform().localScale(), glm::vec3(-1, 1, 1)) << "a flipped segment stays flipped";
  EXPECT_EQ(hinge.anchor, glm::vec2(0.1f, 0.2f));
  arm.flip();
  EXPECT_EQ(arm.transform().localScale(), glm::vec3(1, 1, 1));
}

TEST_F(EditModeTest, SteelChosenInTheListTakesBlowsAsSteelAndResetRestoresFlesh) {
  SceneObject& man = spawn("Man", {0, 3});
  frames(60);
  enterEditMode();
  auto& torso = *man.find("UpperTorso")->getComponent<SelectableObject>();
  BodyPart& part = *torso.currentPath;
  select({&torso});
  panel->material();
  auto& list = *editor<BodyMaterialPropertiesController>(panel->materialPanel).materialSelector;
  // The list index stands for the material: 0 is flesh, 1 is steel.
  EXPECT_EQ(list.value, 0);
  list.setValue(1);  // as a choice in the list
  EXPECT_EQ(part.material, BodyMaterial::Steel);

  // A contact built by hand, so that a blow can be dealt while the world is frozen. The hit holds
  // only a pointer to it, so it must live as long as the hit is used.
  Collision contact;
  contact.contacts.push_back(ContactPoint2D{part.transform().position2(), {1, 0}, 50, 0, nullptr, nullptr});
  Hit blow{HitKind::Melee};
  blow.damage = 10;
  blow.contact = &contact;
  // Read before the blow and compared as a difference, so coins counted earlier do not matter.
  const int coins = GameStats::of(engine).counters().coins;
  part.takeHit(blow);
  EXPECT_EQ(GameStats::of(engine).counters().coins, coins) << "steel gives sparks, not a coin";

  // Reopened on it, the list shows steel; the restore button gives back flesh.
  panel->showSelectPanel();
  panel->material();
  EXPECT_EQ(list.value, 1);
  editor<BodyMaterialPropertiesController>(panel->materialPanel).resetClicked();
  EXPECT_EQ(part.material, BodyMaterial::Human);
  // The very same blow as before, so the one coin it now brings comes from the material alone.
  part.takeHit(blow);
  EXPECT_EQ(GameStats::of(engine).counters().coins, coins + 1);
}

TEST_F(EditModeTest, GunSettingsGoToTheRangedPropertiesOnTheGun) {
  SceneObject& pistol = spawn("Pistol", {0, 3});
  SceneObject& second = spawn("Pistol", {3, 3});
  frames(60);
  // The guns' own firing settings, which the panel reaches through the properties control.
  RangedProperties* first = pistol.getComponent<RangedProperties>();
  RangedProperties* other = second.getComponent<RangedProperties>();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(other, nullptr);
  // Set before the editor opens, so that the gun's own 50 can be told from a default of 100. As a
  // factor it is read back as 0.5.
  first->setShootDuration(50);
  enterEditMode();
  auto* gun = pistol.getComponent<RangedWeaponObject>();
  auto* gun2 = second.getComponent<RangedWeaponObject>();
  select({gun});
  panel->changeFireRate();
  auto& rate = editor<PercentPropertiesController>(panel->fireRatePanel);
  EXPECT_EQ(rate.currentValue, 50) << "opens at the gun's factor";
  EXPECT_EQ(first->bulletFireRate(), 0.5f) << "opening applies nothing";

  // Pointers to members pair each editor's panel with the getter its value must reach, so one loop
  // can check all three settings.
  struct Case {
    Ref<SceneObject> PropertiesPanelController::*panel;
    float (RangedProperties::*value)() const;
  };
  const Case cases[] = {{&PropertiesPanelController::fireRatePanel, &RangedProperties::bulletFireRate},
                        {&PropertiesPanelController::bulletSpeedPanel, &RangedProperties::bulletSpeed},
                        {&PropertiesPanelController::bulletSizePanel, &RangedProperties::bulletSize}};
  select({gun, gun2});
  for (const Case& c : cases) {
    auto& ed = editor<PercentPropertiesController>(panel->*c.panel);
    // Opens the editor directly in place of the select panel, without its button. Both guns are
    // selected, so each typed value has to arrive at both.
    panel->hideSelectPanel();
    (panel->*c.panel)->setActive(true);
    ed.valueChanged("150");
    EXPECT_FLOAT_EQ((first->*c.value)(), 1.5f);
    EXPECT_FLOAT_EQ((other->*c.value)(), 1.5f);
    ed.valueChanged("250");
    EXPECT_FLOAT_EQ((first->*c.value)(), 2.0f) << "clamped to 200";
  }
}

// The fire rate set in the panel is the gun's own: at 200 % a pistol held and aimed fires twice as
// often as it did before.
TEST_F(EditModeTest, AGunFiresAtTheRateSetInThePanel) {
  // A kind enters the log with its first shot, and at() throws on an unknown key, so a pistol that
  // has not fired yet is answered with 0.
  auto pistolShots = [&] {
    auto& byKind = ShotLog::of(engine).byKind();
    return byKind.count("Pistol") ? byKind.at("Pistol") : int64_t{0};
  };
  SceneObject& pistol = spawn("Pistol", {0, 3});
  // The first finger takes hold of the pistol; after a third of a second a second finger, held up
  // and to the right, aims and fires it for 180 frames. The position is read on each call, because
  // the gun has moved since the last one.
  auto shotsInThreeSeconds = [&] {
    const glm::vec2 at = pistol.getComponent<Rigidbody2D>()->position();
    const int64_t before = pistolShots();
    down(screenOf(at));
    frames(20);
    down(screenOf(at + glm::vec2(3, 2)), 1);
    frames(180);
    up(screenOf(at + glm::vec2(3, 2)), 1);
    up(screenOf(at));
    frames(240);  // let go, and it settles again
    return pistolShots() - before;
  };
  frames(90);
  const int64_t asBuilt = shotsInThreeSeconds();
  enterEditMode();
  select({pistol.getComponent<RangedWeaponObject>()});
  panel->changeFireRate();
  editor<PercentPropertiesController>(panel->fireRatePanel).valueChanged("200");
  // Leaves the edit mode: the gun cannot be held and fired while the world is frozen.
  panel->stopClicked();
  frames(60);
  const int64_t faster = shotsInThreeSeconds();
  EXPECT_GE(asBuilt, 4);
  // Shots are whole numbers, so the ratio is coarse: with 5 shots as built, one more or less
  // afterwards shifts it by 0.2. Hence the wide tolerance.
  EXPECT_NEAR(static_cast<double>(faster) / static_cast<double>(asBuilt), 2.0, 0.4)
      << asBuilt << " shots as built, " << faster << " at 200 %";
}

TEST_F(EditModeTest, ColourWaitsASecondThenSwatchesPaintEverySelectedObject) {
  SceneObject& man = spawn("Man", {0, 3});
  frames(60);
  enterEditMode();
  auto& head = *man.find("Head")->getComponent<SelectableObject>();
  auto& arm = *man.find("LeftUpperArm")->getComponent<SelectableObject>();
  // Blue, so that the colour shown on opening can be seen to come from the object.
  head.setColor(Color{0, 0, 1, 1});
  select({&head});
  panel->color();
  auto& colour = editor<ColorPropertiesController>(panel->colorPanel);
  EXPECT_EQ(colour.currentColor, (Color{0, 0, 1, 1}));
  colour.picker->onColorChanged.raise(Color{0, 1, 0, 1});
  EXPECT_EQ(head.color(), (Color{0, 0, 1, 1})) << "ignored in the first second";
  frames(65);
  EXPECT_EQ(colour.picker->color, (Color{0, 0, 1, 1}));

  select({&head, &arm});
  panel->color();
  // The panel was opened anew, so its first second has to pass again before a swatch is heeded.
  frames(65);
  tapHud("ColourPanel/RedSwatch");
  // Bounds rather than an exact colour, since the swatch need not be pure red. The arm is then
  // compared with the head, which proves that both got the same.
  EXPECT_GT(head.renderer->color.r, 0.8f);
  EXPECT_LT(head.renderer->color.g, 0.2f);
  EXPECT_EQ(arm.color(), head.color());
  colour.cancel();
  EXPECT_TRUE(panel->selectPanel->activeSelf());
  EXPECT_EQ(arm.color(), head.color()) << "the colour stays";
}

TEST_F(EditModeTest, RotationFollowsTheStickAbsolutely) {
  struct Case {
    glm::vec2 to;
    float angle;
  };
  // Angles run counterclockwise from the first direction and stay within 0 to 360, so a stick
  // pushed right gives 270 and not -90.
  for (const Case& c : std::vector<Case>{{{0, 1}, 0}, {{-1, 0}, 90}, {{0, -1}, 180}, {{1, 0}, 270}}) {
    SCOPED_TRACE(c.angle);
    EXPECT_NEAR(RotatePropertiesController::calculateAngle({0, 1}, c.to), c.angle, 1e-3f);
  }
  SceneObject& sword = spawn("Sword", {0, 3});
  frames(60);
  enterEditMode();
  select({sword.getComponent<MeleeWeaponObject>()});
  tapHud("SelectArea/SelectPanel/RotateButton");
  // This editor lets the physics run while it is open, unlike the rest of the edit mode; Done has
  // to freeze it again.
  EXPECT_EQ(engine.system<PhysicsWorld>().simulationMode(), SimulationMode::Automatic);
  UiJoystick& stick = *panel->rotationPanel->getComponentInChildren<UiJoystick>();
  const glm::vec2 centre = stick.getComponent<RectTransform>()->rect().center();
  const float r = stick.getComponent<RectTransform>()->rect().width() * 0.5f;
  const float lying = sword.getComponent<Rigidbody2D>()->rotation();
  // Only 0.3 of the stick's radius, which is still within its dead zone, so the sword must keep
  // its angle.
  down(centre + glm::vec2(r * 0.3f, 0));  // a light push does nothing
  frames(2);
  EXPECT_NEAR(sword.getComponent<Rigidbody2D>()->rotation(), lying, 1);
  move(centre + glm::vec2(r, 0));
  frames(2);
  // The body may report the same direction as -90, so full turns are added before the comparison
  // with 270.
  float a = sword.getComponent<Rigidbody2D>()->rotation();
  while (a < 0) a += 360;
  EXPECT_NEAR(a, 270, 2);
  up(centre + glm::vec2(r, 0));
  tapHud("RotatePanel/Done");
  EXPECT_EQ(engine.system<PhysicsWorld>().simulationMode(), SimulationMode::Manual) << "frozen again";
  EXPECT_EQ(sword.getComponent<Rigidbody2D>()->velocity(), glm::vec2(0, 0));
}

TEST_F(EditModeTest, DestroyedWhileEditedOrLeftWithAnEditorOpenLeavesNothingBehind) {
  SceneObject& sword = spawn("Sword", {0, 3});
  SceneObject& other = spawn("Sword", {3, 3});
  frames(60);
  enterEditMode();
  select({sword.getComponent<MeleeWeaponObject>(), other.getComponent<MeleeWeaponObject>()});
  panel->gravity();
  engine.destroy(sword);
  // Time for the destruction to take effect and for the panel to drop the object from its
  // selection.
  frames(2);
  auto& gravity = editor<PercentPropertiesController>(panel->gravityPanel);
  // The editor is still open for two objects, one of which is gone: the value must reach the
  // other, where 40 % is a gravity scale of 0.4.
  gravity.valueChanged("40");
  EXPECT_FLOAT_EQ(other.getComponent<Rigidbody2D>()->gravityScale, 0.4f);
  EXPECT_EQ(panel->selection().size(), 1u);
  // With the last selected object gone, the editor and the select panel must both close by
  // themselves and give up control.
  engine.destroy(other);
  frames(2);
  EXPECT_FALSE(panel->gravityPanel->activeSelf()) << "nothing left to edit";
  EXPECT_FALSE(panel->selectPanel->activeSelf());
  EXPECT_FALSE(panel->isInControl);

  // Leaving with an editor open closes it and deselects.
  tapHud("EditMode");
  SceneObject& third = spawn("Sword", {-3, 6});
  // So few frames that the sword is still in the air when the world freezes, and the tap finds it
  // there.
  frames(10);
  enterEditMode();
  tapWorld(third.transform().position2());
  tapHud("SelectArea/SelectPanel/SizeButton");
  ASSERT_TRUE(panel->scalePanel->activeSelf());
  tapHud("EditMode");
  EXPECT_FALSE(panel->scalePanel->activeSelf());
  EXPECT_FALSE(panel->isInControl);
  EXPECT_TRUE(panel->selection().empty());
  // The marker is hidden rather than destroyed, so it can still be found under the sword.
  EXPECT_FALSE(third.find("SelectionMarker")->activeSelf());
}

}  // namespace
}  // namespace bb::game::testing

namespace bb::game::testing {
namespace {

TEST(SelectionMarker, FramesTheSpriteOneTexelOutsideItsRectangleWhateverItsPivot) {
  // A centred pivot, an uneven one and one in the corner; the last row is the smallest sprite
  // there is, a single texel.
  struct Case {
    int w, h;
    glm::vec2 pivot;
  };
  for (const Case& c : std::vector<Case>{{10, 20, {0.5f, 0.5f}}, {16, 24, {0.2f, 0.9f}}, {1, 1, {0, 0}}}) {
    SCOPED_TRACE(c.w);
    SpritePtr marked = Sprite::create(Texture::create(c.w, c.h, Color32::white()), c.pivot, 16);
    SpritePtr frame = selectionFrameSprite(*marked, Color::red());
    // One texel is added on each side, so both dimensions grow by two.
    ASSERT_EQ(frame->rect.w, c.w + 2);
    ASSERT_EQ(frame->rect.h, c.h + 2);
    const glm::vec2 texel(1.0f / 16);
    // The frame needs a pivot of its own to stay around the sprite. At 16 texels to the unit, the
    // 10 wide sprite with a centred pivot starts at -0.3125 and its frame at -0.375.
    EXPECT_NEAR(frame->localMin().x, marked->localMin().x - texel.x, 1e-5f);
    EXPECT_NEAR(frame->localMin().y, marked->localMin().y - texel.y, 1e-5f);
    EXPECT_NEAR(frame->localMax().x, marked->localMax().x + texel.x, 1e-5f);
    EXPECT_NEAR(frame->localMax().y, marked->localMax().y + texel.y, 1e-5f);
    const Texture& t = *frame->texture;
    EXPECT_EQ(t.getPixel(0, 0), (Color32{255, 0, 0, 255}));
    // The right edge and then the top edge, after the corner above. Texel (1, 1) is the first one
    // over the sprite itself and has to stay clear, even in the 3 by 3 frame of the smallest
    // sprite.
    EXPECT_EQ(t.getPixel(c.w + 1, c.h / 2), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(t.getPixel(c.w / 2 + 1, c.h + 1), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(t.getPixel(1, 1), Color32::transparent()) << "only the border";
  }
}

}  // namespace
}  // namespace bb::game::testing

namespace bb::game::testing {
namespace {

TEST(WeaponMarkers, OnePerSpriteMadeOnceShownAndHiddenTogether) {
  Engine engine;
  SceneObject& axe = engine.createObject("Axe");
  auto& control = axe.addComponent<MeleeWeaponObject>();
  SpritePtr art = Sprite::create(Texture::create(8, 4, Color32::white()), {0.5f, 0.5f}, 16);
  axe.addComponent<SpriteRenderer>().sprite = art;
  for (const char* part : {"Head", "Handle"})
    engine.createObject(part, &axe).addComponent<SpriteRenderer>().sprite = art;
  engine.runFrame(1.0f / 60);

  // Inactive objects are included in the search. Without them the list would be empty after
  // onUnselected, and the loop that checks for hidden markers would pass without looking at one.
  auto markers = [&] {
    std::vector<SceneObject*> out;
    for (SpriteRenderer* r : axe.getComponentsInChildren<SpriteRenderer>(true))
      if (r->object().name() == "SelectionMarker") out.push_back(&r->object());
    return out;
  };
  control.onSelected();
  // One for the axe's own sprite and one for each of its two parts. The markers have sprites too,
  // so a second selection must not put markers on them.
  ASSERT_EQ(markers().size(), 3u);
  control.onSelected();
  ASSERT_EQ(markers().size(), 3u) << "made on the first selection only";
  control.setColor(Color::red());
  for (SceneObject* m : markers()) EXPECT_EQ(m->getComponent<SpriteRenderer>()->color, Color::white()) << "not tinted";
  control.onUnselected();
  for (SceneObject* m : markers()) EXPECT_FALSE(m->activeSelf());
  control.onSelected();
  for (SceneObject* m : markers()) EXPECT_TRUE(m->activeSelf());
}

}  // namespace
}  // namespace bb::game::testing
