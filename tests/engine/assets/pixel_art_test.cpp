/*
 * Feeds JSON sprite sheets to parsePixelArt and loadPixelArt and checks the image or the
 * AssetError that comes back. sheetWith wraps one sprite body in a small shared palette, and
 * asRows turns an image back into text rows, so that palette, kInk, kSkin and asRows must change
 * together. Authored rows and drawing steps count y from the top while stored images count it from
 * the bottom, and many checks turn on that flip. Some tests read the art sheet in the source tree,
 * so editing that art can fail them.
 */
#include "engine/assets/pixel_art.h"
#include "tests/support/damaged_text.h"
#include "tests/support/temp_dir.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace bb {
namespace {

// These must equal the "k" and "s" colours in sheetWith's palette, alpha included, or asRows shows
// those pixels as '?'.
constexpr Color32 kInk{0x1b, 0x1b, 0x1b, 0xff};
constexpr Color32 kSkin{0xe0, 0xac, 0x84, 0xff};

// A sheet with one sprite whose body is `sprite`, over a small shared palette.
std::string sheetWith(const std::string& sprite) {
  // The body is pasted in as it stands, so it may be any JSON value; one bad-sheet case passes a
  // bare string to stand where an object belongs.
  return R"({ "palette": { ".": "transparent", "k": "#1b1b1b", "s": "#e0ac84" },
              "sprites": { "thing": )" +
         sprite + "} }";
}

// Without alpha digits a colour is opaque (0xff). The short forms double each digit, so "#f80"
// becomes ff 88 00 and the last digit of "#f808" becomes alpha 0x88.
TEST(Color32Test, ParsesHexForms) {
  EXPECT_EQ(parseHexColor("#1b1b1b"), (Color32{0x1b, 0x1b, 0x1b, 0xff}));
  EXPECT_EQ(parseHexColor("#1B2c3D80"), (Color32{0x1b, 0x2c, 0x3d, 0x80}));
  EXPECT_EQ(parseHexColor("#f80"), (Color32{0xff, 0x88, 0x00, 0xff}));
  EXPECT_EQ(parseHexColor("#f808"), (Color32{0xff, 0x88, 0x00, 0x88}));
  // "# 12345" has the right length for a six-digit colour, so it is refused only if the space
  // itself is noticed; a number parser that skips leading blanks would let it through.
  for (const char* bad : {"", "#", "1b1b1b", "#1b1b1", "#1b1b1b1", "#gg0000", "#12345678a", "# 12345"}) {
    EXPECT_FALSE(parseHexColor(bad).has_value()) << bad;
  }
}

// Authored row r of a sprite h rows high lands at y = h - 1 - r. Here h is 4, so row 1 (".s.") is
// read back at y = 2 and row 2 ("..k") at y = 1.
TEST(PixelArtTest, RowsAreStoredBottomUpWithPaletteColours) {
  const PixelArtSheet sheet = parsePixelArt(sheetWith(R"({ "rows": ["k..", ".s.", "..k", "kkk"] })"), "t.json");
  const PixelImage& img = sheet.get("thing");
  ASSERT_EQ(img.width, 3);
  ASSERT_EQ(img.height, 4);
  ASSERT_EQ(img.pixels.size(), 12u);
  // The last authored row is the bottom row (y = 0); the first authored row is the top.
  EXPECT_EQ(img.at(0, 0), kInk);
  EXPECT_EQ(img.at(1, 0), kInk);
  EXPECT_EQ(img.at(2, 1), kInk);
  EXPECT_EQ(img.at(1, 2), kSkin);
  EXPECT_EQ(img.at(0, 3), kInk);
  EXPECT_EQ(img.at(1, 3), Color32::transparent());
  EXPECT_EQ(img.pixels[0], img.at(0, 0));  // the raw array is bottom-up too
  // Reading outside the image gives transparent, on either side, so callers can probe neighbours
  // of edge pixels without a bounds check.
  EXPECT_EQ(img.at(-1, 0), Color32::transparent());
  EXPECT_EQ(img.at(3, 0), Color32::transparent());
}

// A sprite without pivot and ppu gets the centre and 32 pixels per unit. An explicit pivot of 0
// must stay 0 and not be taken for a missing value. Width in units is pixels over ppu: 2 / 40 =
// 0.05.
TEST(PixelArtTest, PivotPpuDefaultsAndOverrides) {
  const std::string text = R"({ "palette": { "k": "#000" }, "sprites": {
      "plain": { "rows": ["k"] },
      "set": { "rows": ["kk", "kk"], "pivot": [0.25, 0], "ppu": 40 } } })";
  const PixelArtSheet sheet = parsePixelArt(text, "t.json");
  EXPECT_FLOAT_EQ(sheet.get("plain").pivotX, 0.5f);
  EXPECT_FLOAT_EQ(sheet.get("plain").pivotY, 0.5f);
  EXPECT_FLOAT_EQ(sheet.get("plain").pixelsPerUnit, 32.0f);
  EXPECT_FLOAT_EQ(sheet.get("set").pivotX, 0.25f);
  EXPECT_FLOAT_EQ(sheet.get("set").pivotY, 0.0f);
  EXPECT_FLOAT_EQ(sheet.get("set").pixelsPerUnit, 40.0f);
  EXPECT_FLOAT_EQ(sheet.get("set").widthUnits(), 2.0f / 40.0f);
}

