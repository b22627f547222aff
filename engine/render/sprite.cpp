/*
 * Builds sprites, which are checked rectangles of a texture with a pivot and scale, and looks them
 * up by name. The create and fromPixelArt paths all end in the create overload taking a rectangle,
 * which does the checking. In the library, get() and the field loader go through find(), which
 * turns load()'s AssetError into null plus a message; load() tries added sprites first, then
 * sheets parsed on first use and cached. A sheet sprite's own name is its lookup key, so a printed
 * field loads again.
 */
#include "engine/render/sprite.h"

#include "engine/assets/template_library.h"
#include "engine/core/log.h"

namespace bb {

// Offsets from localMin() become texels, then a fraction of the whole texture. With a rect at (16,
// 0), 16 pixels per unit and a 64x32 texture, a point (0.5, 0.5) past localMin() is texel (24, 8),
// so uv (0.375, 0.25). Nothing clamps, so points outside the rect reach neighbouring texels.
glm::vec2 Sprite::uvOf(glm::vec2 local) const {
  const glm::vec2 px = glm::vec2(rect.x, rect.y) + (local - localMin()) * pixelsPerUnit;
  return {px.x / static_cast<float>(texture->width()), px.y / static_cast<float>(texture->height())};
}

SpritePtr Sprite::create(TexturePtr texture, glm::vec2 pivot, float pixelsPerUnit, std::string name) {
  // The size must be read before the texture is moved away; a null texture gets an empty rectangle
  // and is refused by the overload below.
  PixelRect r{0, 0, texture ? texture->width() : 0, texture ? texture->height() : 0};
  return create(std::move(texture), r, pivot, pixelsPerUnit, std::move(name));
}

SpritePtr Sprite::create(TexturePtr texture, PixelRect rect, glm::vec2 pivot, float pixelsPerUnit, std::string name) {
  if (!texture) throw std::invalid_argument("a sprite needs a texture");
  if (rect.w <= 0 || rect.h <= 0 || rect.x < 0 || rect.y < 0 || rect.x + rect.w > texture->width() ||
      rect.y + rect.h > texture->height())
    throw std::invalid_argument("sprite rectangle lies outside its texture");
  // Written negated so that NaN is refused too.
  if (!(pixelsPerUnit > 0)) throw std::invalid_argument("sprite pixels per unit must be positive");
  auto s = std::make_shared<Sprite>();
  s->texture = std::move(texture);
  s->rect = rect;
  s->pivot = pivot;
  s->pixelsPerUnit = pixelsPerUnit;
  s->name = std::move(name);
  return s;
}

SpritePtr Sprite::fromPixelArt(const PixelImage& image, std::string name) {
  return create(Texture::fromImage(image), {image.pivotX, image.pivotY}, image.pixelsPerUnit, std::move(name));
}

SpritePtr Sprite::fromPixelArt(std::string_view sheetText, std::string_view spriteName,
                               const std::string& nameForErrors) {
  PixelArtSheet sheet = parsePixelArt(sheetText, nameForErrors);
  return fromPixelArt(sheet.get(spriteName), std::string(spriteName));
}

// Copies just this rect's texels into a new texture of that size, so the rect restarts at (0, 0)
// while pivot, scale and name carry over.
SpritePtr Sprite::withOwnTexture() const {
  auto t = Texture::create(rect.w, rect.h);
  std::vector<Color32> block(static_cast<size_t>(rect.w) * rect.h);
  for (int y = 0; y < rect.h; ++y)
    for (int x = 0; x < rect.w; ++x)
      block[static_cast<size_t>(y) * rect.w + x] = texture->getPixel(rect.x + x, rect.y + y);
  t->setPixels(block);
  t->apply();
  return create(std::move(t), PixelRect{0, 0, rect.w, rect.h}, pivot, pixelsPerUnit, name);
}

// ---------------------------------------------------------------- library

Sprites::Sprites(Engine&) : root_(defaultRoot()) {}

std::filesystem::path Sprites::defaultRoot() { return defaultAssetRoot(); }

SpritePtr Sprites::get(Engine& engine, std::string_view name) {
  Sprites& lib = engine.system<Sprites>();
  std::string error;
  SpritePtr s = lib.find(name, &error);
  if (!s) {
    // try_emplace succeeds only for a new name, so a missing sprite asked for every frame is
    // logged once, until clear().
    auto [it, fresh] = lib.reported_.try_emplace(std::string(name), true);
    if (fresh) log::error("sprite \"{}\": {}", name, error);
  }
  return s;
}

const Sprites::Sheet& Sprites::sheet(const std::string& path) {
  if (auto it = sheets_.find(path); it != sheets_.end()) return it->second;
  // AssetError names the file as the content writer knows it: the path under the asset root.
  std::string text = readAssetText((root_ / path).string());
  // Parsing comes before the emplace, so a sheet that throws is not cached and the next request
  // tries again.
  PixelArtSheet art = parsePixelArt(text, path);
  Sheet sheet;
  for (auto& [name, image] : art.sprites) sheet.sprites[name] = Sprite::fromPixelArt(image, path + "#" + name);
  return sheets_.emplace(path, std::move(sheet)).first->second;
}

SpritePtr Sprites::load(std::string_view name) {
  // An added sprite hides a sheet sprite of the same name, and its name needs no '#'.
  if (auto it = added_.find(name); it != added_.end()) return it->second;
  const size_t hash = name.find('#');
  if (hash == std::string_view::npos)
    throw AssetError(std::string(name), "",
                     "a sprite name is \"<sheet file>#<sprite>\", e.g. \"art/basics.json#crate\"");
  const std::string file(name.substr(0, hash));
  const std::string_view sprite = name.substr(hash + 1);
  const Sheet& s = sheet(file);
  auto it = s.sprites.find(sprite);
  if (it == s.sprites.end()) throw AssetError(file, "sprites." + std::string(sprite), "no such sprite");
  return it->second;
}

// Other exception types pass through to the caller.
SpritePtr Sprites::find(std::string_view name, std::string* error) {
  try {
    return load(name);
  } catch (const AssetError& e) {
    if (error) *error = e.what();
  }
  return nullptr;
}

std::vector<std::string> Sprites::spritesOf(const std::string& sheetPath) {
  std::vector<std::string> out;
  for (auto& [name, s] : sheet(sheetPath).sprites) out.push_back(sheetPath + "#" + name);
  return out;
}

void Sprites::add(const std::string& name, SpritePtr sprite) { added_[name] = std::move(sprite); }

// Sprites registered with add() stay, and sprites already handed out live on through their shared
// pointers.
void Sprites::clear() {
  sheets_.clear();
  reported_.clear();
}

// ---------------------------------------------------------------- fields

void FieldTraits<SpritePtr>::load(SpritePtr& v, const json& j, LoadContext& ctx) {
  if (j.is_null()) {
    v.reset();
    return;
  }
  if (!j.is_string()) throwFieldType("a sprite name", j);
  Engine* engine = ctx.engine ? ctx.engine : Engine::current();
  if (!engine) throw FieldError("no engine to load sprites with");
  std::string error;
  v = engine->system<Sprites>().find(j.get<std::string>(), &error);
  // By now v is already null, so the field's previous sprite is gone when this throws.
  if (!v) throw FieldError(error);
}

json FieldTraits<SpritePtr>::print(const SpritePtr& v, const PrintContext&) {
  if (!v) return nullptr;
  return v->name;
}

}  // namespace bb
