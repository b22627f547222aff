/*
 * Reads the item catalogue from JSON into plain structures and stops with an AssetError at the
 * first fault. Each value is checked before use, and a dotted path such as
 * "categories.2.items.0.name" is built along the way so that the error can name the place.
 */
#include "game/interaction/catalogue.h"

#include "engine/assets/asset_error.h"
#include "engine/core/engine.h"

namespace bb::game {

namespace {
// The position in this list is the ItemCategory value, so the order must match the enum. The count
// of 9 is written out again in categoryName() and loadCatalogue().
constexpr const char* kNames[] = {"Character", "Stabbing", "Firearms", "Explosives", "Tools",
                                  "Machine",   "Vehicles", "Animals",  "Clothing"};

// The key is tested first because indexing a const json object with a missing key is undefined.
// The result points into the given object, which must outlive it.
const json& need(const json& o, const char* key, const std::string& file, const std::string& at) {
  if (!o.is_object() || !o.contains(key)) throw AssetError(file, at, std::string("missing \"") + key + "\"");
  return o[key];
}

std::string text(const json& v, const std::string& file, const std::string& at) {
  if (!v.is_string()) throw AssetError(file, at, "expected a text");
  return v.get<std::string>();
}
}  // namespace

const char* categoryName(ItemCategory c) {
  int i = static_cast<int>(c);
  return i >= 0 && i < 9 ? kNames[i] : "?";
}

Catalogue loadCatalogue(Engine& engine, const std::string& path) {
  json j = parseAssetJson(readAssetText(path), path);
  Catalogue out;
  const json& cats = need(j, "categories", path, "");
  if (!cats.is_array()) throw AssetError(path, "categories", "expected a list");
  for (std::size_t ci = 0; ci < cats.size(); ++ci) {
    std::string at = "categories." + std::to_string(ci);
    const json& c = cats[ci];
    CatalogueCategory cat;
    std::string name = text(need(c, "category", path, at), path, at + ".category");
    bool known = false;
    for (int k = 0; k < 9; ++k)
      if (name == kNames[k]) {
        cat.category = static_cast<ItemCategory>(k);
        known = true;
      }
    if (!known) throw AssetError(path, at + ".category", "unknown category \"" + name + "\"");
    if (c.contains("icon")) cat.icon = text(c["icon"], path, at + ".icon");
    if (c.contains("default")) {
      // The default is optional and stays 0 when absent; a number such as 1.5 is refused, not cut
      // down.
      if (!c["default"].is_number_integer()) throw AssetError(path, at + ".default", "expected a whole number");
      cat.defaultItem = c["default"].get<int>();
    }
    const json& items = need(c, "items", path, at);
    // An empty list is refused, since even the default index 0 would then name no item.
    if (!items.is_array() || items.empty()) throw AssetError(path, at + ".items", "expected a list of items");
    for (std::size_t ii = 0; ii < items.size(); ++ii) {
      std::string iat = at + ".items." + std::to_string(ii);
      const json& it = items[ii];
      CatalogueEntry e;
      e.item.name = text(need(it, "name", path, iat), path, iat + ".name");
      // Only the template's path is stored; its file is not opened here.
      e.item.itemPrefab.path = text(need(it, "template", path, iat), path, iat + ".template");
      e.item.category = cat.category;
      // An item's icon is looked up as a sprite right away, while the category's icon above stays
      // a name.
      if (it.contains("icon")) e.item.itemSprite = Sprites::get(engine, text(it["icon"], path, iat + ".icon"));
      if (it.contains("new")) {
        if (!it["new"].is_boolean()) throw AssetError(path, iat + ".new", "expected true or false");
        e.isNew = it["new"].get<bool>();
      }
      cat.items.push_back(std::move(e));
    }
    // This can only be checked once the items are read: with three items, 0 to 2 pass.
    if (cat.defaultItem < 0 || cat.defaultItem >= static_cast<int>(cat.items.size()))
      throw AssetError(path, at + ".default", "no item at that index");
    out.categories.push_back(std::move(cat));
  }
  return out;
}

}  // namespace bb::game
