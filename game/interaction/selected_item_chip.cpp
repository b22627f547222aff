/*
 * Polls the item bar once per frame, shows or hides the chip to match, and copies the sprite and
 * name only while it shows.
 */
#include "game/interaction/selected_item_chip.h"

#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "game/interaction/item_bar_controller.h"

namespace bb::game {

void SelectedItemChip::declare(Fields& f) {
  f.field("chip", &SelectedItemChip::chip)
      .field("icon", &SelectedItemChip::icon)
      .field("itemName", &SelectedItemChip::itemName);
}

bool SelectedItemChip::showing() const { return chip && chip->activeSelf(); }

void SelectedItemChip::update() {
  if (!chip) return;
  ItemBarController* bar = ItemBarController::existing(engine());
  bool panelOpen = bar && bar->scrollSelectionObject && bar->scrollSelectionObject->activeSelf();
  // An empty itemPrefab means nothing is selected; a missing bar also hides the chip.
  bool show = bar && !bar->selectedItem.itemPrefab.empty() && !panelOpen;
  // Set only on a change, not every frame.
  if (chip->activeSelf() != show) chip->setActive(show);
  if (!show) return;
  if (icon) icon->sprite = bar->selectedItem.itemSprite;
  if (itemName) itemName->text = bar->selectedItem.name;
}

}  // namespace bb::game
