#pragma once
// The categorised item bar: tabs that open a scrolling row of item buttons; the chosen item is
// spawned by a tap on empty space, one world unit below the tapped point. Erase mode removes the
// tapped object instead.
#include "engine/core/engine.h"
#include "game/interaction/button_click.h"
#include "game/interaction/item.h"

namespace bb {
class ParticleEmitter;
class UiScrollView;
}  // namespace bb

namespace bb::game {

class ItemCategories;
class ItemSelection;

class ItemBarController : public ServiceOf<ItemBarController> {
  BB_COMPONENT(ItemBarController)
 public:
  std::vector<Ref<game::ItemCategories>> categories;
  Event<Item> onItemSpawned;
  Item selectedItem;
  Ref<SceneObject> scrollSelectionObject;
  // Ground and walls (layer 0) block spawns; UI (5) and ignore-raycast (2) never do.
  uint32_t clickLayerMask = 0xFFFFFFFFu & ~(1u << 2) & ~(1u << 5);
  Ref<UiSelectedButton> eraseButton;
  Ref<ParticleEmitter> spawnedEffect;
  TemplateRef newMark;  // the badge a new item's button wears
  bool eraseObject = false;
  Ref<game::ItemCategories> currentCategory;

  static void declare(Fields& f);

  void onInitialize() override;
  void onEnable() override;

  void selectDefault();
  void setSelect(game::ItemCategories* select);
  void setCurrentSelectedItem(const Item& item);
  void clearSelected();
  void eraseChange();
  void onSingleClickCancel();
  void onSingleClicked(glm::vec2 pos);
  void playSpawnEffect(glm::vec2 pos);
  void onObjectSpawned(const Item& itm);

 private:
  void setErase(bool on);
  void closePanels();
};

class ItemCategories : public Component {
  BB_COMPONENT(ItemCategories)
 public:
  std::vector<Ref<ItemSelection>> items;
  Ref<ItemBarController> controller;
  Ref<SceneObject> categoriesScrollRect;
  Ref<ItemSelection> defaultItem;
  Ref<UiSelectedButton> button;
  game::ItemCategory category = game::ItemCategory::Character;

  static void declare(Fields& f);

  void setup(ItemBarController* bar);
  void select();
  void selectDefault();
  void setSelected();
  void setUnselected();
  void clearSelected();
  void clearAllSelected();
  void selectItem(ItemSelection* item);
};

class ItemSelection : public UiSelectedButton {
  BB_COMPONENT(ItemSelection)
 public:
  // Settings-store flag, one per item name, set once the item has been spawned: its "NEW" badge
  // stays off in later runs.
  static constexpr const char* kSpawnedKeyPrefix = "itemSpawned_";
  Ref<UiImage> itemImg;
  Item itemData;
  Ref<game::ItemCategories> category;
  bool newItem = false;

  static void declare(Fields& f);

  void setupButton(std::function<void()> onButtonClick, const ButtonArgs& args) override;
  void buttonClicked() override;
  void selectByDefault();
  // The "NEW" badge, while it shows.
  SceneObject* badge() const { return badge_.get(); }
  // The item has been spawned: remember it and take the badge off.
  void markSpawned();

 private:
  bool badgeMade_ = false;
  Ref<SceneObject> badge_;
};

}  // namespace bb::game
