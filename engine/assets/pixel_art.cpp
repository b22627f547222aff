/*
 * Turns the text of a sheet into finished images, refusing bad input by throwing. parsePixelArt
 * gets a JSON tree from parseAssetJson, reads the shared palette, then takes the sprites one by
 * one: resolveLike merges a copied sprite with its base, readSprite checks the result and paints
 * it on a Canvas, and the rows are flipped into a PixelImage. The Reader travels along with the
 * file name, while the key path grows with each call so that an error names the exact spot. A
 * throw abandons the whole sheet, so callers get either all its sprites or none.
 */
#include "engine/assets/pixel_art.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <optional>

namespace bb {
namespace {

using Json = nlohmann::json;
using Palette = std::map<char, Color32>;

// Drawing coordinates beyond this are certainly typos; the bound also keeps line walks short.
constexpr double kMaxCoordinate = 4.0 * kMaxPixelArtSide;

// Names a character for an error message: a tab comes out as "byte 0x09". The cast to unsigned
// char keeps a negative char from being widened to something like 0xffffffc3.
std::string quoteChar(char c) {
  if (c >= 0x20 && c < 0x7f) return std::string("'") + c + "'";
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "byte 0x%02x", static_cast<unsigned char>(c));
  return buffer;
}

// Everything a sheet is read with: the file name and the key path for each error.
struct Reader : AssetReader {
  // The numbers in a sheet all come through here, so later rounding and comparisons never meet a
  // NaN or an infinity.
  double number(const Json& value, const std::string& key) const {
    if (!value.is_number()) fail(key, "expected a number");
    const double d = value.get<double>();
    if (!std::isfinite(d)) fail(key, "expected a finite number");
    return d;
  }

  // Limits are inclusive. 16 and 16.0 both pass, 16.5 does not.
  int integer(const Json& value, const std::string& key, double lo, double hi) const {
    const double d = number(value, key);
    if (d != std::floor(d)) fail(key, "expected a whole number of pixels");
    if (d < lo || d > hi)
      fail(key, "out of range (" + std::to_string(static_cast<long long>(lo)) + " to " +
                    std::to_string(static_cast<long long>(hi)) + ")");
    // The range check has to come before this cast, because converting a double that does not fit
    // an int is undefined.
    return static_cast<int>(d);
  }

  // A fixed-length array of numbers, e.g. "rect": [x, y, w, h].
  std::vector<double> numbers(const Json& value, const std::string& key, size_t count) const {
    // The length check also guarantees that value[i] exists in the loop below.
    if (!value.is_array() || value.size() != count)
      fail(key, "expected an array of " + std::to_string(count) + " numbers");
    std::vector<double> out;
    for (size_t i = 0; i < count; ++i) {
      const std::string k = key + "[" + std::to_string(i) + "]";
      const double d = number(value[i], k);
      // Applies to widths, heights and radii as well as positions. With a side limit of 2048 the
      // bound is 8192 either way, so a sum such as x + w stays within 16384 and rounds without
      // overflow.
      if (std::abs(d) > kMaxCoordinate) fail(k, "too far outside the sprite");
      out.push_back(d);
    }
    return out;
  }

  // Takes base by value and lays the new entries over that copy, so one sprite's overrides never
  // leak into the shared palette.
  Palette palette(const Json& value, const std::string& key, Palette base) const {
    if (!value.is_object()) fail(key, "expected an object of character: colour");
    for (auto it = value.begin(); it != value.end(); ++it) {
      const std::string k = key + "." + it.key();
      const std::string& ch = it.key();
      // Size is counted in bytes, so an accented letter in UTF-8 is two bytes and is refused. The
      // two comparisons together reject high bytes whether char is signed or not.
      if (ch.size() != 1 || ch[0] < 0x20 || ch[0] >= 0x7f)
        fail(k, "palette keys are single printable ASCII characters");
      if (!it.value().is_string()) fail(k, "expected a colour string (\"transparent\" or \"#rrggbb[aa]\")");
      const std::string text = it.value().get<std::string>();
      // The word is tested first because parseHexColor accepts nothing without a leading '#'.
      std::optional<Color32> colour = text == "transparent" ? Color32::transparent() : parseHexColor(text);
      if (!colour) fail(k, "bad colour \"" + text + "\" (expected \"transparent\", #rgb, #rgba, #rrggbb or #rrggbbaa)");
      base[ch[0]] = *colour;
    }
    return base;
  }