// Sprite b's own palette wins over the sheet's: "s" turns red, "x" exists only there, and "k"
// still comes from the sheet. Sprite a keeps white for "s", which would fail if b's entries leaked
// into the shared palette.
TEST(PixelArtTest, SpritePaletteOverridesOnlyThatSprite) {
  const std::string text = R"({ "palette": { "k": "#000000", "s": "#ffffff" }, "sprites": {
      "a": { "rows": ["ks"] },
      "b": { "rows": ["ksx"], "palette": { "s": "#ff0000", "x": "#00ff00" } } } })";
  const PixelArtSheet sheet = parsePixelArt(text, "t.json");
  EXPECT_EQ(sheet.get("a").at(1, 0), (Color32{255, 255, 255, 255}));
  EXPECT_EQ(sheet.get("b").at(0, 0), (Color32{0, 0, 0, 255}));
  EXPECT_EQ(sheet.get("b").at(1, 0), (Color32{255, 0, 0, 255}));
  EXPECT_EQ(sheet.get("b").at(2, 0), (Color32{0, 255, 0, 255}));
}

// The copy takes rows, pivot and ppu from a, and the palettes stack: the sheet's, then a's, then
// b's. So in b "k" is blue from a and "s" is red from b itself. The top row "ks" is read at y = 1.
TEST(PixelArtTest, ASpriteLikeAnotherIsItsRecolouredCopy) {
  const std::string text = R"({ "palette": { "k": "#000000", "s": "#ffffff" }, "sprites": {
      "a": { "rows": ["ks", "sk"], "pivot": [0.25, 0], "ppu": 16, "palette": { "k": "#0000ff" } },
      "b": { "like": "a", "palette": { "s": "#ff0000" } },
      "c": { "like": "a", "ppu": 8 } } })";
  const PixelArtSheet sheet = parsePixelArt(text, "t.json");
  const PixelImage& b = sheet.get("b");
  EXPECT_EQ(b.width, 2);
  EXPECT_EQ(b.at(0, 1), (Color32{0, 0, 255, 255})) << "the other's own palette";
  EXPECT_EQ(b.at(1, 1), (Color32{255, 0, 0, 255})) << "this one's palette on top";
  EXPECT_FLOAT_EQ(b.pivotX, 0.25f);
  EXPECT_FLOAT_EQ(b.pixelsPerUnit, 16);
  EXPECT_FLOAT_EQ(sheet.get("c").pixelsPerUnit, 8);
  EXPECT_EQ(sheet.get("a").at(1, 1), (Color32{255, 255, 255, 255})) << "the original is unchanged";
}

