#pragma once
// The catalogue: item records and their categories.
#include "engine/core/fields.h"
#include "engine/render/sprite.h"

#include <string>

namespace bb::game {

enum class ItemCategory : int32_t {
  Character = 0,
  Stabbing = 1,
  Firearms = 2,
  Explosives = 3,
  Tools = 4,
  Machine = 5,
  Vehicles = 6,
  Animals = 7,
  Clothing = 8,
};

// A value record; the empty record (no template) stands for "nothing selected".
struct Item {
  std::string name;
  TemplateRef itemPrefab;
  SpritePtr itemSprite;
  game::ItemCategory category = game::ItemCategory::Character;

  static void declare(FieldList<Item>& f) {
    f.field("name", &Item::name)
        .field("itemPrefab", &Item::itemPrefab)
        .field("itemSprite", &Item::itemSprite)
        .field("category", &Item::category);
  }
};

}  // namespace bb::game
