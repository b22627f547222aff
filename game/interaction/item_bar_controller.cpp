#include "game/interaction/item_bar_controller.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/particle_emitter.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "game/app/game_references.h"
#include "game/app/player_prefs.h"
#include "game/app/sound_player.h"
#include "game/app/toast_message.h"
#include "game/app/tutorial_controller.h"
#include "game/app/ui_controller.h"
#include "game/environment/natural_controller.h"
#include "game/environment/rope_controller.h"
#include "game/interaction/interactor_controller.h"
#include "game/interaction/touch_event_manager.h"
#include "game/monetization/analytics_reporter.h"
#include "game/monetization/mobile_ads_controller.h"
#include "game/properties/properties_panel_controller.h"

namespace bb::game {

// ---------------------------------------------------------------- ItemBarController

void ItemBarController::declare(Fields& f) {
  f.field("ItemCategories", &ItemBarController::ItemCategories)
      .field("maxRagdoll", &ItemBarController::maxRagdoll)
      .field("scrollSelectionObject", &ItemBarController::scrollSelectionObject)
      .field("clickLayerMask", &ItemBarController::clickLayerMask)
      .field("EraseButton", &ItemBarController::EraseButton)
      .field("spawnedEffect", &ItemBarController::spawnedEffect);
}

void ItemBarController::OnInitialize() {
  Singleton::OnInitialize();
  if (TouchEventManager* tm = TouchEventManager::Instance()) {
    Ref<ItemBarController> self(this);
    tm->FirstPointSingleClick.add([self](glm::vec2 p) {
      if (self) self->OnSingleClicked(p);
    });
    tm->SingleCancel.add([self] {
      if (self) self->OnSingleClickCancel();
    });
  }
  if (EraseButton) {
    Ref<ItemBarController> self(this);
    EraseButton->SetupButton(
        [self] {
          if (self) self->EraseChange();
        },
        {});
  }
}

void ItemBarController::onEnable() {
  for (auto& c : ItemCategories)
    if (c) c->Setup(this);
  Ref<ItemBarController> self(this);
  OnItemSpawned.add([self](Item itm) {
    if (self) self->OnObjectSpawned(itm);
  });
  invoke(0.1f, [this] { SelectDf(); });
}

void ItemBarController::SelectDf() {
  if (!ItemCategories.empty() && ItemCategories.front()) ItemCategories.front()->Select();
}

void ItemBarController::SetSelect(game::ItemCategories* select) {
  if (currentCategories.get() != select) {
    if (InteractorController::Exists()) InteractorController::Instance()->ClearHold();
    if (scrollSelectionObject && !scrollSelectionObject->activeSelf()) scrollSelectionObject->setActive(true);
    for (auto& c : ItemCategories) {
      if (!c) continue;
      if (c.get() == select)
        c->SetSelected();
      else
        c->SetUnSelected();
    }
    currentCategories = select;
  } else {
    for (auto& c : ItemCategories)
      if (c) c->SetUnSelected();
    if (scrollSelectionObject) scrollSelectionObject->setActive(false);
    currentCategories.reset();
  }
}

void ItemBarController::SetCurrentSelectedItem(const Item& _selectedItem) {
  if (InteractorController::Exists()) InteractorController::Instance()->ClearHold();
  if (EraseObject) setErase(false);
  if (!slectedItem.itemPrefap.empty() && _selectedItem.itemPrefap == slectedItem.itemPrefap) {
    ClearSelected();
  } else {
    slectedItem = _selectedItem;
    for (auto& c : ItemCategories)
      if (c) c->ClearSelected();
  }
  if (NaturalController::Instance) NaturalController::Instance->ClearAllNatural();
  if (RopeController::Exists()) RopeController::Instance()->ClearRope();
}

void ItemBarController::ClearSelected() {
  slectedItem = Item{};
  for (auto& c : ItemCategories)
    if (c) c->ClearAllSelected();
  if (EraseObject) setErase(false);
}

void ItemBarController::setErase(bool on) {
  EraseObject = on;
  if (EraseButton) {
    if (on)
      EraseButton->SetSelected();
    else
      EraseButton->SetUnSelected();
  }
}

void ItemBarController::EraseChange() { setErase(!EraseObject); }

void ItemBarController::OnSingleClickCancel() {
  if (EraseObject) setErase(false);
}

void ItemBarController::closePanels() {
  if (scrollSelectionObject) scrollSelectionObject->setActive(false);
  for (auto& c : ItemCategories)
    if (c) c->SetUnSelected();
  currentCategories.reset();
  if (RopeController::Exists()) RopeController::Instance()->hidePanel();
  if (NaturalController::Instance) NaturalController::Instance->hidePanel();
}

void ItemBarController::OnSingleClicked(glm::vec2 pos) {
  if (editModeActive()) return;
  glm::vec2 p = screenToWorld(engine(), pos);
  // The point test: the collider that contains p.
  Collider* hit = engine().system<PhysicsWorld>().overlapPoint(p, clickLayerMask);
  auto overUI = [] { return TouchEventManager::IsPointerOverUIElement(); };

  if (EraseObject) {
    if (!overUI() && hit && hit->attachedRigidbody() && hit->object().layer() != 11) {
      SceneObject* target = hit->object().parent() ? hit->object().parent() : &hit->object();
      engine().destroy(*target);
    } else if (!hit && !overUI()) {
      setErase(false);  // a tap on empty space ends erase mode
    }
    return;
  }

  bool selected = !slectedItem.itemPrefap.empty();
  if (selected && !overUI() && !hit) {
    if (slectedItem.itemCategories == itemCategories::Character && UIController::Instance &&
        UIController::Instance->liveCharacters() >= UIController::Instance->maxCharacter) {
      toast("Limit human!");
      return;
    }
    if (MobileAdsController::Instance) MobileAdsController::Instance->interstitial.trackingInterShow = true;
    glm::vec2 at(p.x, p.y - 1);
    const SceneObject* proto = engine().prototype(slectedItem.itemPrefap);
    if (proto) {
      engine().instantiate(*proto, at, proto->transform().localRotation());
      Item copy = slectedItem;
      OnItemSpawned.raise(copy);
      if (SoundPlayer::Instance) SoundPlayer::Instance->SpawnedSound();
      PlaySpawnEffect(at);
      PlayerPrefs& prefs = PlayerPrefs::of(engine());
      if (copy.itemCategories == itemCategories::Stabbing && prefs.getInt("stableTutorial", 0) <= 0) {
        if (TutorialController::Instance) TutorialController::Instance->OpenTutorialIndex(2, 2.0f);
        prefs.setInt("stableTutorial", 1);
      }
      if (copy.itemCategories == itemCategories::Firearrms && prefs.getInt("fireArmTutorial", 0) <= 0) {
        if (TutorialController::Instance) TutorialController::Instance->OpenTutorialIndex(1, 2.0f);
        prefs.setInt("fireArmTutorial", 1);
      }
    }
  }
  if (selected && hit && !overUI()) toast("Invalid location");
  if (overUI() || hit) return;
  closePanels();
}

void ItemBarController::PlaySpawnEffect(glm::vec2 pos) {
  if (!spawnedEffect) return;
  spawnedEffect->transform().setPosition(glm::vec3(pos, 0));
  spawnedEffect->play();
}

void ItemBarController::OnObjectSpawned(const Item& itm) {
  if (AnalyticsReporter::Instance) AnalyticsReporter::Instance->UsedByUser(itm.name);
}

// ---------------------------------------------------------------- ItemCategories

void ItemCategories::declare(Fields& f) {
  f.field("items", &ItemCategories::items)
      .field("categoriesScrollrect", &ItemCategories::categoriesScrollrect)
      .field("defaultItem", &ItemCategories::defaultItem)
      .field("button", &ItemCategories::button)
      .field("category", &ItemCategories::category);
}

void ItemCategories::Setup(ItemBarController* controller) {
  _controller = controller;
  for (auto& it : items)
    if (it) it->SetupButton(nullptr, {static_cast<game::ItemCategories*>(this)});
  if (button) {
    Ref<ItemCategories> self(this);
    button->SetupButton(
        [self] {
          if (self) self->Select();
        },
        {});
    button->SetUnSelected();
  }
}

void ItemCategories::Select() {
  if (_controller) _controller->SetSelect(this);
  if (defaultItem) defaultItem->SelectByDefault();
}

void ItemCategories::SelectDefault() {
  if (defaultItem) defaultItem->SelectByDefault();
}

void ItemCategories::SetSelected() {
  if (button) button->SetSelected();
  if (categoriesScrollrect) categoriesScrollrect->setActive(true);
}

void ItemCategories::SetUnSelected() {
  if (button) button->SetUnSelected();
  if (categoriesScrollrect) categoriesScrollrect->setActive(false);
}

void ItemCategories::ClearSelected() {
  if (!_controller || _controller->slectedItem.itemPrefap.empty()) return;
  for (auto& it : items)
    if (it && !(it->item_data.itemPrefap == _controller->slectedItem.itemPrefap)) it->SetUnSelected();
}

void ItemCategories::ClearAllSelected() {
  for (auto& it : items)
    if (it) it->SetUnSelected();
}

void ItemCategories::SelectItem(ItemSelection* _item) {
  for (auto& it : items) {
    if (!it) continue;
    if (it.get() == _item)
      it->SetSelected();
    else
      it->SetUnSelected();
  }
}

// ---------------------------------------------------------------- ItemSelection

void ItemSelection::declare(Fields& f) {
  UISelectedButtton::declare(f);
  f.field("itemImg", &ItemSelection::itemImg)
      .field("item_data", &ItemSelection::item_data)
      .field("newItem", &ItemSelection::newItem);
}

void ItemSelection::SetupButton(std::function<void()> _OnButtonClick, const ButtonArgs& args) {
  UISelectedButtton::SetupButton(std::move(_OnButtonClick), args);
  if (!args.empty())
    if (auto* c = std::any_cast<game::ItemCategories*>(&args[0])) _categories = *c;
  if (item_data.itemSprite) {
    if (itemImg)
      itemImg->sprite = item_data.itemSprite;
    else if (UiButton* b = button())
      b->icon = item_data.itemSprite;
  }
  SetUnSelected();
  if (newItem && !badgeMade_ && GameReferences::Exists()) {
    badgeMade_ = true;
    if (!GameReferences::Instance()->newMark.empty())
      engine().instantiate(GameReferences::Instance()->newMark, {0, 0}, 0, &object());
  }
}

void ItemSelection::ButtonClicked() {
  UISelectedButtton::ButtonClicked();
  SelectByDefault();
}

void ItemSelection::SelectByDefault() {
  if (_categories) _categories->SelectItem(this);
  if (_categories && _categories->_controller) _categories->_controller->SetCurrentSelectedItem(item_data);
}

}  // namespace bb::game
