#pragma once
// The categorised item bar: tabs that open a scrolling row of item buttons; the chosen item is
// spawned by a tap on empty space, one world unit below the tapped point. Erase mode removes the
// tapped object instead.
#include "game/app/button_click.h"
#include "game/app/singleton.h"
#include "game/interaction/item.h"

namespace bb {
class ParticleEmitter;
class UiScrollView;
}  // namespace bb

namespace bb::game {

class ItemCategories;
class ItemSelection;

class ItemBarController : public Singleton<ItemBarController> {
  BB_COMPONENT(ItemBarController)
 public:
  std::vector<Ref<game::ItemCategories>> ItemCategories;
  Event<Item> OnItemSpawned;
  Item slectedItem;
  int maxRagdoll = 5;
  Ref<SceneObject> scrollSelectionObject;
  // Ground and walls (layer 0) block spawns; UI (5) and ignore-raycast (2) never do.
  uint32_t clickLayerMask = 0xFFFFFFFFu & ~(1u << 2) & ~(1u << 5);
  Ref<UISelectedButtton> EraseButton;
  Ref<ParticleEmitter> spawnedEffect;
  bool EraseObject = false;
  Ref<game::ItemCategories> currentCategories;

  static void declare(Fields& f);

  void OnInitialize() override;
  void onEnable() override;

  void SelectDf();
  void SetSelect(game::ItemCategories* select);
  void SetCurrentSelectedItem(const Item& _selectedItem);
  void ClearSelected();
  void EraseChange();
  void OnSingleClickCancel();
  void OnSingleClicked(glm::vec2 pos);
  void PlaySpawnEffect(glm::vec2 pos);
  void OnObjectSpawned(const Item& itm);

 private:
  void setErase(bool on);
  void closePanels();
};

class ItemCategories : public Component {
  BB_COMPONENT(ItemCategories)
 public:
  std::vector<Ref<ItemSelection>> items;
  Ref<ItemBarController> _controller;
  Ref<SceneObject> categoriesScrollrect;
  Ref<ItemSelection> defaultItem;
  Ref<UISelectedButtton> button;
  game::itemCategories category = game::itemCategories::Character;

  static void declare(Fields& f);

  void Setup(ItemBarController* controller);
  void Select();
  void SelectDefault();
  void SetSelected();
  void SetUnSelected();
  void ClearSelected();
  void ClearAllSelected();
  void SelectItem(ItemSelection* _item);
};

class ItemSelection : public UISelectedButtton {
  BB_COMPONENT(ItemSelection)
 public:
  Ref<UiImage> itemImg;
  Item item_data;
  Ref<game::ItemCategories> _categories;
  bool newItem = false;

  static void declare(Fields& f);

  void SetupButton(std::function<void()> _OnButtonClick, const ButtonArgs& args) override;
  void ButtonClicked() override;
  void SelectByDefault();

 private:
  bool badgeMade_ = false;
};

}  // namespace bb::game