  // Type and length are checked before the first character is read; an empty string fails the
  // length test.
  Color32 colourOf(const Json& value, const std::string& key, const Palette& palette) const {
    if (!value.is_string() || value.get_ref<const std::string&>().size() != 1)
      fail(key, "expected one palette character");
    const char c = value.get_ref<const std::string&>()[0];
    auto it = palette.find(c);
    if (it == palette.end()) fail(key, "unknown palette character " + quoteChar(c));
    return it->second;
  }
};

// The image under construction, addressed top-down as authored; flipped once at the end.
struct Canvas {
  int width;
  int height;
  // Row-major with row 0 at the top. Must hold width * height entries before anything is drawn,
  // since set() checks coordinates against width and height, not against this vector.
  std::vector<Color32> pixels;

  // The shapes all paint through here, so clipping is settled in one place: a pixel off the canvas
  // is dropped without an error.
  void set(long long x, long long y, Color32 c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = c;
  }

  // Rounds both edges rather than the size, so rectangles sharing a fractional edge meet without
  // gap or overlap: x 0.5, w 1 covers column 1, and x 1.5, w 1 covers column 2. The far edge is
  // exclusive, so zero width paints nothing.
  void rect(double x, double y, double w, double h, Color32 c) {
    const long long x0 = std::max(0LL, std::llround(x)), y0 = std::max(0LL, std::llround(y));
    const long long x1 = std::min<long long>(width, std::llround(x + w));
    const long long y1 = std::min<long long>(height, std::llround(y + h));
    for (long long py = y0; py < y1; ++py)
      for (long long px = x0; px < x1; ++px) set(px, py, c);
  }

  void frame(double x, double y, double w, double h, Color32 c) {
    const long long x0 = std::llround(x), y0 = std::llround(y);
    // Inclusive here, unlike in rect: [0, 0, 16, 16] has its border on columns and rows 0 and 15.
    const long long x1 = std::llround(x + w) - 1, y1 = std::llround(y + h) - 1;
    if (x1 < x0 || y1 < y0) return;
    // Only the walk is clamped, not the corners themselves. Clamping x0 or y0 would draw a false
    // border along the canvas edge for a frame that hangs over it.
    for (long long px = std::max(x0, 0LL); px <= std::min<long long>(x1, width - 1); ++px) {
      set(px, y0, c);
      set(px, y1, c);
    }
    for (long long py = std::max(y0, 0LL); py <= std::min<long long>(y1, height - 1); ++py) {
      set(x0, py, c);
      set(x1, py, c);
    }
  }

  // Pixel centres inside radius r (and, for a ring, not inside r - 1).
  void disc(double cx, double cy, double r, bool ringOnly, Color32 c) {
    // Clamping the bounding box limits the work for a large or distant disc. The box may be
    // slightly too big, as the distance test below decides each pixel.
    const long long x0 = std::max(0LL, static_cast<long long>(std::floor(cx - r)));
    const long long x1 = std::min<long long>(width - 1, static_cast<long long>(std::ceil(cx + r)));
    const long long y0 = std::max(0LL, static_cast<long long>(std::floor(cy - r)));
    const long long y1 = std::min<long long>(height - 1, static_cast<long long>(std::ceil(cy + r)));
    const double outer = r * r;
    // For r up to 1 there is no hole, and -1 lets every squared distance pass. Without this case r
    // = 0.5 would give 0.25, the same as outer, and the ring would be empty.
    const double inner = r > 1.0 ? (r - 1.0) * (r - 1.0) : -1.0;
    for (long long py = y0; py <= y1; ++py) {
      for (long long px = x0; px <= x1; ++px) {
        // Measures from the pixel's centre. For [8, 8, 8], pixel (0, 7) is 7.5 and 0.5 away, d2 =
        // 56.5, inside 64 and above the ring's 49; pixel (1, 7) gives 42.5, so the disc has it and
        // the ring does not.
        const double dx = static_cast<double>(px) + 0.5 - cx, dy = static_cast<double>(py) + 0.5 - cy;
        const double d2 = dx * dx + dy * dy;
        if (d2 <= outer && (!ringOnly || d2 > inner)) set(px, py, c);
      }
    }
  }

