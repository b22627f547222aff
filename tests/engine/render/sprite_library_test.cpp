/*
 * Loads pixel-art sprites by names of the form sheet file, "#", sprite name, and checks what comes
 * back. The fixture writes two small sheets to a temporary folder and points the engine's sprite
 * library at it, so each test starts with its own files and engine. Lookups then go straight
 * through the library, through the logging getter, or through templates that name a sprite as
 * text. The last test leaves the fixture aside and loads the real sheets from the source tree.
 */
#include "engine/assets/template_library.h"
#include "engine/core/log.h"
#include "engine/render/render_classes.h"
#include "render_test_support.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace bb::test {
namespace {

struct SpriteLibrary : ::testing::Test {
  // Members are built in this order and destroyed in reverse: root needs the folder, lib needs the
  // engine, and the engine is gone before the folder object is.
  TempDir tempDir_{"sprites"};
  std::filesystem::path root = tempDir_.path();
  Engine engine;
  Sprites& lib = engine.system<Sprites>();

  SpriteLibrary() {
    std::filesystem::create_directories(root / "art");
    // The stream is a temporary, so the file is flushed and closed by the end of the statement,
    // before a test reads it. The sheet holds a // line, so loading it also needs a parser that
    // accepts comments.
    std::ofstream(root / "art/test.json") << R"({
      // two tiny sprites
      "palette": { ".": "transparent", "r": "#ff0000", "g": "#00ff00" },
      "sprites": {
        "flag": { "pivot": [0, 0], "ppu": 4, "rows": [ "rr", "gg" ] },
        "dot":  { "rows": [ "g" ] }
      }
    })";
    // The palette has no "z", so the row "rz" cannot become pixels. The error is expected when x
    // is asked for.
    std::ofstream(root / "art/broken.json")
        << R"({ "palette": { "r": "#ff0000" }, "sprites": { "x": { "rows": [ "rz" ] } } })";
    lib.setRoot(root);
  }
};

TEST_F(SpriteLibrary, LoadsSheetSpritesByNameWithTheirPixelsPivotAndScale) {
  SpritePtr flag = lib.load("art/test.json#flag");
  ASSERT_TRUE(flag);
  EXPECT_EQ(flag->name, "art/test.json#flag");
  EXPECT_EQ(flag->rect, (PixelRect{0, 0, 2, 2}));
  EXPECT_FLOAT_EQ(flag->pixelsPerUnit, 4);
  EXPECT_EQ(flag->pivot, glm::vec2(0, 0));
  EXPECT_EQ(flag->texture->getPixel(0, 0), kGreen);  // the last row written is the bottom
  EXPECT_EQ(flag->texture->getPixel(1, 1), kRed);
  EXPECT_EQ(lib.load("art/test.json#flag"), flag);  // one load per sheet: the same sprite
  // The sheet gives dot no "ppu", so 32 is the default.
  EXPECT_EQ(Sprites::get(engine, "art/test.json#dot")->pixelsPerUnit, 32);
  auto names = lib.spritesOf("art/test.json");
  // Full names in alphabetical order: dot comes first although the sheet lists flag first.
  EXPECT_EQ(names, (std::vector<std::string>{"art/test.json#dot", "art/test.json#flag"}));
}

TEST_F(SpriteLibrary, BadNamesAndFilesAreClearErrorsNotCrashes) {
  struct Case {
    const char* name;
    const char* expect;  // part of the message
  };
  const Case cases[] = {
      {"art/test.json#nope", "art/test.json: sprites.nope: no such sprite"},
      {"art/missing.json#flag", "art/missing.json"},
      {"art/broken.json#x", "art/broken.json: sprites.x.rows"},
      {"flag", "<sheet file>#<sprite>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      lib.load(c.name);
      ADD_FAILURE() << "no error";
    } catch (const AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
    }
    // Declared anew for each case, so text left by an earlier one cannot satisfy the check below.
    std::string error;
    EXPECT_EQ(lib.find(c.name, &error), nullptr);
    EXPECT_FALSE(error.empty());
  }
  log::Capture logs;
  EXPECT_EQ(Sprites::get(engine, "art/test.json#nope"), nullptr);
  EXPECT_EQ(Sprites::get(engine, "art/test.json#nope"), nullptr);
  EXPECT_EQ(logs.count("art/test.json#nope"), 1);  // said once, not every frame
}

