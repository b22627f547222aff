/*
 * Keeps track of which item the player has chosen and turns taps on the world into spawning,
 * erasing or button presses. A tab calls setSelect to open its row; an item button reports through
 * its category to setCurrentSelectedItem, which fills selectedItem, and onSingleClicked reads that
 * on the next tap. An empty itemPrefab means nothing is chosen, and the template, not the name,
 * decides whether two items are the same. Choosing an item and erase mode exclude each other on
 * the selection path. Categories need setup before use, since it gives them their controller and
 * their buttons their category.
 */
#include "game/interaction/item_bar_controller.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/particle_emitter.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "game/body/body_services.h"
#include "game/body/game_stats.h"
#include "game/body/interaction_interfaces.h"
#include "game/body/player_prefs.h"
#include "game/environment/natural_controller.h"
#include "game/environment/rope_controller.h"
#include "game/interaction/interactor_controller.h"
#include "game/interaction/spawn_hints.h"
#include "game/interaction/toast_message.h"
#include "game/interaction/touch_event_manager.h"
#include "game/monetization/analytics_reporter.h"
#include "game/monetization/mobile_ads_controller.h"
#include "game/properties/properties_panel_controller.h"
#include "game/ragdoll/character_roster.h"

namespace bb::game {

// ---------------------------------------------------------------- ItemBarController

void ItemBarController::declare(Fields& f) {
  f.field("categories", &ItemBarController::categories)
      .field("scrollSelectionObject", &ItemBarController::scrollSelectionObject)
      .field("clickLayerMask", &ItemBarController::clickLayerMask)
      .field("eraseButton", &ItemBarController::eraseButton)
      .field("spawnedEffect", &ItemBarController::spawnedEffect)
      .field("newMark", &ItemBarController::newMark);
}

void ItemBarController::onInitialize() {
  if (TouchEventManager* tm = TouchEventManager::instance(engine())) {
    Ref<ItemBarController> self(this);
    tm->firstPointSingleClick.add([self](glm::vec2 p) {
      if (self) self->onSingleClicked(p);
    });
    tm->singleCancel.add([self] {
      if (self) self->onSingleClickCancel();
    });
  }
  if (eraseButton) {
    Ref<ItemBarController> self(this);
    eraseButton->setupButton(
        [self] {
          if (self) self->eraseChange();
        },
        {});
  }
}

void ItemBarController::onEnable() {
  // Runs before the delayed selectDefault, which needs the controller link made here: without it a
  // category could neither open its row nor report its default item.
  for (auto& c : categories)
    if (c) c->setup(this);
  Ref<ItemBarController> self(this);
  onItemSpawned.add([self](Item itm) {
    if (self) self->onObjectSpawned(itm);
  });
  invoke(0.1f, [this] { selectDefault(); });
}

void ItemBarController::selectDefault() {
  if (!categories.empty() && categories.front()) categories.front()->select();
}

// Opens one category and closes the others, or closes everything when the open one is passed
// again. Closing a row leaves selectedItem alone.
void ItemBarController::setSelect(game::ItemCategories* select) {
  if (currentCategory.get() != select) {
    // A gun the hand still keeps after the finger lifted is released when another tab opens.
    if (InteractorController* interactorController = InteractorController::existing(engine()))
      interactorController->clearHold();
    if (scrollSelectionObject && !scrollSelectionObject->activeSelf()) scrollSelectionObject->setActive(true);
    for (auto& c : categories) {
      if (!c) continue;
      if (c.get() == select)
        c->setSelected();
      else
        c->setUnselected();
    }
    currentCategory = select;
  } else {
    for (auto& c : categories)
      if (c) c->setUnselected();
    if (scrollSelectionObject) scrollSelectionObject->setActive(false);
    currentCategory.reset();
  }
}

// Works as a toggle: choosing the item that is already chosen clears the selection. Both paths
// also release a kept hold, leave erase mode and reset the natural and rope tools, so one tool at
// a time answers taps.
void ItemBarController::setCurrentSelectedItem(const Item& item) {
  if (InteractorController* interactorController = InteractorController::existing(engine()))
    interactorController->clearHold();
  if (eraseObject) setErase(false);
  if (!selectedItem.itemPrefab.empty() && item.itemPrefab == selectedItem.itemPrefab) {
    clearSelected();
  } else {
    // Stored before the loop, because each category compares its buttons with selectedItem and
    // unselects those with another template.
    selectedItem = item;
    for (auto& c : categories)
      if (c) c->clearSelected();
  }
  if (NaturalController* naturalController = NaturalController::existing(engine()))
    naturalController->clearAllNatural();
  if (RopeController* ropeController = RopeController::existing(engine())) ropeController->clearRope();
}

// Empties the selection, takes the highlight off the buttons in every category and ends erase
// mode. The hand calls this on each new grab, so a tap after a drag does not spawn a leftover
// choice.
void ItemBarController::clearSelected() {
  selectedItem = Item{};
  for (auto& c : categories)
    if (c) c->clearAllSelected();
  if (eraseObject) setErase(false);
}

void ItemBarController::setErase(bool on) {
  eraseObject = on;
  if (eraseButton) {
    if (on)
      eraseButton->setSelected();
    else
      eraseButton->setUnselected();
  }
}

void ItemBarController::eraseChange() { setErase(!eraseObject); }

void ItemBarController::onSingleClickCancel() {
  if (eraseObject) setErase(false);
}

// Closes the rows and tool panels but keeps selectedItem, so the player can go on spawning with
// the bar out of the way.
void ItemBarController::closePanels() {
  if (scrollSelectionObject) scrollSelectionObject->setActive(false);
  for (auto& c : categories)
    if (c) c->setUnselected();
  currentCategory.reset();
  if (RopeController* ropeController = RopeController::existing(engine())) ropeController->hidePanel();
  if (NaturalController* naturalController = NaturalController::existing(engine())) naturalController->hidePanel();
}

// Tries the meanings of a tap in order: erase, machine button, spawn, and last closing the panels.
// Each stage that takes the tap returns, so erase mode comes before a machine's button, and a
// button before a spawn.
void ItemBarController::onSingleClicked(glm::vec2 pos) {
  if (editModeActive(engine())) return;
  glm::vec2 p = screenToWorld(engine(), pos);
  // The point test: the collider that contains p.
  Collider* hit = engine().system<PhysicsWorld>().overlapPoint(p, clickLayerMask);
  // A press that went down on the UI belongs to the UI, even when the button it pressed took its
  // panel away under the finger (the leave dialog's "Stay"): nothing behind it spawns or goes.
  TouchEventManager* touches = TouchEventManager::existing(engine());
  const bool pressedOnUi = touches && touches->lastClickOnUi;
  auto overUI = [pressedOnUi] { return pressedOnUi || TouchEventManager::isPointerOverUiElement(); };

  if (eraseObject) {
    // Without a body, or on layer 11, the hit object is left alone and erase mode stays on.
    if (!overUI() && hit && hit->attachedRigidbody() && hit->object().layer() != 11) {
      // Erasing goes one level up, so hitting a limb directly under a character removes the whole
      // character; an object without a parent is removed itself.
      SceneObject* target = hit->object().parent() ? hit->object().parent() : &hit->object();
      engine().destroy(*target);
      GameStats::of(engine()).itemErased();
    } else if (!hit && !overUI()) {
      setErase(false);  // a tap on empty space ends erase mode
    }
    return;
  }

  // A machine's own button takes the tap (erase mode erases the machine instead) and leaves the
  // bar with nothing chosen, so the next tap does not drop an item into the running machine.
  if (!overUI() && hit)
    if (WorldButton* button = hit->object().getComponent<WorldButton>()) {
      clearSelected();
      button->press();
      return;
    }

  bool selected = !selectedItem.itemPrefab.empty();
  if (selected && !overUI() && !hit) {
    CharacterRoster* roster = engine().findService<CharacterRoster>();
    // The limit applies to characters only. Returning here keeps the panels open and the selection
    // in place, so the player can pick something else.
    if (selectedItem.category == ItemCategory::Character && roster && roster->full()) {
      toast(engine(), "Character limit reached!");
      return;
    }
    if (MobileAdsController* mobileAdsController = MobileAdsController::existing(engine()))
      mobileAdsController->interstitial.trackingInterShow = true;
    // A tap at (3, 2) spawns at (3, 1). The overlap test was made at the tapped point, not at this
    // lower one.
    glm::vec2 at(p.x, p.y - 1);
    const SceneObject* proto = engine().prototype(selectedItem.itemPrefab);
    // A template that yields no prototype spawns nothing and raises no event.
    if (proto) {
      SceneObject& spawned = engine().instantiate(*proto, at, proto->transform().localRotation());
      GameStats::of(engine()).itemSpawned(spawned, selectedItem.name, selectedItem.itemPrefab);
      // Listeners get a copy, and the hints below use the same one, so both see the item that was
      // spawned even if a listener changes the selection. Nothing here clears selectedItem, so
      // each further tap on empty space spawns another.
      Item copy = selectedItem;
      onItemSpawned.raise(copy);
      if (SoundSink* sounds = soundSink(engine())) sounds->playSpawnedSound();
      playSpawnEffect(at);
      if (SpawnHints* hints = engine().findService<SpawnHints>()) hints->itemSpawned(copy);
    }
  }
  if (selected && hit && !overUI()) toast(engine(), "Invalid location");
  // Only a tap on empty space closes the panels, whether or not it spawned something.
  if (overUI() || hit) return;
  closePanels();
}

void ItemBarController::playSpawnEffect(glm::vec2 pos) {
  if (!spawnedEffect) return;
  spawnedEffect->transform().setPosition(glm::vec3(pos, 0));
  spawnedEffect->play();
}

// Reports the use and updates the badges. The search covers all categories and compares templates,
// so an item listed under two tabs loses its badge in both.
void ItemBarController::onObjectSpawned(const Item& itm) {
  if (AnalyticsReporter* analyticsReporter = AnalyticsReporter::existing(engine()))
    analyticsReporter->usedByUser(itm.name);
  for (auto& c : categories) {
    if (!c) continue;
    for (auto& it : c->items)
      if (it && it->itemData.itemPrefab == itm.itemPrefab) it->markSpawned();
  }
}

// ---------------------------------------------------------------- ItemCategories

void ItemCategories::declare(Fields& f) {
  f.field("items", &ItemCategories::items)
      .field("categoriesScrollRect", &ItemCategories::categoriesScrollRect)
      .field("defaultItem", &ItemCategories::defaultItem)
      .field("button", &ItemCategories::button)
      .field("category", &ItemCategories::category);
}

void ItemCategories::setup(ItemBarController* bar) {
  controller = bar;
  // The category travels as the first button argument, and ItemSelection reads it back with
  // any_cast, which matches only the exact pointer type. No callback is passed, because the item
  // button does its work in its buttonClicked override.
  for (auto& it : items)
    if (it) it->setupButton(nullptr, {static_cast<game::ItemCategories*>(this)});
  if (button) {
    Ref<ItemCategories> self(this);
    button->setupButton(
        [self] {
          if (self) self->select();
        },
        {});
    button->setUnselected();
  }
}

// Opens or closes the row, then picks the default item. Tapping an open tab whose default is still
// chosen therefore closes the row and also clears the choice, since setCurrentSelectedItem toggles
// on the same template.
void ItemCategories::select() {
  if (controller) controller->setSelect(this);
  if (defaultItem) defaultItem->selectByDefault();
}

void ItemCategories::selectDefault() {
  if (defaultItem) defaultItem->selectByDefault();
}

void ItemCategories::setSelected() {
  if (button) button->setSelected();
  if (categoriesScrollRect) categoriesScrollRect->setActive(true);
}

void ItemCategories::setUnselected() {
  if (button) button->setUnselected();
  if (categoriesScrollRect) categoriesScrollRect->setActive(false);
}

// Unselects the buttons that do not match the chosen item and leaves a matching one as it is. With
// nothing chosen it does nothing; clearAllSelected serves that case.
void ItemCategories::clearSelected() {
  if (!controller || controller->selectedItem.itemPrefab.empty()) return;
  for (auto& it : items)
    if (it && !(it->itemData.itemPrefab == controller->selectedItem.itemPrefab)) it->setUnselected();
}

void ItemCategories::clearAllSelected() {
  for (auto& it : items)
    if (it) it->setUnselected();
}

// Highlights one button of this category; buttons in other categories are handled by clearSelected
// through the bar.
void ItemCategories::selectItem(ItemSelection* item) {
  for (auto& it : items) {
    if (!it) continue;
    if (it.get() == item)
      it->setSelected();
    else
      it->setUnselected();
  }
}

// ---------------------------------------------------------------- ItemSelection

void ItemSelection::declare(Fields& f) {
  UiSelectedButton::declare(f);
  f.field("itemImg", &ItemSelection::itemImg)
      .field("itemData", &ItemSelection::itemData)
      .field("newItem", &ItemSelection::newItem);
}

// May run more than once, as the bar repeats setup each time it is enabled; badgeMade_ keeps a
// second run from adding another badge.
void ItemSelection::setupButton(std::function<void()> onButtonClick, const ButtonArgs& args) {
  UiSelectedButton::setupButton(std::move(onButtonClick), args);
  if (!args.empty())
    if (auto* c = std::any_cast<game::ItemCategories*>(&args[0])) category = *c;
  if (itemData.itemSprite) {
    if (itemImg)
      itemImg->sprite = itemData.itemSprite;
    else if (UiButton* b = button())
      b->icon = itemData.itemSprite;
  }
  setUnselected();
  // Without a bar there is no badge template to read, so badgeMade_ stays false and a later setup
  // can still try.
  if (ItemBarController* bar = ItemBarController::existing(engine()); newItem && !badgeMade_ && bar) {
    badgeMade_ = true;
    // The flag is stored under the item's name, so renaming an item makes it count as new again.
    bool spawnedBefore = PlayerPrefs::of(engine()).getInt(kSpawnedKeyPrefix + itemData.name, 0) > 0;
    if (!spawnedBefore && !bar->newMark.empty()) badge_ = engine().instantiate(bar->newMark, {0, 0}, 0, &object());
  }
}

void ItemSelection::markSpawned() {
  if (!newItem) return;  // only new items are remembered
  PlayerPrefs& prefs = PlayerPrefs::of(engine());
  std::string key = kSpawnedKeyPrefix + itemData.name;
  // Written once only; later spawns find the value above zero and leave the store alone.
  if (prefs.getInt(key, 0) <= 0) prefs.setInt(key, 1);
  if (badge_) {
    engine().destroy(*badge_);
    badge_.reset();
  }
}

void ItemSelection::buttonClicked() {
  UiSelectedButton::buttonClicked();
  selectByDefault();
}

// The highlight is set before the bar is told. If the bar finds the same item chosen, it clears
// all highlights, and the reverse order would leave this button lit with nothing selected.
void ItemSelection::selectByDefault() {
  if (category) category->selectItem(this);
  if (category && category->controller) category->controller->setCurrentSelectedItem(itemData);
}

}  // namespace bb::game