  void line(double ax, double ay, double bx, double by, Color32 c) {
    long long x0 = std::llround(ax), y0 = std::llround(ay);
    const long long x1 = std::llround(bx), y1 = std::llround(by);
    // dy is kept negative so that a single error term, dx + dy, serves lines of any slope and
    // direction.
    const long long dx = std::llabs(x1 - x0), dy = -std::llabs(y1 - y0);
    const long long sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    long long err = dx + dy;
    for (;;) {  // Bresenham; coordinates are bounded by kMaxCoordinate, so the walk is short
      set(x0, y0, c);
      // Tested after painting, so both ends are included and a line whose ends coincide paints one
      // pixel.
      if (x0 == x1 && y0 == y1) break;
      // Doubled once, before either branch changes err, so both may fire for a diagonal step. From
      // (0, 0) to (3, 1), err starts at 2 and the pixels are (0, 0), (1, 0), (2, 1), (3, 1).
      const long long e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y0 += sy;
      }
    }
  }
};

void drawOp(const Reader& rd, const Json& op, const std::string& key, const Palette& palette, Canvas& canvas) {
  if (!op.is_object()) rd.fail(key, "expected a drawing step object such as {\"rect\": [x, y, w, h], \"c\": \"k\"}");
  rd.onlyKeys(op, key, {"rect", "frame", "circle", "ring", "line", "points", "c"});
  if (!op.contains("c")) rd.fail(key + ".c", "missing colour character");
  const Color32 c = rd.colourOf(op["c"], key + ".c", palette);
  int shapes = 0;
  // onlyKeys has already refused unknown names, so any key other than "c" is a shape. A step with
  // both "rect" and "line" counts 2 and is refused.
  for (auto it = op.begin(); it != op.end(); ++it) shapes += it.key() != "c";
  if (shapes != 1) rd.fail(key, "each drawing step has exactly one shape (rect, frame, circle, ring, line or points)");

  if (op.contains("rect") || op.contains("frame")) {
    const bool filled = op.contains("rect");
    const std::string k = key + (filled ? ".rect" : ".frame");
    const auto v = rd.numbers(op[filled ? "rect" : "frame"], k, 4);
    // Only the size is restricted; a negative x or y is fine and the part off the canvas is
    // clipped.
    if (v[2] < 0 || v[3] < 0) rd.fail(k, "width and height cannot be negative");
    filled ? canvas.rect(v[0], v[1], v[2], v[3], c) : canvas.frame(v[0], v[1], v[2], v[3], c);
  } else if (op.contains("circle") || op.contains("ring")) {
    const bool filled = op.contains("circle");
    const std::string k = key + (filled ? ".circle" : ".ring");
    const auto v = rd.numbers(op[filled ? "circle" : "ring"], k, 3);
    if (v[2] < 0) rd.fail(k, "radius cannot be negative");
    canvas.disc(v[0], v[1], v[2], !filled, c);
  } else if (op.contains("line")) {
    const auto v = rd.numbers(op["line"], key + ".line", 4);
    canvas.line(v[0], v[1], v[2], v[3], c);
  } else {
    // With exactly one shape present and the others ruled out, "points" must exist. That matters
    // because indexing a const JSON object by a missing key is undefined.
    const std::string k = key + ".points";
    const Json& points = op["points"];
    if (!points.is_array()) rd.fail(k, "expected an array of [x, y] pairs");
    for (size_t i = 0; i < points.size(); ++i) {
      const auto v = rd.numbers(points[i], k + "[" + std::to_string(i) + "]", 2);
      canvas.set(std::llround(v[0]), std::llround(v[1]), c);
    }
  }
}

// A sprite written as "like" another of the sheet: the other's keys, with this one's on top and
// this one's palette entries over the other's (a recoloured copy without copying its pixels).
Json resolveLike(const Reader& rd, const Json& s, const std::string& key, const Json& sprites) {
  // A value that is not an object is passed on unchanged, and readSprite reports it.
  if (!s.is_object() || !s.contains("like")) return s;
  const Json& like = s["like"];
  if (!like.is_string()) rd.fail(key + ".like", "expected the name of another sprite of this sheet");
  const std::string& name = like.get_ref<const std::string&>();
  if (!sprites.contains(name)) rd.fail(key + ".like", "no sprite \"" + name + "\" in this sheet");
  const Json& base = sprites[name];
  // Allows one level of copying only, which rules out chains and loops; a sprite that is like
  // itself fails here too.
  if (!base.is_object() || base.contains("like"))
    rd.fail(key + ".like", "\"" + name + "\" must be drawn itself, not be like another");
  // Works on a copy, as the base is still to be read, or has been read, as a sprite of its own.
  Json merged = base;
  for (auto it = s.begin(); it != s.end(); ++it) {
    // Dropped because readSprite does not list "like" among its keys and would refuse it.
    if (it.key() == "like") continue;
    // Palettes merge entry by entry: a base with "k" and "s" and a copy giving only "s" keeps the
    // base's "k". In other cases the copy's value replaces the base's outright.
    if (it.key() == "palette" && it->is_object() && merged.contains("palette") && merged["palette"].is_object()) {
      for (auto p = it->begin(); p != it->end(); ++p) merged["palette"][p.key()] = *p;
    } else {
      // Adding "rows" to a base made with "draw" leaves both forms in the result, which readSprite
      // then refuses.
      merged[it.key()] = *it;
    }
  }
  return merged;
}