TEST_F(SpriteLibrary, CodeSpritesAreFoundByTheirName) {
  SpritePtr white = solidSprite(Color32::white());
  // The name is shaped like a sheet sprite's, but no file "code" exists under root, so load must
  // find the added sprite.
  lib.add("code#white", white);
  EXPECT_EQ(lib.load("code#white"), white);
}

TEST_F(SpriteLibrary, TemplatesNameSpritesAndLayers) {
  // Templates give component types as text, so the classes are registered before one is read.
  registerRenderClasses();
  TemplateLibrary& templates = engine.system<TemplateLibrary>();
  templates.setRoot(root.string());
  const SceneObject& proto = templates.loadFromText(R"({
    "name": "Flag",
    "components": [ { "type": "SpriteRenderer", "sprite": "art/test.json#flag", "sortingLayer": "Foreground",
                      "sortingOrder": 3, "flipX": true, "color": "#ff000080", "maskInteraction": "VisibleInsideMask" } ]
  })",
                                                    "flag-template");
  SceneObject& copy = engine.instantiate(proto);
  auto* sr = copy.getComponent<SpriteRenderer>();
  ASSERT_NE(sr, nullptr);
  // Compares pointers: the copy shares the library's sprite.
  EXPECT_EQ(sr->sprite, lib.load("art/test.json#flag"));
  EXPECT_EQ(sr->sortingLayer.value, SortingLayer::Foreground);
  EXPECT_EQ(sr->sortingOrder, 3);
  EXPECT_TRUE(sr->flipX);
  EXPECT_EQ(sr->maskInteraction, MaskInteraction::VisibleInsideMask);
  json printed = inspect(copy);
  EXPECT_NE(printed.dump().find("art/test.json#flag"), std::string::npos) << printed.dump();
  EXPECT_NE(printed.dump().find("Foreground"), std::string::npos);

  struct Bad {
    const char* text;
    const char* expect;
  };
  const Bad bad[] = {
      {R"({ "components": [ { "type": "SpriteRenderer", "sprite": "art/test.json#nope" } ] })", "no such sprite"},
      {R"({ "components": [ { "type": "SpriteRenderer", "sortingLayer": "Middle" } ] })", "Middle"},
      {R"({ "components": [ { "type": "SpriteRenderer", "maskInteraction": "Sometimes" } ] })", "Sometimes"},
      {R"({ "components": [ { "type": "SpriteRenderer", "sprite": 4 } ] })", "sprite"},
  };
  int i = 0;
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.text);
    try {
      // The counter moves on even when the load throws, so the texts are named bad0 to bad3 and
      // never share a name.
      templates.loadFromText(b.text, "bad" + std::to_string(i++));
      ADD_FAILURE() << "no error";
    } catch (const AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(b.expect), std::string::npos) << e.what();
    }
  }
}

TEST(SpriteArt, TheShippedSheetsLoad) {
  // Every sheet in assets/art becomes sprites without an error.
  Engine engine;
  Sprites& lib = engine.system<Sprites>();
  lib.setRoot(std::filesystem::path(BONEBOX_SOURCE_DIR) / "assets");
  int sprites = 0;
  for (auto& entry : std::filesystem::directory_iterator(std::filesystem::path(BONEBOX_SOURCE_DIR) / "assets/art")) {
    if (entry.path().extension() != ".json") continue;
    SCOPED_TRACE(entry.path().string());
    // Names are relative to the library's root, hence "art/" and not the full path.
    for (const std::string& name : lib.spritesOf("art/" + entry.path().filename().string())) {
      SpritePtr s = lib.load(name);
      ASSERT_TRUE(s && s->texture);
      ++sprites;
    }
  }
  // Without this, a folder with no sheets would pass.
  EXPECT_GT(sprites, 0);
}

}  // namespace
}  // namespace bb::test
