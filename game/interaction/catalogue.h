#pragma once
// The item catalogue as data (assets/catalogue.json): categories in bar order, each with its tab
// icon, its default item and its items (name, template, icon, new badge).
//
//   { "categories": [ { "category": "Character", "icon": "art/ui.json#tab_character", "default": 0,
//                       "items": [ { "name": "Man", "template": "templates/characters/man.json",
//                                    "icon": "art/characters.json#man/head", "new": false } ] } ] }
#include "game/interaction/item.h"

#include <string>
#include <vector>

namespace bb::game {

struct CatalogueEntry {
  Item item;
  bool isNew = false;
};

struct CatalogueCategory {
  ItemCategory category = ItemCategory::Character;
  std::string icon;
  int defaultItem = 0;
  std::vector<CatalogueEntry> items;
};

struct Catalogue {
  std::vector<CatalogueCategory> categories;
};

// Reads the catalogue; AssetError naming the file and key on any fault. Icons are sprite names
// looked up through the engine's sprite library.
Catalogue loadCatalogue(Engine& engine, const std::string& path);

const char* categoryName(ItemCategory c);

}  // namespace bb::game
