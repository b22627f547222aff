/*
 * Draws a sprite as a block of textured quads or, when a mask applies, as one quad of a texture
 * composed on the CPU. draw() takes the pose and picks the mask, then either has composeMasked()
 * refresh the cached texture or sends the tiles that visibleTiles() leaves. Both paths place the
 * block from localMin(), so masking does not move it. The cached texture and its key belong
 * together: the key holds the inputs of the last composition. The mask interaction field is also
 * read and printed here.
 */
#include "engine/render/sprite_renderer.h"

#include "engine/core/math.h"

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>

namespace bb {

// ---------------------------------------------------------------- mask interaction field

namespace {
// print() indexes this table by the enum's value, so the entries must stay in the enum's order.
constexpr std::pair<std::string_view, MaskInteraction> kModes[] = {
    {"None", MaskInteraction::None},
    {"VisibleInsideMask", MaskInteraction::VisibleInsideMask},
    {"VisibleOutsideMask", MaskInteraction::VisibleOutsideMask}};
}  // namespace

// Whole numbers are range-checked before the cast, because print() later uses the value as a table
// index. Names must match exactly, including case.
void FieldTraits<MaskInteraction>::load(MaskInteraction& v, const json& j, LoadContext&) {
  if (j.is_number_integer()) {
    const int i = j.get<int>();
    if (i < 0 || i > 2) throw FieldError("mask interaction " + std::to_string(i) + " is not 0, 1 or 2");
    v = static_cast<MaskInteraction>(i);
    return;
  }
  if (!j.is_string()) throwFieldType("None, VisibleInsideMask or VisibleOutsideMask", j);
  for (auto& [name, mode] : kModes)
    if (name == j.get<std::string>()) {
      v = mode;
      return;
    }
  throw FieldError("unknown mask interaction \"" + j.get<std::string>() +
                   "\" (expected None, VisibleInsideMask or VisibleOutsideMask)");
}

json FieldTraits<MaskInteraction>::print(const MaskInteraction& v, const PrintContext&) {
  return std::string(kModes[static_cast<int>(v)].first);
}

// ---------------------------------------------------------------- sprite renderer

void SpriteRenderer::declare(Fields& f) {
  Drawable::declare(f);
  f.field("sprite", &SpriteRenderer::sprite)
      .field("color", &SpriteRenderer::color)
      .field("flipX", &SpriteRenderer::flipX)
      .field("flipY", &SpriteRenderer::flipY)
      .field("tilesX", &SpriteRenderer::tilesX)
      .field("tilesY", &SpriteRenderer::tilesY)
      .field("maskInteraction", &SpriteRenderer::maskInteraction)
      .field("mask", &SpriteRenderer::mask);
}

// The pivot is a fraction of the whole tiled block, not of one tile: a sprite 1 unit wide with
// tilesX 4 and pivot 0.5 spans -2 to 2. Tile counts below 1 count as 1.
glm::vec2 SpriteRenderer::localMin() const {
  if (!sprite) return {0, 0};
  const glm::vec2 area = sprite->size() * glm::vec2(std::max(1, tilesX), std::max(1, tilesY));
  return -sprite->pivot * area;
}

glm::vec2 SpriteRenderer::localMax() const {
  if (!sprite) return {0, 0};
  const glm::vec2 area = sprite->size() * glm::vec2(std::max(1, tilesX), std::max(1, tilesY));
  return localMin() + area;
}

// A rotated rectangle's extremes can lie at any corner, so all four are transformed: 2 x 1 units
// turned by 90 degrees gives a box of 1 x 2.
void SpriteRenderer::worldBounds(glm::vec2& min, glm::vec2& max) const {
  const Pose2D pose = Pose2D::of(transform());
  const glm::vec2 lo = localMin(), hi = localMax();
  const glm::vec2 c[4] = {pose.apply(lo), pose.apply({hi.x, lo.y}), pose.apply(hi), pose.apply({lo.x, hi.y})};
  min = max = c[0];
  for (auto& p : c) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
}

// A mask set explicitly wins even when it is inactive: the result is then null, with no fallback
// to the ancestors.
SpriteMask* SpriteRenderer::activeMask() const {
  if (SpriteMask* m = mask.get()) return m->isActiveAndEnabled() ? m : nullptr;
  SpriteMask* m = getComponentInParent<SpriteMask>();
  return m && m->enabled() ? m : nullptr;
}

void SpriteRenderer::draw(DrawList& list) {
  if (!sprite || !sprite->texture) return;
  const int tx = std::max(1, tilesX), ty = std::max(1, tilesY);
  Pose2D pose = Pose2D::of(transform());
  // Flipping mirrors about the pivot, which is the object's origin: a mirrored scale axis.
  if (flipX) pose.scale.x = -pose.scale.x;
  if (flipY) pose.scale.y = -pose.scale.y;
  const SDL_Color c = toSdlColor(color);
  const glm::vec2 size = sprite->size();
  const glm::vec2 areaMin = localMin();

  if (maskInteraction != MaskInteraction::None) {
    SpriteMask* m = activeMask();
    if (!m || !m->sprite || !m->sprite->texture) {
      // With no usable mask everything counts as outside, so VisibleOutsideMask goes on to the
      // plain drawing below.
      masked_.reset();
      if (maskInteraction == MaskInteraction::VisibleInsideMask) return;  // nothing to be inside of
    } else {
      if (!composeMasked(*m)) return;
      const glm::vec2 areaMax = localMax();
      const glm::vec2 w[4] = {pose.apply(areaMin), pose.apply({areaMax.x, areaMin.y}), pose.apply(areaMax),
                              pose.apply({areaMin.x, areaMax.y})};
      // The composed texture already holds the tiles and the clipping, so one quad shows all of
      // it. It is stored unflipped; the mirrored pose does the flipping.
      const glm::vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      list.quad(masked_.get(), w, uv, c);
      return;
    }
  } else {
    masked_.reset();
  }

  Texture* tex = sprite->texture.get();
  const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
  const PixelRect& r = sprite->rect;
  // Corners run bottom-left, bottom-right, top-right, top-left, the same order as the world
  // corners. A rectangle at x 16, 16 wide, in a texture 64 wide gives u from 0.25 to 0.5.
  const glm::vec2 uv[4] = {{r.x / tw, r.y / th},
                           {(r.x + r.w) / tw, r.y / th},
                           {(r.x + r.w) / tw, (r.y + r.h) / th},
                           {r.x / tw, (r.y + r.h) / th}};
  // Every tile is drawn, but only the ones the view can show are sent: a long strip (a sky, a
  // ground) costs what is on screen, however many tiles it has.
  int x0 = 0, x1 = tx, y0 = 0, y1 = ty;
  visibleTiles(list.view(), pose, areaMin, size, x0, x1, y0, y1);
  for (int iy = y0; iy < y1; ++iy)
    for (int ix = x0; ix < x1; ++ix) {
      // Both edges from the same formula, so neighbouring tiles meet without a crack.
      const glm::vec2 lo = areaMin + size * glm::vec2(ix, iy), hi = areaMin + size * glm::vec2(ix + 1, iy + 1);
      const glm::vec2 w[4] = {pose.apply(lo), pose.apply({hi.x, lo.y}), pose.apply(hi), pose.apply({lo.x, hi.y})};
      list.quad(tex, w, uv, c);
    }
}

// Bounds the view's four corners in local units and keeps the tiles that box touches. Under
// rotation the box is larger than the view, so some hidden tiles may stay in.
void SpriteRenderer::visibleTiles(const View& view, const Pose2D& pose, glm::vec2 areaMin, glm::vec2 size, int& x0,
                                  int& x1, int& y0, int& y1) {
  if (pose.scale.x == 0 || pose.scale.y == 0 || size.x <= 0 || size.y <= 0) return;  // left to the quads' own test
  // The view's rectangle (a pixel of margin around it) brought into the renderer's local units.
  const glm::vec2 half = view.worldHalfExtents() + glm::vec2(1.0f / view.pixelsPerUnit());
  glm::vec2 lo{0, 0}, hi{0, 0};
  for (int i = 0; i < 4; ++i) {
    // Bit 0 of i picks right or left, bit 1 top or bottom.
    const glm::vec2 corner = view.center + half * glm::vec2(i & 1 ? 1 : -1, i & 2 ? 1 : -1);
    const glm::vec2 d = corner - pose.position;
    // Inverse of Pose2D::apply: unrotate, then unscale.
    const glm::vec2 l = glm::vec2(d.x * pose.cos + d.y * pose.sin, -d.x * pose.sin + d.y * pose.cos) / pose.scale;
    // A negative scale swaps which corner is lowest, hence the minimum and maximum over all four.
    lo = i == 0 ? l : glm::min(lo, l);
    hi = i == 0 ? l : glm::max(hi, l);
  }
  // Distances are measured from the block's low edge. With tiles 1 unit wide and a count of 10,
  // 2.5 to 5.2 gives [2, 6), and 12 to 15 gives the empty [10, 10). Clamping comes before the
  // cast, as a far-off view could exceed an int.
  auto range = [](float from, float to, float tile, int count, int& first, int& end) {
    const double a = std::floor(from / tile), b = std::ceil(to / tile);
    first = static_cast<int>(std::clamp(a, 0.0, static_cast<double>(count)));
    end = static_cast<int>(std::clamp(b, static_cast<double>(first), static_cast<double>(count)));
  };
  // x1 serves both as the count, passed by value, and as the end to overwrite.
  range(lo.x - areaMin.x, hi.x - areaMin.x, size.x, x1, x0, x1);
  range(lo.y - areaMin.y, hi.y - areaMin.y, size.y, y1, y0, y1);
}

// Brings the cached texture up to date; false means the block is too large and nothing is drawn.
// Both sprites and their textures must exist, which draw() checks first.
bool SpriteRenderer::composeMasked(const SpriteMask& m) {
  const int tx = std::max(1, tilesX), ty = std::max(1, tilesY);
  const PixelRect& r = sprite->rect;
  // A masked renderer is composed into one texture, which has a largest side.
  if (int64_t(r.w) * tx > Texture::kMaxSide || int64_t(r.h) * ty > Texture::kMaxSide) return false;
  const int W = r.w * tx, H = r.h * ty;

  // The map from this renderer's local units to the mask's local units (an affine map, since
  // both poses are), found from three points; it is also the cache key of the pose.
  const Transform& mt = m.transform();
  // The transform knows nothing of flips, so they are applied here by negating coordinates,
  // matching the mirrored scale in draw().
  auto toMask = [&](glm::vec2 local) {
    glm::vec2 l = local;
    if (flipX) l.x = -l.x;
    if (flipY) l.y = -l.y;
    return mt.inverseTransformPoint(transform().transformPoint(l));
  };
  // b is where the local origin lands, ax and ay the steps per local unit. If the mask sits one
  // unit to the right, b is (-1, 0) and local (2, 0) maps to (1, 0).
  const glm::vec2 b = toMask({0, 0}), ax = toMask({1, 0}) - b, ay = toMask({0, 1}) - b;

  MaskKey key;
  key.sprite = sprite.get();
  // Versions rise in apply(), so painting that has not been applied yet does not trigger a new
  // composition.
  key.spriteVersion = sprite->texture->version();
  key.maskSprite = m.sprite.get();
  key.maskVersion = m.sprite->texture->version();
  const float aff[6] = {b.x, b.y, ax.x, ax.y, ay.x, ay.y};
  std::copy(aff, aff + 6, key.affine);
  key.cutoff = m.alphaCutoff;
  key.tilesX = tx;
  key.tilesY = ty;
  key.flipX = flipX;
  key.flipY = flipY;
  key.mode = maskInteraction;
  // The texture itself is tested too, because draw() can drop it while the key stays.
  bool same = masked_ && masked_->width() == W && masked_->height() == H && key.sprite == maskKey_.sprite &&
              key.spriteVersion == maskKey_.spriteVersion && key.maskSprite == maskKey_.maskSprite &&
              key.maskVersion == maskKey_.maskVersion && key.cutoff == maskKey_.cutoff &&
              key.tilesX == maskKey_.tilesX && key.tilesY == maskKey_.tilesY && key.flipX == maskKey_.flipX &&
              key.flipY == maskKey_.flipY && key.mode == maskKey_.mode;
  // The comparison is with the last composed pose, not the last frame's, so slow drift adds up
  // until it passes the tolerance.
  for (int i = 0; same && i < 6; ++i) same = std::abs(key.affine[i] - maskKey_.affine[i]) < 1e-4f;
  if (same) return true;
  maskKey_ = key;

  const Sprite& ms = *m.sprite;
  const Texture& mtex = *ms.texture;
  const glm::vec2 mmin = ms.localMin();
  // At least alpha 1: a fully transparent mask pixel is never inside (as SpriteMask::contains).
  const uint8_t cutoff = static_cast<uint8_t>(std::max(1.0f, clamp01(m.alphaCutoff) * 255.0f + 0.5f));
  const bool inside = maskInteraction == MaskInteraction::VisibleInsideMask;
  const float ppu = sprite->pixelsPerUnit;
  const glm::vec2 areaMin = localMin();
  const Texture& src = *sprite->texture;

  std::vector<Color32> out(static_cast<size_t>(W) * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // The modulo repeats the sprite: with a width of 32, x = 35 reads column 3 again.
      Color32 c = src.getPixel(r.x + x % r.w, r.y + y % r.h);
      if (c.a != 0) {
        // The pixel's centre in this renderer's local units, then in the mask's.
        const glm::vec2 l = areaMin + (glm::vec2(x, y) + 0.5f) / ppu;
        const glm::vec2 ml = b + ax * l.x + ay * l.y;
        const glm::vec2 mp = (ml - mmin) * ms.pixelsPerUnit;
        const int mx = static_cast<int>(std::floor(mp.x)), my = static_cast<int>(std::floor(mp.y));
        // The bounds test keeps other parts of a shared texture from acting as mask. Pixels beyond
        // the mask's rectangle count as outside, so VisibleOutsideMask keeps them.
        const bool in = mx >= 0 && my >= 0 && mx < ms.rect.w && my < ms.rect.h &&
                        mtex.getPixel(ms.rect.x + mx, ms.rect.y + my).a >= cutoff;
        if (in != inside) c = Color32::transparent();
      }
      out[static_cast<size_t>(y) * W + x] = c;
    }
  // A texture of the right size is reused, so its GPU copy is updated in place.
  if (!masked_ || masked_->width() != W || masked_->height() != H) masked_ = Texture::create(W, H);
  masked_->setPixels(out);
  // Without this an existing GPU copy would keep showing the previous composition.
  masked_->apply();
  return true;
}

}  // namespace bb
