#pragma once
// Sprites: a rectangle of a texture with a pivot and a pixels-per-unit scale, and the library
// that loads them by name from the pixel art sheets in assets/art/.
//
// Sprite names are "<sheet path under the asset root>#<sprite name>", for example
//   "art/basics.json#crate"
// The sheet is read once per engine and every sprite of it becomes a texture. Sprites made by
// code can be added under any name that contains no '#' or that names no sheet, e.g.
// "code#white" (see Sprites::add), and are found the same way.
//
// The asset root is Sprites::setRoot's, else the templates' default (defaultAssetRoot():
// $PREFIX_ASSETS, else the source tree's assets/).
#include "engine/assets/pixel_art.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/render/texture.h"

#include <glm/vec2.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace bb {

// A rectangle in texture pixels, y-up: (x, y) is its bottom-left pixel.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct Sprite;
using SpritePtr = std::shared_ptr<const Sprite>;

struct Sprite {
  TexturePtr texture;
  PixelRect rect;
  glm::vec2 pivot{0.5f, 0.5f};  // fraction of the rectangle, from its bottom-left corner
  float pixelsPerUnit = 32;
  std::string name;  // the library name, or empty for sprites made by code

  // Size in world units.
  glm::vec2 size() const { return glm::vec2(rect.w, rect.h) / pixelsPerUnit; }
  // The rectangle's corners in the sprite's own units, relative to the pivot.
  glm::vec2 localMin() const { return -pivot * size(); }
  glm::vec2 localMax() const { return (glm::vec2(1) - pivot) * size(); }
  // Texture coordinates (0..1, y-up like the pixels) of a local point.
  glm::vec2 uvOf(glm::vec2 local) const;

  // The whole texture as one sprite.
  static SpritePtr create(TexturePtr texture, glm::vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 32,
                          std::string name = {});
  static SpritePtr create(TexturePtr texture, PixelRect rect, glm::vec2 pivot, float pixelsPerUnit,
                          std::string name = {});
  // A new texture from the image, with the image's pivot and pixels per unit.
  static SpritePtr fromPixelArt(const PixelImage& image, std::string name = {});
  // Parses sheet text and returns one of its sprites; AssetError on any fault.
  static SpritePtr fromPixelArt(std::string_view sheetText, std::string_view spriteName,
                                const std::string& nameForErrors = "pixel art");

  // The same sprite on its own copy of its rectangle's pixels, so painting it changes no one else.
  SpritePtr withOwnTexture() const;
};

// The sprite library of one engine.
class Sprites : public EngineSystem {
 public:
  explicit Sprites(Engine& engine);

  // The sprite by name, or nullptr with one error line in the log (once per name) so a missing
  // sprite shows as a gap and a message rather than a crash.
  static SpritePtr get(Engine& engine, std::string_view name);

  // The sprite by name; AssetError naming the file and the sprite when it cannot be had.
  SpritePtr load(std::string_view name);
  // nullptr and the reason in `error` when it cannot be had.
  SpritePtr find(std::string_view name, std::string* error = nullptr);
  // Every sprite of one sheet, loading it if needed (AssetError when it cannot be read).
  std::vector<std::string> spritesOf(const std::string& sheetPath);

  // Adds a code-made sprite under a name (replacing one of that name).
  void add(const std::string& name, SpritePtr sprite);

  void setRoot(std::filesystem::path root) { root_ = std::move(root); }
  const std::filesystem::path& root() const { return root_; }
  static std::filesystem::path defaultRoot();

  // Forgets every loaded sheet (the next lookups read the files again).
  void clear();

 private:
  struct Sheet {
    std::map<std::string, SpritePtr, std::less<>> sprites;
  };
  const Sheet& sheet(const std::string& path);

  std::filesystem::path root_;
  std::map<std::string, Sheet, std::less<>> sheets_;
  std::map<std::string, SpritePtr, std::less<>> added_;
  std::map<std::string, bool, std::less<>> reported_;
};

// Sprite fields in templates are written as the sprite's library name; null for none.
template <>
struct FieldTraits<SpritePtr> {
  static void load(SpritePtr& v, const json& j, LoadContext& ctx);
  static json print(const SpritePtr& v, const PrintContext&);
  static void copy(SpritePtr& d, const SpritePtr& s, const CopyMap&) { d = s; }
};

}  // namespace bb
