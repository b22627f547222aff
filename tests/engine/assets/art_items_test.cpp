// The shipped item, map and HUD sheets: every sprite the game asks for by name must be there, at the scale
// and with the properties the code relies on (colliders from opaque pixels, tiles without gaps or steps).
#include "engine/assets/pixel_art.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace bb {
namespace {

PixelArtSheet loadSheet(const char* name) {
  return loadPixelArt(std::string(BONEBOX_SOURCE_DIR) + "/assets/art/" + name);
}

int opaqueCount(const PixelImage& img) {
  int n = 0;
  for (const Color32& c : img.pixels) n += c.a == 255;
  return n;
}

int drawnCount(const PixelImage& img) {
  int n = 0;
  for (const Color32& c : img.pixels) n += c.a > 0;
  return n;
}

// Height of the first non-transparent pixel from the top in column x, or -1 if the column is empty.
int surfaceDepth(const PixelImage& img, int x) {
  for (int y = img.height - 1; y >= 0; --y)
    if (img.at(x, y).a > 0) return img.height - 1 - y;
  return -1;
}

struct Expect {
  const char* name;
  int minW, maxW, minH, maxH;  // pixels; min == max pins an exact size the code was told
};

TEST(ArtItemsTest, ItemSheetHasEverySpriteAtSixtyFourPixelsPerUnit) {
  const PixelArtSheet sheet = loadSheet("items.json");
  const std::vector<Expect> items = {
      {"knife", 28, 36, 6, 14},         {"sword", 60, 90, 10, 24},      {"axe", 40, 72, 16, 40},
      {"hammer", 36, 64, 16, 32},       {"spear", 96, 140, 6, 16},      {"pistol", 28, 44, 16, 28},
      {"pistol_muzzle", 10, 14, 6, 10}, {"rifle", 64, 100, 12, 24},     {"shotgun", 60, 96, 12, 24},
      {"bullet", 4, 4, 2, 2},           {"arrow", 40, 64, 5, 10},       {"bow", 16, 32, 60, 90},
      {"bomb", 28, 44, 28, 48},         {"grenade", 14, 24, 18, 30},    {"dynamite", 24, 40, 8, 24},
      {"tnt_crate", 48, 64, 48, 64},    {"wood_crate", 64, 64, 64, 64}, {"wood_plank", 120, 136, 12, 20},
      {"metal_barrel", 36, 44, 52, 60}, {"ball", 20, 28, 20, 28},       {"brick", 28, 36, 14, 18},
      {"brick_wall", 90, 100, 60, 68},  {"glass_pane", 44, 52, 76, 84}, {"vase", 28, 36, 36, 44},
      {"spiked_wall", 28, 36, 90, 100}, {"wood_debris", 4, 20, 3, 12},  {"brick_crumb", 3, 3, 3, 3},
      {"glass_shard", 4, 12, 4, 12},    {"saw_blade", 44, 52, 44, 52},  {"piston_press", 48, 96, 64, 128},
      {"tesla_coil", 24, 56, 64, 128},  {"turret", 24, 64, 16, 48},     {"turret_gun", 32, 72, 10, 24},
      {"car_body", 150, 170, 50, 62},   {"car_wheel", 32, 40, 32, 40},  {"cart", 48, 112, 24, 56},
      {"bee_body", 18, 22, 12, 16},     {"bee_wing", 8, 12, 6, 10},     {"leech", 16, 40, 6, 14},
      {"piranha", 20, 40, 14, 30},      {"coin", 10, 14, 10, 14},       {"spark", 3, 3, 3, 3},
      {"blood_drop", 3, 3, 3, 3},       {"puff", 14, 18, 14, 18},
  };
  for (const Expect& e : items) {
    SCOPED_TRACE(e.name);
    const PixelImage* img = sheet.find(e.name);
    ASSERT_NE(img, nullptr);
    EXPECT_GE(img->width, e.minW);
    EXPECT_LE(img->width, e.maxW);
    EXPECT_GE(img->height, e.minH);
    EXPECT_LE(img->height, e.maxH);
  }
  for (const auto& [name, img] : sheet.sprites) {
    SCOPED_TRACE(name);
    EXPECT_EQ(img.pixelsPerUnit, 64.0f);  // one scale for every item, so stamped wounds read the same
    EXPECT_GE(img.pivotX, 0.0f);
    EXPECT_LE(img.pivotX, 1.0f);
    EXPECT_GE(img.pivotY, 0.0f);
    EXPECT_LE(img.pivotY, 1.0f);
  }
}

// Colliders are built from opaque pixels: a solid item drawn all translucent would fall through the world.
TEST(ArtItemsTest, SolidItemsHaveOpaqueBodiesAndGlassStaysSeeThrough) {
  const PixelArtSheet sheet = loadSheet("items.json");
  for (const char* name :
       {"knife",  "sword",      "axe",        "hammer",    "spear",       "pistol",     "rifle",        "shotgun",
        "bow",    "bomb",       "grenade",    "dynamite",  "tnt_crate",   "wood_crate", "wood_plank",   "metal_barrel",
        "ball",   "brick",      "brick_wall", "vase",      "spiked_wall", "saw_blade",  "piston_press", "tesla_coil",
        "turret", "turret_gun", "car_body",   "car_wheel", "cart",        "bee_body",   "leech",        "piranha"}) {
    const PixelImage& img = sheet.get(name);
    ASSERT_GT(drawnCount(img), 0) << name;
    EXPECT_GE(opaqueCount(img), drawnCount(img) * 95 / 100) << name;  // all but a glow or a glint is solid
  }
  // A wood crate is a full square box: nothing to fall into.
  EXPECT_EQ(opaqueCount(sheet.get("wood_crate")), 64 * 64);

  const PixelImage& glass = sheet.get("glass_pane");
  const Color32 middle = glass.at(glass.width / 2, glass.height / 2);
  EXPECT_GE(middle.a, 0.45 * 255);
  EXPECT_LE(middle.a, 0.6 * 255);
  EXPECT_EQ(glass.at(0, glass.height / 2).a, 255);  // the edge stays solid so the pane has a collider rim
  EXPECT_LT(sheet.get("bee_wing").at(5, 4).a, 255);
}

TEST(ArtItemsTest, MapSheetTilesRepeatWithoutGapsOrSteps) {
  const PixelArtSheet sheet = loadSheet("maps.json");
  for (const char* name : {"room_wall", "room_wainscot", "room_floor", "room_window", "room_lamp", "field_sky",
                           "field_hills", "field_cloud_1", "field_cloud_2", "field_cloud_3", "field_tree", "moon_sky",
                           "moon_earth", "moon_ground", "moon_subsoil", "moon_rock"}) {
    EXPECT_NE(sheet.find(name), nullptr) << name;
  }
  // Backgrounds that fill the screen: no hole may show the clear colour through.
  for (const char* name : {"room_wall", "room_wainscot", "room_floor", "field_sky", "moon_sky", "moon_subsoil"}) {
    const PixelImage& img = sheet.get(name);
    EXPECT_EQ(opaqueCount(img), img.width * img.height) << name;
  }
  // Surfaces that repeat left to right: solid from the bottom up, and the edge height matches at the seam.
  for (const char* name : {"field_hills", "moon_ground"}) {
    const PixelImage& img = sheet.get(name);
    for (int x = 0; x < img.width; ++x) {
      const int depth = surfaceDepth(img, x);
      ASSERT_GE(depth, 0) << name << " column " << x;
      for (int y = 0; y < img.height - depth; ++y) ASSERT_EQ(img.at(x, y).a, 255) << name << " " << x << "," << y;
    }
    EXPECT_LE(std::abs(surfaceDepth(img, 0) - surfaceDepth(img, img.width - 1)), 1) << name;
  }
}

TEST(ArtItemsTest, HudIconsAreAllPresentAtButtonSize) {
  const PixelArtSheet sheet = loadSheet("ui.json");
  for (const char* name : {"tab_character", "tab_stabbing", "tab_firearms", "tab_explosives", "tab_tools",
                           "tab_machine", "tab_vehicles", "tab_animals", "tab_clothing", "btn_home", "btn_reset",
                           "btn_hide", "btn_show", "btn_erase", "btn_edit", "btn_help", "btn_settings", "btn_close"}) {
    SCOPED_TRACE(name);
    const PixelImage* img = sheet.find(name);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->width, 48);
    EXPECT_EQ(img->height, 48);
    EXPECT_EQ(img->pixelsPerUnit, 64.0f);
    EXPECT_EQ(img->at(0, 0).a, 0);  // a glyph on a button: the corners show the button, not a box
    EXPECT_GT(opaqueCount(*img), 48 * 48 / 8);
  }
  ASSERT_NE(sheet.find("coin_icon"), nullptr);
  const PixelImage* badge = sheet.find("new_badge");
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->width, 28);
  EXPECT_EQ(badge->height, 14);
}

}  // namespace
}  // namespace bb
