// The HUD as a player works it: every press goes through the touch layer onto the laid-out
// buttons and the scene.
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "game/app/ui_controller.h"
#include "game/interaction/item_bar_controller.h"
#include "game/interaction/selected_item_chip.h"
#include "tests/game/sandbox_fixture.h"

namespace bb::game {
namespace {

struct HudPlayTest : testing::SandboxFixture {
  ItemBarController* bar() { return ItemBarController::instance(engine); }
  ItemSelection* itemButton(const std::string& name) {
    for (auto& c : bar()->categories)
      for (auto& it : c->items)
        if (it->itemData.name == name) return it.get();
    return nullptr;
  }
  SelectedItemChip& chip() { return *hud("SelectedItem").getComponent<SelectedItemChip>(); }
};

TEST_F(HudPlayTest, ShowingTheHudAgainRestoresTheOpenCategoryOrNothing) {
  struct Case {
    const char* name;
    const char* tab;  // a tab tapped before hiding, or none
    bool panelOpen;
    const char* selected;
  } cases[] = {
      // A tap on empty space spawns the default man and closes the panel.
      {"closed by a tap on the scene", nullptr, false, "Man"},
      {"Tools open", "Tabs/TabTools", true, "Crate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    loadSandbox(1);
    if (c.tab)
      tapHud(c.tab);
    else
      tapWorld({0, 5});
    ASSERT_EQ(bar()->scrollSelectionObject->activeSelf(), c.panelOpen);
    tapHud("HideUI");
    EXPECT_FALSE(hud("Tabs").activeSelf());
    EXPECT_FALSE(bar()->scrollSelectionObject->activeSelf());
    tapHud("HideUI");
    EXPECT_TRUE(hud("Tabs").activeSelf());
    EXPECT_TRUE(hud("Tools").activeSelf());
    EXPECT_EQ(bar()->scrollSelectionObject->activeSelf(), c.panelOpen);
    if (c.panelOpen) {
      ASSERT_TRUE(bar()->currentCategory);
      EXPECT_TRUE(bar()->currentCategory->categoriesScrollRect->activeSelf());  // its items, not an empty strip
    }
    EXPECT_EQ(bar()->selectedItem.name, c.selected);
  }
}

TEST_F(HudPlayTest, LeavingAsksToQuitAndQuitsWithoutReloadingTheMap) {
  loadSandbox(1);
  tapWorld({0, 5});  // something to lose if the map were reloaded
  frames(5);
  ASSERT_EQ(rootsNamed("Man").size(), 1u);
  tapHud("Tools/Home");
  ASSERT_TRUE(hud("BackDialog").activeSelf());
  EXPECT_EQ(hud("BackDialog/Box/Question").getComponent<UiText>()->text, "Quit Bonebox?");
  tapHud("BackDialog/Box/Yes");
  frames(15);
  EXPECT_TRUE(engine.quitRequested());
  EXPECT_EQ(rootsNamed("Man").size(), 1u);
}

TEST_F(HudPlayTest, TheSelectedItemShowsBesideTheClosedBarUntilAGrabDropsIt) {
  loadSandbox(1);
  EXPECT_FALSE(chip().showing());  // the open row shows the choice already
  tapWorld({0, 5});
  frames(1);
  ASSERT_FALSE(bar()->scrollSelectionObject->activeSelf());
  ASSERT_TRUE(chip().showing());
  EXPECT_EQ(chip().itemName->text, "Man");
  EXPECT_EQ(chip().icon->sprite, itemButton("Man")->itemData.itemSprite);
  EXPECT_NE(chip().icon->sprite, nullptr);
  frames(90);  // the man lands
  ASSERT_EQ(rootsNamed("Man").size(), 1u);
  SceneObject* man = rootsNamed("Man").front();
  glm::vec2 torso(man->find("MiddleTorso")->transform().position());
  down(screenOf(torso));  // a grab drops the selection, and the chip with it
  frames(1);
  EXPECT_TRUE(bar()->selectedItem.itemPrefab.empty());
  EXPECT_FALSE(chip().showing());
  up(screenOf(torso));
  // Choosing an item again while the panel is open shows it in the row, not the chip.
  tapHud("Tabs/TabTools");
  EXPECT_FALSE(chip().showing());
  // While the HUD is hidden the chip hides with it.
  tapWorld({3, 3});
  frames(1);
  EXPECT_TRUE(chip().showing());
  tapHud("HideUI");
  EXPECT_FALSE(hud("SelectedItem").activeInHierarchy());
}

TEST_F(HudPlayTest, ANewBadgeGoesOnceItsItemHasBeenSpawnedAndStaysGoneInLaterRuns) {
  loadSandbox(1);
  ASSERT_TRUE(itemButton("Robot")->newItem);
  ASSERT_NE(itemButton("Robot")->badge(), nullptr);
  ASSERT_NE(itemButton("Golem")->badge(), nullptr);
  tapHud("ItemPanel/RowCharacter/Content/Robot");
  ASSERT_EQ(bar()->selectedItem.name, "Robot");
  EXPECT_NE(itemButton("Robot")->badge(), nullptr);  // choosing is not spawning
  tapWorld({0, 5});
  frames(1);
  ASSERT_EQ(rootsNamed("Robot").size(), 1u);
  EXPECT_EQ(itemButton("Robot")->badge(), nullptr);
  EXPECT_EQ(itemButton("Robot")->object().find("NewBadge"), nullptr);
  EXPECT_NE(itemButton("Golem")->badge(), nullptr);
  // A later run reads the flag from the settings file.
  PlayerPrefs::of(engine).open(dir / "settings.json");
  ASSERT_EQ(PlayerPrefs::of(engine).getInt("itemSpawned_Robot"), 1);
  loadSandbox(1);
  EXPECT_EQ(itemButton("Robot")->badge(), nullptr);
  EXPECT_EQ(itemButton("Robot")->object().find("NewBadge"), nullptr);
  EXPECT_NE(itemButton("Golem")->badge(), nullptr);
  EXPECT_FALSE(PlayerPrefs::of(engine).hasKey("itemSpawned_Man"));  // only new items are remembered
}

}  // namespace
}  // namespace bb::game