// Expects s with "like" already resolved. Faults in inherited values are therefore reported under
// the copying sprite's key.
PixelImage readSprite(const Reader& rd, const Json& s, const std::string& key, const Palette& shared) {
  if (!s.is_object()) rd.fail(key, "expected a sprite object");
  rd.onlyKeys(s, key, {"rows", "size", "fill", "draw", "pivot", "ppu", "palette"});
  const Palette palette = s.contains("palette") ? rd.palette(s["palette"], key + ".palette", shared) : shared;

  PixelImage image;
  if (s.contains("pivot")) {
    const Json& p = s["pivot"];
    if (!p.is_array() || p.size() != 2) rd.fail(key + ".pivot", "expected [x, y] as fractions of the size");
    image.pivotX = static_cast<float>(rd.number(p[0], key + ".pivot[0]"));
    image.pivotY = static_cast<float>(rd.number(p[1], key + ".pivot[1]"));
  }
  if (s.contains("ppu")) {
    const double ppu = rd.number(s["ppu"], key + ".ppu");
    // Zero is refused because widthUnits and heightUnits divide by this value.
    if (ppu <= 0 || ppu > 4096) rd.fail(key + ".ppu", "pixels per unit must be above 0 (and at most 4096)");
    image.pixelsPerUnit = static_cast<float>(ppu);
  }

  const bool hasRows = s.contains("rows");
  const bool hasDraw = s.contains("draw") || s.contains("size") || s.contains("fill");
  // Equal means both forms or neither. Any one of "size", "fill" or "draw" counts as the drawing
  // form, so "rows" with "fill" is refused, while "fill" alone goes on to fail for its missing
  // size.
  if (hasRows == hasDraw) rd.fail(key, "a sprite has either \"rows\" or \"size\" with \"draw\"");

  Canvas canvas{0, 0, {}};
  if (hasRows) {
    const Json& rows = s["rows"];
    const std::string k = key + ".rows";
    if (!rows.is_array() || rows.empty()) rd.fail(k, "expected a non-empty array of strings");
    if (rows.size() > static_cast<size_t>(kMaxPixelArtSide))
      rd.fail(k, "more than " + std::to_string(kMaxPixelArtSide) + " rows");
    for (size_t y = 0; y < rows.size(); ++y) {
      const std::string rk = k + "[" + std::to_string(y) + "]";
      if (!rows[y].is_string()) rd.fail(rk, "expected a string");
      const std::string& row = rows[y].get_ref<const std::string&>();
      // The first row fixes the width and allocates the canvas, after both sides have been
      // checked; later rows are measured against it.
      if (y == 0) {
        if (row.empty()) rd.fail(rk, "rows cannot be empty");
        if (row.size() > static_cast<size_t>(kMaxPixelArtSide))
          rd.fail(rk, "wider than " + std::to_string(kMaxPixelArtSide) + " pixels");
        canvas = Canvas{static_cast<int>(row.size()), static_cast<int>(rows.size()), {}};
        canvas.pixels.resize(row.size() * rows.size());
      } else if (row.size() != static_cast<size_t>(canvas.width)) {
        rd.fail(rk, "ragged rows: this row is " + std::to_string(row.size()) + " pixels wide, the first is " +
                        std::to_string(canvas.width));
      }
      for (size_t x = 0; x < row.size(); ++x) {
        // Columns in the message count from 0 and are bytes, matching the one-byte palette keys.
        auto it = palette.find(row[x]);
        if (it == palette.end())
          rd.fail(rk, "unknown palette character " + quoteChar(row[x]) + " at column " + std::to_string(x));
        canvas.set(static_cast<long long>(x), static_cast<long long>(y), it->second);
      }
    }
  } else {
    if (!s.contains("size")) rd.fail(key + ".size", "missing [width, height] for the drawing");
    const Json& size = s["size"];
    if (!size.is_array() || size.size() != 2) rd.fail(key + ".size", "expected [width, height]");
    const int w = rd.integer(size[0], key + ".size[0]", 1, kMaxPixelArtSide);
    const int h = rd.integer(size[1], key + ".size[1]", 1, kMaxPixelArtSide);
    // New pixels are all zero, which is transparent, so a sprite without "fill" starts clear. The
    // side limits keep this to 2048 * 2048 pixels at most.
    canvas = Canvas{w, h, std::vector<Color32>(static_cast<size_t>(w) * static_cast<size_t>(h))};
    if (s.contains("fill"))
      std::fill(canvas.pixels.begin(), canvas.pixels.end(), rd.colourOf(s["fill"], key + ".fill", palette));
    // Required even when "fill" is given; an empty array is accepted and leaves just the
    // background.
    if (!s.contains("draw")) rd.fail(key + ".draw", "missing the list of drawing steps");
    const Json& draw = s["draw"];
    if (!draw.is_array()) rd.fail(key + ".draw", "expected an array of drawing steps");
    for (size_t i = 0; i < draw.size(); ++i)
      drawOp(rd, draw[i], key + ".draw[" + std::to_string(i) + "]", palette, canvas);
  }

  image.width = canvas.width;
  image.height = canvas.height;
  image.pixels.resize(canvas.pixels.size());
  for (int y = 0; y < canvas.height; ++y) {  // authored top-down, stored bottom-up
    // With height 3, rows 0, 1, 2 land in rows 2, 1, 0. The pivot needs no such change, as it is
    // already measured from the bottom.
    std::copy_n(canvas.pixels.begin() + static_cast<std::ptrdiff_t>(y) * canvas.width, canvas.width,
                image.pixels.begin() + static_cast<std::ptrdiff_t>(canvas.height - 1 - y) * canvas.width);
  }
  return image;
}

}  // namespace