// Renders a drawn sprite back to rows (top row first) so shapes can be compared as text.
std::vector<std::string> asRows(const PixelImage& img) {
  std::vector<std::string> rows;
  for (int y = img.height - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < img.width; ++x) {
      const Color32 c = img.at(x, y);
      // Colours other than these three become '?', which no expected row contains, so a wrong
      // colour shows up as a mismatch.
      row += c == kInk ? 'k' : c == kSkin ? 's' : c == Color32::transparent() ? '.' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

// Rect and frame take x, y, width and height; circle and ring take a centre and a radius; a line
// includes both its ends. Parts that fall off the 5 x 5 canvas, such as the point [9, 9], are
// dropped without an error.
TEST(PixelArtTest, DrawingStepsRasteriseTopDownInOrder) {
  struct Case {
    const char* name;
    const char* draw;
    std::vector<std::string> rows;
  };
  // "clipped" spans columns -2 to 1 and rows 3 to 11, of which columns 0 to 1 and rows 3 to 4
  // remain. For the circle, measure from pixel centres: the corner (0.5, 0.5) is about 2.83 from
  // the middle, beyond the radius 2.5, while (1.5, 0.5) is about 2.24 away and gets painted.
  // Drawing with "." replaces what was there, so it cuts a hole.
  const Case cases[] = {
      {"rect", R"({"rect": [1, 0, 3, 2], "c": "k"})", {".kkk.", ".kkk.", ".....", ".....", "....."}},
      {"frame", R"({"frame": [0, 1, 5, 3], "c": "k"})", {".....", "kkkkk", "k...k", "kkkkk", "....."}},
      {"line", R"({"line": [0, 0, 4, 4], "c": "k"})", {"k....", ".k...", "..k..", "...k.", "....k"}},
      {"points", R"({"points": [[0, 4], [4, 0], [9, 9]], "c": "s"})", {"....s", ".....", ".....", ".....", "s...."}},
      {"circle", R"({"circle": [2.5, 2.5, 2.5], "c": "k"})", {".kkk.", "kkkkk", "kkkkk", "kkkkk", ".kkk."}},
      {"ring", R"({"ring": [2.5, 2.5, 2.5], "c": "k"})", {".kkk.", "k...k", "k...k", "k...k", ".kkk."}},
      {"clipped", R"({"rect": [-2, 3, 4, 9], "c": "k"})", {".....", ".....", ".....", "kk...", "kk..."}},
      {"later over earlier",
       R"({"rect": [0, 0, 5, 5], "c": "k"}, {"rect": [1, 1, 3, 3], "c": "."})",
       {"kkkkk", "k...k", "k...k", "k...k", "kkkkk"}},
  };
  for (const Case& c : cases) {
    const std::string sprite = std::string(R"({ "size": [5, 5], "draw": [)") + c.draw + "] }";
    const PixelArtSheet sheet = parsePixelArt(sheetWith(sprite), "t.json");
    EXPECT_EQ(asRows(sheet.get("thing")), c.rows) << c.name;
  }
}

TEST(PixelArtTest, FillCoversTheCanvasBeforeDrawing) {
  const PixelArtSheet sheet = parsePixelArt(
      sheetWith(R"({ "size": [3, 2], "fill": "s", "draw": [{"points": [[0, 0]], "c": "k"}] })"), "t.json");
  EXPECT_EQ(asRows(sheet.get("thing")), (std::vector<std::string>{"kss", "sss"}));
}

// Paths join object keys with dots and put array indexes in brackets, counted from 0 in authored
// order, so "rows[1]" is the second row from the top. An unknown key is named itself, while a
// clash between keys, such as rows with draw, names the object that holds them.
TEST(PixelArtTest, BadSheetsNameFileAndKey) {
  struct Case {
    const char* name;
    std::string text;
    std::string key;   // expected AssetError::key
    std::string what;  // a fragment of the reason
  };
  const Case cases[] = {
      {"not json", "{ \"sprites\": ", "line 1, column 14", "not valid JSON"},
      {"not json, later line", "{\n  \"sprites\": {\n    \"a\" 1 } }", "line 3, column 9", "not valid JSON"},
      {"root not object", "[1, 2]", "", "expected an object"},
      {"no sprites", R"({ "palette": {} })", "sprites", "expected an object"},
      {"unknown root key", R"({ "sprites": {}, "palete": {} })", "palete", "unknown key"},
      {"bad colour", R"({ "palette": { "k": "#12345" }, "sprites": {} })", "palette.k", "bad colour"},
      {"colour not string", R"({ "palette": { "k": 5 }, "sprites": {} })", "palette.k", "colour string"},
      {"long palette key", R"({ "palette": { "kk": "#000" }, "sprites": {} })", "palette.kk", "single"},
      {"unicode palette key", R"({ "palette": { "é": "#000" }, "sprites": {} })", "palette.é", "single"},
      {"unknown character", sheetWith(R"({ "rows": ["k.", "kx"] })"), "sprites.thing.rows[1]",
       "unknown palette character 'x' at column 1"},
      {"ragged rows", sheetWith(R"({ "rows": ["kkk", "kk"] })"), "sprites.thing.rows[1]", "ragged rows"},
      {"empty rows", sheetWith(R"({ "rows": [] })"), "sprites.thing.rows", "non-empty"},
      {"empty row", sheetWith(R"({ "rows": [""] })"), "sprites.thing.rows[0]", "cannot be empty"},
      {"row not string", sheetWith(R"({ "rows": ["k", 7] })"), "sprites.thing.rows[1]", "expected a string"},
      {"rows and draw", sheetWith(R"({ "rows": ["k"], "size": [1, 1], "draw": [] })"), "sprites.thing", "either"},
      {"neither", sheetWith(R"({ "ppu": 32 })"), "sprites.thing", "either"},
      {"like a missing sprite", sheetWith(R"({ "like": "nobody" })"), "sprites.thing.like", "no sprite"},
      {"like itself", sheetWith(R"({ "like": "thing" })"), "sprites.thing.like", "drawn itself"},
      {"unknown sprite key", sheetWith(R"({ "rows": ["k"], "pivott": [0, 0] })"), "sprites.thing.pivott",
       "unknown key"},
      {"bad pivot", sheetWith(R"({ "rows": ["k"], "pivot": [0.5] })"), "sprites.thing.pivot", "[x, y]"},
      {"pivot not number", sheetWith(R"({ "rows": ["k"], "pivot": [0.5, "a"] })"), "sprites.thing.pivot[1]", "number"},
      {"zero ppu", sheetWith(R"({ "rows": ["k"], "ppu": 0 })"), "sprites.thing.ppu", "above 0"},
      {"override bad colour", sheetWith(R"({ "rows": ["k"], "palette": { "k": "red" } })"), "sprites.thing.palette.k",
       "bad colour"},
      {"sprite not object", sheetWith(R"("knife")"), "sprites.thing", "expected a sprite object"},
      {"huge size", sheetWith(R"({ "size": [100000, 100000], "draw": [] })"), "sprites.thing.size[0]", "out of range"},
      {"fractional size", sheetWith(R"({ "size": [2.5, 2], "draw": [] })"), "sprites.thing.size[0]", "whole"},
      {"no size", sheetWith(R"({ "draw": [] })"), "sprites.thing.size", "missing"},
      {"no draw", sheetWith(R"({ "size": [2, 2] })"), "sprites.thing.draw", "missing"},
      {"draw step not object", sheetWith(R"({ "size": [2, 2], "draw": [5] })"), "sprites.thing.draw[0]",
       "drawing step"},
      {"unknown shape", sheetWith(R"({ "size": [2, 2], "draw": [{"square": [0, 0, 1], "c": "k"}] })"),
       "sprites.thing.draw[0].square", "unknown key"},
      {"two shapes", sheetWith(R"({ "size": [2, 2], "draw": [{"rect": [0,0,1,1], "line": [0,0,1,1], "c": "k"}] })"),
       "sprites.thing.draw[0]", "exactly one shape"},
      {"missing colour", sheetWith(R"({ "size": [2, 2], "draw": [{"rect": [0, 0, 1, 1]}] })"),
       "sprites.thing.draw[0].c", "missing"},
      {"unknown draw colour", sheetWith(R"({ "size": [2, 2], "draw": [{"rect": [0, 0, 1, 1], "c": "z"}] })"),
       "sprites.thing.draw[0].c", "unknown palette character 'z'"},
      {"short rect", sheetWith(R"({ "size": [2, 2], "draw": [{"rect": [0, 0, 1], "c": "k"}] })"),
       "sprites.thing.draw[0].rect", "array of 4"},
      {"negative rect", sheetWith(R"({ "size": [2, 2], "draw": [{"rect": [0, 0, -1, 1], "c": "k"}] })"),
       "sprites.thing.draw[0].rect", "negative"},
      {"far line", sheetWith(R"({ "size": [2, 2], "draw": [{"line": [0, 0, 1e12, 1], "c": "k"}] })"),
       "sprites.thing.draw[0].line[2]", "outside"},
      {"bad point", sheetWith(R"({ "size": [2, 2], "draw": [{"points": [[0, 0], [1]], "c": "k"}] })"),
       "sprites.thing.draw[0].points[1]", "array of 2"},
      {"fill unknown", sheetWith(R"({ "size": [2, 2], "fill": "q", "draw": [] })"), "sprites.thing.fill",
       "unknown palette character"},
      {"duplicate sprite", R"({ "sprites": { "a": { "rows": ["."] }, "a": { "rows": ["."] } } })", "sprites.a",
       "twice"},
      {"duplicate inside array", R"({ "sprites": { "a": { "size": [1,1], "draw": [{}, {"c": ".", "c": "."}] } } })",
       "sprites.a.draw[1].c", "twice"},
  };
  for (const Case& c : cases) {
    try {
      parsePixelArt(c.text, "art/test.json");
      // Reached only when the bad text was accepted; without it such a case would pass silently.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const AssetError& e) {
      EXPECT_EQ(e.file, "art/test.json") << c.name;
      EXPECT_EQ(e.key, c.key) << c.name << ": " << e.what();
      EXPECT_NE(e.reason.find(c.what), std::string::npos) << c.name << ": " << e.what();
      // A fault in the root has an empty key, and the message then leaves out the key together
      // with its colon. rfind from position 0 can match only at the start, so it acts as a prefix
      // test.
      const std::string expectedStart = c.key.empty() ? "art/test.json: " : "art/test.json: " + c.key + ": ";
      EXPECT_EQ(std::string(e.what()).rfind(expectedStart, 0), 0u) << c.name << ": " << e.what();
    }
  }
}

// Each sprite's size is accepted alone, but the sheet as a whole is limited. One sprite has 2048 x
// 2048 = 4194304 pixels; four make 16777216 and pass, and the fifth, s4, brings the sum to
// 20971520 and is the one named.
TEST(PixelArtTest, OversizedSheetIsRefused) {
  std::string sprites;
  for (int i = 0; i < 5; ++i)
    sprites += fmt::format(R"({}"s{}": {{ "size": [2048, 2048], "draw": [] }})", i ? "," : "", i);
  try {
    parsePixelArt(R"({ "sprites": {)" + sprites + "} }", "big.json");
    ADD_FAILURE() << "no error";
  } catch (const AssetError& e) {
    EXPECT_EQ(e.key, "sprites.s4");
    EXPECT_NE(e.reason.find("more than"), std::string::npos) << e.what();
  }
}

// Damaged files (cut short, bytes changed) must give an AssetError or a sheet, never a crash or
// another exception.
TEST(PixelArtTest, DamagedSheetsFailCleanly) {
  const std::string good = readAssetText(std::string(BONEBOX_SOURCE_DIR) + "/assets/art/basics.json");
  bb::test::forEachDamagedCopy(good, 12345, 300, [](int round, const std::string& text) {
    // A normal return is fine, since some damage still leaves a usable sheet. Handlers are tried
    // in order, so AssetError comes first; whatever reaches the second one fails the test with its
    // round number.
    try {
      parsePixelArt(text, "damaged.json");
    } catch (const AssetError& e) {
      EXPECT_EQ(e.file, "damaged.json");
    } catch (const std::exception& e) {
      ADD_FAILURE() << "round " << round << ": " << e.what();
    }
  });
}

// find returns null for an unknown name, while get throws. The sheet has to remember the file name
// it was parsed with, because get puts it in the message.
TEST(PixelArtTest, MissingSpriteAndMissingFileAreAssetErrors) {
  const PixelArtSheet sheet = parsePixelArt(R"({ "sprites": {} })", "t.json");
  EXPECT_EQ(sheet.find("knife"), nullptr);
  try {
    sheet.get("knife");
    ADD_FAILURE() << "no error";
  } catch (const AssetError& e) {
    EXPECT_STREQ(e.what(), "t.json: sprites.knife: no such sprite");
  }
  try {
    loadPixelArt("/nonexistent/dir/art.json");
    ADD_FAILURE() << "no error";
  } catch (const AssetError& e) {
    EXPECT_EQ(e.file, "/nonexistent/dir/art.json");
    EXPECT_NE(e.reason.find("cannot open"), std::string::npos) << e.what();
  }
}

TEST(PixelArtTest, LoadsFileWithComments) {
  test::TempDir tmp;
  const std::string path = tmp.write("sheet.json",
                                     "// a sheet\n{ \"palette\": { \"k\": \"#000\" }, /* inline */ \"sprites\": { "
                                     "\"dot\": { \"rows\": [\"k\"] } } }");
  const PixelArtSheet sheet = loadPixelArt(path);
  EXPECT_EQ(sheet.file, path);
  ASSERT_NE(sheet.find("dot"), nullptr);
  EXPECT_EQ(sheet.get("dot").at(0, 0), Color32::black());
}

// The game's own art must load, and the sprites other code relies on must be there with sane sizes.
TEST(PixelArtContentTest, ShippedSheetsLoad) {
  const PixelArtSheet sheet = loadPixelArt(std::string(BONEBOX_SOURCE_DIR) + "/assets/art/basics.json");
  struct Expect {
    const char* name;
    int width, height;
  };
  // Sizes are compared exactly, so resizing one of these sprites in the art file needs the same
  // change here. The knife and the ball only have to exist.
  for (const Expect& e : {Expect{"crate", 32, 32}, Expect{"brick", 24, 12}, Expect{"ground_grass", 32, 32},
                          Expect{"ground_dirt", 32, 32}}) {
    const PixelImage* img = sheet.find(e.name);
    ASSERT_NE(img, nullptr) << e.name;
    EXPECT_EQ(img->width, e.width) << e.name;
    EXPECT_EQ(img->height, e.height) << e.name;
  }
  for (const char* name : {"knife", "ball"}) EXPECT_NE(sheet.find(name), nullptr) << name;
  for (const auto& [name, img] : sheet.sprites) {
    EXPECT_GE(img.pixelsPerUnit, 24.0f) << name;  // one scale for everything, so a cut reads the same
    EXPECT_LE(img.pixelsPerUnit, 48.0f) << name;
  }
  // Tiles repeat side by side: no transparent pixel may leave a gap in the ground.
  for (const char* tile : {"ground_grass", "ground_dirt"}) {
    const PixelImage& img = sheet.get(tile);
    // Only the bottom row, y = 0, is checked, and alpha must be exactly 255, so a half-transparent
    // pixel fails too.
    for (int x = 0; x < img.width; ++x) EXPECT_EQ(img.at(x, 0).a, 255) << tile << " column " << x;
  }
}

}  // namespace
}  // namespace bb
