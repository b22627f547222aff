#include "engine/ui/ui_box.h"

#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>

namespace bb {

// One composited look: the zone sizes around the box's edges and the baked pixels.
//
//   columns: [mL margin outside | zL inside] [1 interior] [zR inside | mR margin outside]
//   rows:    [mT | zT] [1 interior] [zB | mB]
//
// Outside the zones every layer is straight, so a row of the top zone has one colour all along
// the box's middle, a column of the left zone one colour all down it, and the middle one colour.
struct UiBoxPainter::Look {
  int mL = 0, zL = 0, zR = 0, mR = 0;
  int mT = 0, zT = 0, zB = 0, mB = 0;
  int w = 0, h = 0;
  std::vector<ImU32> pixels;  // y down
  std::shared_ptr<Texture> texture;

  int midX() const { return mL + zL; }
  int midY() const { return mT + zT; }
  ImU32 at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * w + x]; }
};

namespace {

constexpr float kQuantum = 64;  // look keys tell sizes apart to 1/64 pixel
constexpr float kPhases = 8;    // and where an edge falls inside its pixel to 1/8

// An edge's whole pixel and, quantised, where inside it the edge falls.
void split(float v, float& whole, float& phase) {
  const float q = std::round(v * kPhases) / kPhases;
  whole = std::floor(q);
  phase = q - whole;
}

int ceilPixels(float v) { return static_cast<int>(std::ceil(v - 1e-4f)); }

// Signed distance from p to a rounded rectangle (negative inside), with a radius per corner.
float roundedDistance(float px, float py, float x0, float y0, float x1, float y1, float radius, ImDrawFlags corners) {
  const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
  const bool left = px < cx, top = py < cy;
  const ImDrawFlags corner = top ? (left ? ImDrawFlags_RoundCornersTopLeft : ImDrawFlags_RoundCornersTopRight)
                                 : (left ? ImDrawFlags_RoundCornersBottomLeft : ImDrawFlags_RoundCornersBottomRight);
  const float r = (corners & corner) ? radius : 0;
  const float qx = std::abs(px - cx) - (x1 - x0) * 0.5f + r;
  const float qy = std::abs(py - cy) - (y1 - y0) * 0.5f + r;
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// How much of the pixel sampled at p the layer covers: one pixel of soft edge, as Dear ImGui's
// anti-aliased fill gives.
float coverage(const BoxLayer& l, float px, float py, float x0, float y0, float x1, float y1) {
  const float lx0 = x0 + l.left, ly0 = y0 + l.top, lx1 = x1 + l.right, ly1 = y1 + l.bottom;
  if (lx1 <= lx0 || ly1 <= ly0) return 0;
  if (l.hard) {
    // The renderer truncates a rectangle's corner and size to whole pixels.
    const float fx = std::floor(lx0), fy = std::floor(ly0);
    const float ex = fx + std::floor(lx1 - lx0), ey = fy + std::floor(ly1 - ly0);
    const float x = px - 1, y = py - 1;  // back to the pixel's own corner
    return x >= fx && x < ex && y >= fy && y < ey ? 1.0f : 0.0f;
  }
  const float outer = std::clamp(0.5f - roundedDistance(px, py, lx0, ly0, lx1, ly1, l.radius, l.corners), 0.0f, 1.0f);
  if (l.band <= 0 || outer <= 0) return outer;
  const float b = l.band;
  if (lx1 - lx0 <= 2 * b || ly1 - ly0 <= 2 * b) return outer;
  const float inner = std::clamp(
      0.5f - roundedDistance(px, py, lx0 + b, ly0 + b, lx1 - b, ly1 - b, std::max(0.0f, l.radius - b), l.corners), 0.0f,
      1.0f);
  return std::max(0.0f, outer - inner);
}

float channel(ImU32 c, int shift) { return static_cast<float>((c >> shift) & 0xFF) / 255.0f; }

ImU32 pack(float r, float g, float b, float a) {
  auto u8 = [](float v) { return static_cast<ImU32>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return u8(r) << IM_COL32_R_SHIFT | u8(g) << IM_COL32_G_SHIFT | u8(b) << IM_COL32_B_SHIFT | u8(a) << IM_COL32_A_SHIFT;
}

void appendKey(std::string& key, const void* p, std::size_t n) { key.append(static_cast<const char*>(p), n); }

}  // namespace

UiBoxPainter::UiBoxPainter() = default;
UiBoxPainter::~UiBoxPainter() = default;
void UiBoxPainter::newFrame() { retired_.clear(); }

// The zone sizes for the layers on a box whose edges fall at the given phases.
void zones(const std::vector<BoxLayer>& layers, float fx0, float fy0, float fx1, float fy1, int& mL, int& zL, int& zR,
           int& mR, int& mT, int& zT, int& zB, int& mB) {
  mL = mR = mT = mB = 0;
  zL = zR = zT = zB = 1;
  for (const BoxLayer& l : layers) {
    const float reach = std::max(l.radius, l.band) + (l.hard ? 1 : 0);
    mL = std::max(mL, ceilPixels(-l.left - fx0) + 1);
    zL = std::max(zL, ceilPixels(fx0 + l.left + reach) + 1);
    mR = std::max(mR, ceilPixels(fx1 + l.right) + 1);
    zR = std::max(zR, ceilPixels(-l.right + reach - fx1) + 1);
    mT = std::max(mT, ceilPixels(-l.top - fy0) + 1);
    zT = std::max(zT, ceilPixels(fy0 + l.top + reach) + 1);
    mB = std::max(mB, ceilPixels(fy1 + l.bottom) + 1);
    zB = std::max(zB, ceilPixels(-l.bottom + reach - fy1) + 1);
  }
}

UiBoxPainter::Look& UiBoxPainter::look(const std::vector<BoxLayer>& layers, float fx0, float fy0, float fx1,
                                       float fy1) {
  std::string key;
  const int32_t phases[4] = {static_cast<int32_t>(fx0 * kPhases), static_cast<int32_t>(fy0 * kPhases),
                             static_cast<int32_t>(fx1 * kPhases), static_cast<int32_t>(fy1 * kPhases)};
  appendKey(key, phases, sizeof phases);
  for (const BoxLayer& l : layers) {
    const int32_t q[6] = {
        static_cast<int32_t>(std::lround(l.left * kQuantum)),   static_cast<int32_t>(std::lround(l.top * kQuantum)),
        static_cast<int32_t>(std::lround(l.right * kQuantum)),  static_cast<int32_t>(std::lround(l.bottom * kQuantum)),
        static_cast<int32_t>(std::lround(l.radius * kQuantum)), static_cast<int32_t>(std::lround(l.band * kQuantum))};
    appendKey(key, q, sizeof q);
    appendKey(key, &l.corners, sizeof l.corners);
    appendKey(key, &l.color, sizeof l.color);
    appendKey(key, &l.hard, sizeof l.hard);
  }
  auto found = looks_.find(key);
  if (found != looks_.end()) return *found->second;
  if (looks_.size() >= kMaxLooks) {
    // Earlier boxes of this frame still refer to these textures until it is drawn.
    for (auto& [k, l] : looks_) retired_.push_back(std::move(l));
    looks_.clear();
  }

  auto made = std::make_unique<Look>();
  Look& k = *made;
  zones(layers, fx0, fy0, fx1, fy1, k.mL, k.zL, k.zR, k.mR, k.mT, k.zT, k.zB, k.mB);
  k.w = k.mL + k.zL + 1 + k.zR + k.mR;
  k.h = k.mT + k.zT + 1 + k.zB + k.mB;
  // The box the look is baked for: as small as the zones allow, one interior pixel across, its
  // edges inside their pixels where the real box's fall.
  const float x0 = static_cast<float>(k.mL) + fx0, y0 = static_cast<float>(k.mT) + fy0;
  const float x1 = static_cast<float>(k.mL + k.zL + 1 + k.zR) + fx1;
  const float y1 = static_cast<float>(k.mT + k.zT + 1 + k.zB) + fy1;
  k.pixels.resize(static_cast<std::size_t>(k.w) * k.h);
  k.texture = Texture::create(k.w, k.h);
  for (int y = 0; y < k.h; ++y) {
    for (int x = 0; x < k.w; ++x) {
      // Where SDL's software renderer samples soft edges, measured against Dear ImGui's own
      // drawing: a pixel reads as its lower-right corner.
      const float px = static_cast<float>(x) + 1, py = static_cast<float>(y) + 1;
      // Each layer over the ones below, as blending draws them: premultiplied colour and alpha.
      float r = 0, g = 0, b = 0, a = 0;
      for (const BoxLayer& l : layers) {
        const float la = channel(l.color, IM_COL32_A_SHIFT) * coverage(l, px, py, x0, y0, x1, y1);
        if (la <= 0) continue;
        r = channel(l.color, IM_COL32_R_SHIFT) * la + r * (1 - la);
        g = channel(l.color, IM_COL32_G_SHIFT) * la + g * (1 - la);
        b = channel(l.color, IM_COL32_B_SHIFT) * la + b * (1 - la);
        a = la + a * (1 - la);
      }
      const ImU32 c = a > 0 ? pack(r / a, g / a, b / a, a) : 0;
      k.pixels[static_cast<std::size_t>(y) * k.w + x] = c;
      k.texture->setPixel(
          x, k.h - 1 - y,
          Color32{static_cast<uint8_t>(c >> IM_COL32_R_SHIFT), static_cast<uint8_t>(c >> IM_COL32_G_SHIFT),
                  static_cast<uint8_t>(c >> IM_COL32_B_SHIFT), static_cast<uint8_t>(c >> IM_COL32_A_SHIFT)});
    }
  }
  k.texture->apply();
  return *looks_.emplace(std::move(key), std::move(made)).first->second;
}

bool UiBoxPainter::draw(ImDrawList& list, SDL_Renderer* renderer, ImVec2 min, ImVec2 max, const BoxLayer* layers,
                        int count) {
  if (!renderer || count <= 0) return false;
  // Whole pixels where the box's edges lie, and where inside them.
  float X0, Y0, X1, Y1, fx0, fy0, fx1, fy1;
  split(min.x, X0, fx0);
  split(min.y, Y0, fy0);
  split(max.x, X1, fx1);
  split(max.y, Y1, fy1);
  // Radii no larger than half the layer, as Dear ImGui draws them.
  scratch_.assign(layers, layers + count);
  for (BoxLayer& l : scratch_) {
    const float w = (max.x + l.right) - (min.x + l.left), h = (max.y + l.bottom) - (min.y + l.top);
    l.radius = std::max(0.0f, std::min(l.radius, std::min(w, h) * 0.5f));
  }
  // The zones depend only on the layers and phases, so a box too small for them is known before
  // anything is baked.
  int mL, zL, zR, mR, mT, zT, zB, mB;
  zones(scratch_, fx0, fy0, fx1, fy1, mL, zL, zR, mR, mT, zT, zB, mB);
  if (X1 - X0 < static_cast<float>(zL + zR + 1) || Y1 - Y0 < static_cast<float>(zT + zB + 1)) return false;

  Look& k = look(scratch_, fx0, fy0, fx1, fy1);
  SDL_Texture* tex = k.texture->sdlTexture(renderer);
  if (!tex) return false;
  const ImTextureID id = reinterpret_cast<ImTextureID>(tex);
  const float tw = static_cast<float>(k.w), th = static_cast<float>(k.h);
  const float fL = static_cast<float>(k.mL), fT = static_cast<float>(k.mT);
  const float inL = X0 + static_cast<float>(k.zL), inR = X1 - static_cast<float>(k.zR);
  const float inT = Y0 + static_cast<float>(k.zT), inB = Y1 - static_cast<float>(k.zB);

  // Corners: texture rectangle [tx0, tx1) x [ty0, ty1) copied to (sx, sy).
  auto corner = [&](int tx0, int ty0, int tx1, int ty1, float sx, float sy) {
    list.AddImage(id, ImVec2(sx, sy), ImVec2(sx + static_cast<float>(tx1 - tx0), sy + static_cast<float>(ty1 - ty0)),
                  ImVec2(static_cast<float>(tx0) / tw, static_cast<float>(ty0) / th),
                  ImVec2(static_cast<float>(tx1) / tw, static_cast<float>(ty1) / th));
  };
  const int cx = k.midX(), cy = k.midY();
  corner(0, 0, cx, cy, X0 - fL, Y0 - fT);
  corner(cx + 1, 0, k.w, cy, inR, Y0 - fT);
  corner(0, cy + 1, cx, k.h, X0 - fL, inB);
  corner(cx + 1, cy + 1, k.w, k.h, inR, inB);

  // Straight parts: runs of equal rows (or columns) as one rectangle each.
  auto rows = [&](int from, int to, float screenY) {
    for (int y = from; y < to;) {
      const ImU32 c = k.at(cx, y);
      int end = y + 1;
      while (end < to && k.at(cx, end) == c) ++end;
      if (c >> IM_COL32_A_SHIFT)
        list.AddRectFilled(ImVec2(inL, screenY + static_cast<float>(y - from)),
                           ImVec2(inR, screenY + static_cast<float>(end - from)), c);
      y = end;
    }
  };
  auto columns = [&](int from, int to, float screenX) {
    for (int x = from; x < to;) {
      const ImU32 c = k.at(x, cy);
      int end = x + 1;
      while (end < to && k.at(end, cy) == c) ++end;
      if (c >> IM_COL32_A_SHIFT)
        list.AddRectFilled(ImVec2(screenX + static_cast<float>(x - from), inT),
                           ImVec2(screenX + static_cast<float>(end - from), inB), c);
      x = end;
    }
  };
  rows(0, cy, Y0 - fT);
  rows(cy + 1, k.h, inB);
  columns(0, cx, X0 - fL);
  columns(cx + 1, k.w, inR);
  const ImU32 middle = k.at(cx, cy);
  if (middle >> IM_COL32_A_SHIFT) list.AddRectFilled(ImVec2(inL, inT), ImVec2(inR, inB), middle);
  return true;
}

}  // namespace bb
