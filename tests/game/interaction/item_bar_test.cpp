/*
 * Drives the item bar of map 0 with taps, tab clicks and item choices, then reads back what was
 * spawned, refused, erased or recorded. The fixture's constructor loads the map and keeps the bar,
 * so each test starts from a fresh selection. A test usually picks an item with choose, taps a
 * world point and then looks up the scene's root objects by name. The selection outlives a spawn,
 * so further taps place more of the same item until another choice or a deselection.
 */
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body_2d.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_text.h"
#include "game/app/tutorial_controller.h"
#include "game/app/ui_controller.h"
#include "game/interaction/item_bar_controller.h"
#include "game/interaction/toast_message.h"
#include "game/interaction/touch_event_manager.h"
#include "game/ragdoll/ragdoll_controller.h"
#include "tests/game/sandbox_fixture.h"

namespace bb::game {
namespace {

struct ItemBarTest : testing::SandboxFixture {
  ItemBarController* bar = nullptr;
  ItemBarTest() {
    loadSandbox(0);
    bar = ItemBarController::instance(engine);
  }
  // Live objects are searched first; the categories' own lists are the fallback for a button that
  // the engine search does not return. Null means that neither has the name.
  ItemSelection* itemButton(const std::string& name) {
    for (ItemSelection* s : engine.findObjectsOfType<ItemSelection>())
      if (s->itemData.name == name) return s;
    for (auto& c : bar->categories)
      for (auto& it : c->items)
        if (it->itemData.name == name) return it.get();
    return nullptr;
  }
  // Selection toggles, so calling this for the item already selected deselects it. The assertion
  // ends only this helper, not the test that called it.
  void choose(const std::string& name) {
    ItemSelection* s = itemButton(name);
    ASSERT_NE(s, nullptr) << name;
    s->selectByDefault();
  }
  // Counts root objects by exact object name, which can differ from the item's name: Crate spawns
  // a root called Wood Crate.
  int count(const std::string& name) {
    int n = 0;
    for (SceneObject* r : engine.roots())
      if (r->name() == name) ++n;
    return n;
  }
  SceneObject* rootNamed(const std::string& name) {
    for (SceneObject* r : engine.roots())
      if (r->name() == name) return r;
    return nullptr;
  }
  // A hidden panel gives an empty string, so the text of a toast that has closed is not taken for
  // a new one.
  std::string toastText() {
    ToastMessage* t = ToastMessage::existing(engine);
    return t && t->toastPanel->activeSelf() ? t->toastMessage->text : "";
  }
};

TEST_F(ItemBarTest, TheFirstCategoryAndItsDefaultAreSelectedAtStart) {
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->selectedItem.name, "Man");
  EXPECT_TRUE(bar->scrollSelectionObject->activeSelf());
  EXPECT_EQ(bar->currentCategory.get(), bar->categories.front().get());
}

TEST_F(ItemBarTest, ATapOnEmptySpaceSpawnsOneUnitBelowWithTheEventsInOrder) {
  choose("Crate");
  std::vector<std::string> order;
  TouchEventManager* tm = TouchEventManager::instance(engine);
  tm->firstPointUp.add([&](glm::vec2) { order.push_back("up"); });
  tm->firstPointSingleClick.add([&](glm::vec2) { order.push_back("click"); });
  bar->onItemSpawned.add([&](Item it) { order.push_back("spawned " + it.name); });
  // Clears earlier sounds, so that the one item_spawn counted below belongs to this tap.
  engine.system<AudioSystem>().clearPlayed();

  tapWorld({1, 4});
  // The bar's own click handler spawns first; the test's handlers come after it.
  EXPECT_EQ(order, (std::vector<std::string>{"spawned Crate", "click", "up"}));
  SceneObject* crate = rootNamed("Wood Crate");
  ASSERT_NE(crate, nullptr);
  EXPECT_NEAR(crate->transform().position().x, 1, 0.02);
  EXPECT_LT(crate->transform().position().y, 3.01);  // spawned at y 3, then falling
  EXPECT_GT(crate->transform().position().y, 2.8);
  EXPECT_EQ(engine.system<AudioSystem>().playCountOf("item_spawn"), 1);
  EXPECT_EQ(bar->selectedItem.name, "Crate");              // the selection stays
  EXPECT_FALSE(bar->scrollSelectionObject->activeSelf());  // a tap on empty space closes the panel

  tapWorld({-1, 4});
  EXPECT_EQ(count("Wood Crate"), 2);
}

TEST_F(ItemBarTest, AHoldPastTheClickTimeCancelsAndSpawnsNothing) {
  choose("Crate");
  int cancels = 0;
  TouchEventManager::instance(engine)->singleCancel.add([&] { ++cancels; });
  tap(screenOf({1, 4}), 20);
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(count("Wood Crate"), 0);
}

TEST_F(ItemBarTest, OccupiedSpotsAndTheCharacterLimitAreRefusedWithAToast) {
  choose("Crate");
  tapWorld({0, -0.05f});  // into the floor, just above the item bar
  EXPECT_EQ(count("Wood Crate"), 0);
  EXPECT_EQ(toastText(), "Invalid location");
  EXPECT_TRUE(bar->scrollSelectionObject->activeSelf());  // the panels stay open

  choose("Man");
  const float xs[] = {-6, -4.5f, -3, 3, 4.5f};
  for (float x : xs) {
    tapWorld({x, 3.5f});
    frames(2);
  }
  EXPECT_EQ(UiController::existing(engine)->liveCharacters(), 5);
  EXPECT_EQ(UiController::existing(engine)->characterCountText->text, "Characters: 5/5");
  // The knife below lands on this same spot, so it is the limit and not an obstacle that refuses
  // the sixth character.
  tapWorld({6, 3.5f});
  EXPECT_EQ(count("Man"), 5);
  EXPECT_EQ(toastText(), "Character limit reached!");
  // A non-character still spawns at the limit.
  choose("Knife");
  tapWorld({6, 3.5f});
  EXPECT_EQ(count("Knife"), 1);
}

TEST_F(ItemBarTest, EraseModeRemovesSpawnedItemsButNotPermanentOnesAndEndsOnEmptySpace) {
  choose("Crate");
  tapWorld({0, 4});
  choose("Man");
  tapWorld({-4, 5});
  // Gives both time to fall and settle; the taps below then use the positions as they are at that
  // moment.
  frames(90);
  bar->eraseChange();
  ASSERT_TRUE(bar->eraseObject);
  SceneObject* crate = rootNamed("Wood Crate");
  ASSERT_NE(crate, nullptr);
  tapWorld(glm::vec2(crate->transform().position()));
  frames(1);
  EXPECT_EQ(count("Wood Crate"), 0);
  // A limb's parent is the whole character.
  SceneObject* man = rootNamed("Man");
  ASSERT_NE(man, nullptr);
  tapWorld(glm::vec2(man->find("MiddleTorso")->transform().position()));
  frames(1);
  EXPECT_EQ(count("Man"), 0);
  EXPECT_EQ(UiController::existing(engine)->liveCharacters(), 0);
  // A body on the permanent layer survives, even one a player could otherwise erase.
  SceneObject& keep = engine.createObject("Keep");
  keep.setLayer(kPermanentLayer);
  keep.transform().setPosition(glm::vec3(2, 4, 0));
  // Without gravity the body stays at (2, 4), where the tap comes a frame later.
  keep.addComponent<Rigidbody2D>().gravityScale = 0;
  keep.addComponent<BoxCollider2D>().size = {0.8f, 0.8f};
  frames(1);
  tapWorld({2, 4});
  frames(1);
  EXPECT_EQ(count("Keep"), 1);
  EXPECT_TRUE(bar->eraseObject);  // a tap on an object, not on empty space
  // Empty space ends erase mode.
  tapWorld({0, 5});
  EXPECT_FALSE(bar->eraseObject);
  // So does a long press.
  bar->eraseChange();
  tap(screenOf({0, 5}), 20);
  EXPECT_FALSE(bar->eraseObject);
}

TEST_F(ItemBarTest, SelectingTheSelectedItemAgainDeselectsItAndTheTapOnlyClosesThePanel) {
  choose("Crate");
  choose("Crate");
  EXPECT_TRUE(bar->selectedItem.itemPrefab.empty());
  // Opened by hand, so that finding it closed afterwards shows the tap closed it.
  bar->scrollSelectionObject->setActive(true);
  tapWorld({0, 4});
  EXPECT_EQ(count("Wood Crate"), 0);
  EXPECT_FALSE(bar->scrollSelectionObject->activeSelf());
}

TEST_F(ItemBarTest, FirstSpawnsOfABladeAndAGunSetTheirTutorialFlagsOnce) {
  ASSERT_NE(TutorialController::existing(engine), nullptr) << "the sandbox has its tutorial";
  auto& tutorial = *TutorialController::existing(engine);
  choose("Knife");
  tapWorld({0, 4});
  EXPECT_EQ(tutorial.lastRequestedPage, 2);
  EXPECT_EQ(PlayerPrefs::of(engine).getInt("stableTutorial"), 1);
  // -1 marks that no page has been asked for since; the sword must leave it there because the
  // knife has already used up the blade flag.
  tutorial.lastRequestedPage = -1;
  choose("Sword");
  tapWorld({2, 4});
  EXPECT_EQ(tutorial.lastRequestedPage, -1);
  // The gun has its own flag, so the blade's being set does not hold back page 1.
  choose("Pistol");
  tapWorld({-2, 4});
  EXPECT_EQ(tutorial.lastRequestedPage, 1);
  EXPECT_EQ(PlayerPrefs::of(engine).getInt("fireArmTutorial"), 1);
}

TEST_F(ItemBarTest, TappingATabButtonOpensItsRowAndSelectsItsDefault) {
  // Picks the tab by its place in the bar: index 4 is the row whose default item is Crate.
  auto& tools = *bar->categories[4];
  tools.button->button()->click();
  frames(1);
  EXPECT_EQ(bar->currentCategory.get(), &tools);
  EXPECT_EQ(bar->selectedItem.name, "Crate");
  EXPECT_TRUE(tools.categoriesScrollRect->activeSelf());
  EXPECT_FALSE(bar->categories[0]->categoriesScrollRect->activeSelf());
  // A second tap closes the row and drops the default item.
  tools.button->button()->click();
  frames(1);
  EXPECT_EQ(bar->currentCategory.get(), nullptr);
  EXPECT_FALSE(bar->scrollSelectionObject->activeSelf());
  EXPECT_TRUE(bar->selectedItem.itemPrefab.empty());
}

}  // namespace
}  // namespace bb::game