// The map's std::less<> compares a string_view directly, so no temporary string is built. The
// pointer refers into the sheet and is valid only while that entry exists.
const PixelImage* PixelArtSheet::find(std::string_view name) const {
  auto it = sprites.find(name);
  return it == sprites.end() ? nullptr : &it->second;
}

const PixelImage& PixelArtSheet::get(std::string_view name) const {
  if (const PixelImage* image = find(name)) return *image;
  throw AssetError(file, "sprites." + std::string(name), "no such sprite");
}

PixelArtSheet parsePixelArt(std::string_view text, const std::string& nameForErrors) {
  // The reader keeps a reference to the name rather than a copy, so nameForErrors must outlive it.
  const Reader rd{{nameForErrors}};
  const Json root = parseAssetJson(text, nameForErrors);
  try {
    if (!root.is_object()) rd.fail("", "expected an object with \"palette\" and \"sprites\"");
    rd.onlyKeys(root, "", {"palette", "sprites"});
    const Palette shared = root.contains("palette") ? rd.palette(root["palette"], "palette", {}) : Palette{};
    if (!root.contains("sprites") || !root["sprites"].is_object())
      rd.fail("sprites", "expected an object of named sprites");
    PixelArtSheet sheet;
    sheet.file = nameForErrors;
    size_t pixels = 0;
    for (auto it = root["sprites"].begin(); it != root["sprites"].end(); ++it) {
      if (it.key().empty()) rd.fail("sprites", "a sprite name cannot be empty");
      const std::string key = "sprites." + it.key();
      // "like" is looked up in the JSON tree, not among the finished sprites, so a sprite may copy
      // one that is read after it.
      PixelImage image = readSprite(rd, resolveLike(rd, it.value(), key, root["sprites"]), key, shared);
      pixels += image.pixels.size();
      // Checked after each image is built, so the overshoot is at most one sprite. The limit of
      // 16777216 pixels equals four sprites of 2048 x 2048; a fifth would be refused.
      if (pixels > kMaxPixelArtSheetPixels)
        rd.fail(key, "the sheet holds more than " + std::to_string(kMaxPixelArtSheetPixels) + " pixels");
      sheet.sprites.emplace(it.key(), std::move(image));
    }
    // An AssetError thrown above is not a JSON exception, so it passes the handler below with its
    // key path intact.
    return sheet;
  } catch (const nlohmann::json::exception& e) {
    // Every access above checks its type first; this only turns a missed case into a clear error.
    throw AssetError(nameForErrors, "", std::string("unexpected content (") + e.what() + ")");
  }
}

PixelArtSheet loadPixelArt(const std::string& path) { return parsePixelArt(readAssetText(path), path); }

}  // namespace bb
