#pragma once
// The chosen item beside the bar while the item panel is closed: a tap on empty space closes the
// panel but keeps the item, and grabbing something drops it, so the player needs to see which of
// the two happened. Shown while an item is selected and its panel is closed; read from the bar
// each frame, so it can never show an item the bar no longer has.
#include "engine/core/engine.h"

namespace bb {
class UiImage;
class UiText;
}  // namespace bb

namespace bb::game {

class SelectedItemChip : public Component {
  BB_COMPONENT(SelectedItemChip)
 public:
  Ref<SceneObject> chip;  // the panel shown and hidden; a child of this object
  Ref<UiImage> icon;
  Ref<UiText> itemName;

  static void declare(Fields& f);

  // Whether the chip shows now (after this frame's update).
  bool showing() const;

  void update() override;
};

}  // namespace bb::game
